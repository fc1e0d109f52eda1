#pragma once
// What a collision callback (`onCollisionEnter`, `onCollisionExit`) is told about the other
// side of a touching pair.

#include <array>
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace sf {

class Collider;
class SceneObject;
class PhysicsBody;

/// The other side of a collision, seen from the component receiving the callback. It points
/// at live objects only while the callback runs: copy the values you need, never keep it.
struct Collision {
  /// The object of the other collider (a child of its body's object when the collider sits
  /// on a child).
  SceneObject* sceneObject = nullptr;
  /// The other collider.
  Collider* collider = nullptr;
  /// The body the other collider moves with, or null for static geometry.
  PhysicsBody* body = nullptr;
  /// Velocity of the other side minus that of this side at the deepest contact point, m/s,
  /// taken before the step's solver acted (the impact). Zero in `onCollisionExit`.
  Vec3 relativeVelocity{0.0f};
  /// The linear velocity of this side's own body before the step's solver acted, m/s (the
  /// speed it hit with); zero for static geometry and in `onCollisionExit`.
  Vec3 ownVelocity{0.0f};
  /// Contact points in world space; each normal points from the other collider toward this
  /// one. None in `onCollisionExit`.
  uint32_t contactCount = 0;
  std::array<ContactPoint, 4> contacts{};

  /// The first contact point (a zero point when there is none).
  const ContactPoint& contact() const { return contacts[0]; }
};

}  // namespace sf
