#pragma once
// The base of the box, sphere and capsule colliders: a shape on a scene object that takes
// part in the scene's physics world.
//
// A collider moves with the PhysicsBody on its object or on the nearest parent that has one,
// looked up when the collider enters the world, when a body appears or goes away above it,
// and when the collider's own object is re-parented. Without one it is static geometry at
// its object's world pose, and moving the object moves it. Its pose relative to the body
// follows the transform hierarchy, and the object's scale sizes its shape and `center`. The
// object's layer is the collider's layer.
//
// The collider is in the world while it is enabled and its object active; disabling it,
// hiding its object or destroying it (at once, when destruction is requested) ends its
// contacts, and the other side hears the exits after the next physics step (or, for a
// destroyed collider, at the end of the frame at the latest).

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/PhysicsTypes.h"

namespace sf {

class SceneObject;
class PhysicsBody;
class PhysicsSystem;

class Collider : public Behaviour {
  SF_COMPONENT(Collider, Behaviour)
 public:
  static void describe(TypeBuilder<Collider>& t);

  /// The body this collider moves with, or null for static geometry.
  PhysicsBody* attachedBody() const;
  /// A trigger volume reports overlaps, never pushes and is never hit by casts.
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);
  /// Offset of the shape in the object's local frame (scaled with the object).
  Vec3 center() const { return center_; }
  void setCenter(Vec3 center);

  /// True while the collider takes part in the world (enabled, active, not destroyed).
  bool inWorld() const { return inWorld_; }
  ColliderId colliderId() const { return id_; }
  /// The collider's shape in world units (scale applied) at its object's world pose, as
  /// static geometry would have it; for navigation meshes and tools.
  ColliderDef worldShape() const;
  /// How far `point` lies from the shape's surface, m, at its object's world pose: negative
  /// inside. For placement checks and tests; the physics world's queries are the casts.
  float distanceTo(const Vec3& point) const;

  void onEnable() override;
  void onDisable() override;
  void onDestroyRequested() override;
  void onDestroy() override;

 protected:
  Collider() = default;
  /// Fills the shape fields of `def` (shape, size, radius, height) for an object of
  /// world scale `scale`.
  virtual void describeShape(ColliderDef& def, const Vec3& scale) const = 0;
  /// Hands the changed description to the world (after a shape field changed).
  void refresh();

 private:
  friend class PhysicsSystem;
  friend class PhysicsBody;

  /// The nearest body on this object or a parent that is not being destroyed.
  PhysicsBody* findBody() const;
  /// Puts the collider in the world, or updates its description there, attached to the
  /// body it finds now.
  void attach();
  void removeFromWorld();
  ColliderDef makeDef(const PhysicsBody* body) const;
  /// The object's pose relative to the body's object, or its world pose without a body.
  void placement(const PhysicsBody* body, Vec3& position, Quat& rotation) const;
  /// Pushes a moved pose, a changed scale or layer to the world (once per physics step).
  void sync(PhysicsSystem& system);

  Vec3 center_{0.0f};
  bool trigger_ = false;
  ColliderId id_{};
  bool inWorld_ = false;
  Ref<PhysicsBody> body_;
  // What the world last heard, to push changes only.
  Vec3 syncedPosition_{0.0f};
  Quat syncedRotation_ = math::kIdentity;
  Vec3 syncedScale_{1.0f};
  int syncedLayer_ = 0;
  const SceneObject* syncedParent_ = nullptr;
};

}  // namespace sf
