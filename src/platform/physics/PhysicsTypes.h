#pragma once
// Plain descriptions, ids, events and hits of the physics layer. Nothing here depends on the
// simulation library: game code and the component layer see only these types.

#include <array>
#include <compare>
#include <cstdint>

#include "platform/core/Math.h"

namespace sf {

/// Reference to a physics body. Index 0 is null; the generation tells a destroyed body's id
/// from a newer body that reuses its slot, so a stale id is simply invalid.
struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  auto operator<=>(const BodyId&) const = default;
};

/// Reference to a collider; same null and generation rules as BodyId.
struct ColliderId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  auto operator<=>(const ColliderId&) const = default;
};

/// Bits of BodyDef::freeze. A frozen position axis keeps its world coordinate; a frozen
/// rotation axis keeps the body from turning about that world axis.
struct Freeze {
  static constexpr uint32_t None = 0;
  static constexpr uint32_t PositionX = 1u << 0;
  static constexpr uint32_t PositionY = 1u << 1;
  static constexpr uint32_t PositionZ = 1u << 2;
  static constexpr uint32_t RotationX = 1u << 3;
  static constexpr uint32_t RotationY = 1u << 4;
  static constexpr uint32_t RotationZ = 1u << 5;
  static constexpr uint32_t Position = PositionX | PositionY | PositionZ;
  static constexpr uint32_t Rotation = RotationX | RotationY | RotationZ;
  static constexpr uint32_t All = Position | Rotation;
};

/// Layer masks of casts: bit n selects layer n.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

/// A physics body: the moving part of a scene object. Defaults match the scene format's
/// `PhysicsBody`. The body's origin is its object's origin; it is also the centre of mass.
struct BodyDef {
  float mass = 1.0f;       ///< kg; 0 makes an immovable body (still counts as a body for contacts)
  bool kinematic = false;  ///< moved only by setting its pose; pushes dynamic bodies
  bool useGravity = true;
  Vec3 position{0.0f};  ///< world position of the body's object
  Quat rotation = math::kIdentity;
  Vec3 velocity{0.0f};         ///< m/s, world
  Vec3 angularVelocity{0.0f};  ///< rad/s, world axis times rate
  uint32_t freeze = Freeze::None;
  /// Swept (continuous) collision: each step the body's motion is swept against the world
  /// and stopped at the first hit, so a fast, small body (a bullet) cannot pass through a
  /// thin collider between two steps. Dynamic bodies only. Continuous bodies do not touch
  /// one another (a shotgun's pellets leave the muzzle together) and casts do not hit them.
  bool continuous = false;
  float linearDamping = 0.0f;  ///< fraction of velocity lost per second
  float angularDamping = 0.05f;
};

enum class ColliderShape : uint8_t { Box, Sphere, Capsule };

/// A collider: a box, sphere or upright capsule. Defaults match the scene format. Sizes are
/// world units with the object's scale already applied by the caller.
///
/// `position` and `rotation` place the collider's object: its world pose for static geometry
/// (no body), or its pose relative to the body's object when `body` is set (zero and identity
/// when the collider sits on the body's own object). `center` offsets the shape within its
/// object, in the object's local frame.
struct ColliderDef {
  ColliderShape shape = ColliderShape::Box;
  Vec3 size{1.0f};      ///< box: full edge lengths
  float radius = 0.5f;  ///< sphere and capsule
  float height = 2.0f;  ///< capsule: total height along local y, caps included
  Vec3 center{0.0f};
  bool trigger = false;    ///< a trigger volume: reports overlaps, never pushes, never cast-hit
  bool enabled = true;     ///< a disabled collider is out of the world: no contacts, no casts
  uint32_t layer = 0;      ///< 0 to 31
  uint64_t userValue = 0;  ///< owner's value, handed back in events and hits
  BodyId body{};           ///< null: static geometry
  Vec3 position{0.0f};
  Quat rotation = math::kIdentity;

  static ColliderDef box(const Vec3& size, const Vec3& center = Vec3{0.0f}) {
    ColliderDef d;
    d.shape = ColliderShape::Box;
    d.size = size;
    d.center = center;
    return d;
  }
  static ColliderDef sphere(float radius, const Vec3& center = Vec3{0.0f}) {
    ColliderDef d;
    d.shape = ColliderShape::Sphere;
    d.radius = radius;
    d.center = center;
    return d;
  }
  static ColliderDef capsule(float radius, float height, const Vec3& center = Vec3{0.0f}) {
    ColliderDef d;
    d.shape = ColliderShape::Capsule;
    d.radius = radius;
    d.height = height;
    d.center = center;
    return d;
  }
};

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

/// An overlap change between a trigger and another collider. Each overlapping pair is
/// reported once per step; when both are triggers, `trigger` is the one with the lower id.
/// The user values are copies, valid even when the event reports a destroyed collider.
struct TriggerEvent {
  ContactPhase phase = ContactPhase::Enter;
  ColliderId trigger;
  ColliderId other;
  uint64_t triggerValue = 0;
  uint64_t otherValue = 0;
};

/// One point of a touching pair, in world space.
struct ContactPoint {
  Vec3 point{0.0f};         ///< midway between the two surfaces
  Vec3 normal{0.0f};        ///< unit, pointing from collider `b` toward collider `a`
  float separation = 0.0f;  ///< m; negative when the shapes overlap
};

/// Start or end of touching between two non-trigger colliders; `a` has the lower id.
struct CollisionEvent {
  ContactPhase phase = ContactPhase::Enter;  ///< Enter or Exit
  ColliderId a;
  ColliderId b;
  uint64_t aValue = 0;
  uint64_t bValue = 0;
  /// Enter only: velocity of `a` relative to `b` at the deepest contact point, in m/s, taken
  /// before the step's solver acted on the pair (the impact, not the resting velocity).
  Vec3 relativeVelocity{0.0f};
  /// Enter only: the linear velocity of the body of `a` and of `b` before the step's solver
  /// acted, m/s (zero for static geometry).
  Vec3 aVelocity{0.0f};
  Vec3 bVelocity{0.0f};
  uint32_t pointCount = 0;  ///< Enter only: 1 to 4
  std::array<ContactPoint, 4> points{};
};

/// The closest hit of a cast.
struct CastHit {
  Vec3 point{0.0f};       ///< world point on the hit surface
  Vec3 normal{0.0f};      ///< unit surface normal at the hit
  float distance = 0.0f;  ///< m travelled along the cast direction before the hit
  ColliderId collider;
  uint64_t userValue = 0;
};

}  // namespace sf
