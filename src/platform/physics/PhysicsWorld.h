#pragma once
// The rigid-body world of a scene: bodies, colliders, trigger volumes, contact events and
// ray, sphere and line casts. The component layer creates bodies and colliders from plain
// descriptions, steps the world once per fixed physics step and drains the events.

#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace sf {

/// Owns every body and collider made through it. Ids of destroyed bodies and colliders are
/// invalid; passing an invalid id to a setter does nothing and to a getter returns a zero
/// value. Results depend only on the calls made: the same calls in the same order give the
/// same simulation, events and hits. Not thread-safe.
///
/// Contacts are found after each step. Trigger pairs report Enter, then Stay every step
/// while they overlap (shapes overlap exactly, not just their bounds), then Exit. Collision
/// pairs report Enter and Exit. A pair needs a body (dynamic, immovable or kinematic) on at
/// least one side; two colliders of the same body never pair. Disabling or destroying a
/// collider, or switching its trigger flag, ends its pairs at once: their Exit events are
/// queued immediately and drained with the next step's events (before them).
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  PhysicsWorld(PhysicsWorld&&) noexcept;
  PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

  /// World gravity, m/s^2; default (0, -9.81, 0).
  void setGravity(const Vec3& gravity);
  Vec3 gravity() const;

  /// Advances the world by one fixed step of `dt` seconds (the runtime uses 0.02), then
  /// finds this step's trigger and collision events. `dt` <= 0 does nothing.
  void step(float dt);

  // ---- bodies ------------------------------------------------------------------------
  BodyId createBody(const BodyDef& def);
  /// Removes the body from the world at once. Its colliders stay, as static geometry at
  /// their current world pose.
  void destroyBody(BodyId id);
  bool isValid(BodyId id) const;

  /// Pose of the body's object. For a kinematic body this is the move for the next step
  /// (its velocity for contacts is derived from it); for other bodies it is a teleport that
  /// keeps the velocity.
  void setBodyPose(BodyId id, const Vec3& position, const Quat& rotation);
  Vec3 bodyPosition(BodyId id) const;
  Quat bodyRotation(BodyId id) const;

  /// Linear velocity, m/s. Ignored for kinematic and immovable bodies; frozen axes stay 0.
  void setVelocity(BodyId id, const Vec3& velocity);
  Vec3 velocity(BodyId id) const;
  /// Angular velocity, rad/s about a world axis.
  void setAngularVelocity(BodyId id, const Vec3& angularVelocity);
  Vec3 angularVelocity(BodyId id) const;

  /// A force in newtons at the centre of mass that acts during the next step only.
  void addForce(BodyId id, const Vec3& force);
  /// An instant change of velocity, m/s, regardless of mass.
  void addVelocityChange(BodyId id, const Vec3& deltaVelocity);

  /// Mass in kg; 0 makes the body immovable, a positive mass makes it dynamic again.
  void setMass(BodyId id, float mass);
  float mass(BodyId id) const;
  void setKinematic(BodyId id, bool kinematic);
  bool isKinematic(BodyId id) const;
  void setUseGravity(BodyId id, bool useGravity);
  bool usesGravity(BodyId id) const;
  /// The body passes through the collider: they never touch, and the body's sweep does not
  /// stop at it (a bullet and its shooter). Lasts as long as the body.
  void ignoreCollisions(BodyId id, ColliderId collider);
  /// Swept collision for a fast body (see BodyDef::continuous).
  void setContinuous(BodyId id, bool continuous);
  bool isContinuous(BodyId id) const;
  /// Freeze bits (see Freeze); freezing zeroes the velocity along the frozen axes.
  void setFreeze(BodyId id, uint32_t freeze);
  uint32_t freeze(BodyId id) const;
  /// True when the body has come to rest and is skipped by the simulation until touched.
  bool isSleeping(BodyId id) const;

  // ---- colliders ---------------------------------------------------------------------
  /// Adds a collider; with `def.body` set (and valid) it moves with that body.
  ColliderId createCollider(const ColliderDef& def);
  /// Removes the collider at once; its pairs end with Exit events.
  void destroyCollider(ColliderId id);
  bool isValid(ColliderId id) const;

  /// The collider's current description (its pose, body, flags and shape).
  ColliderDef collider(ColliderId id) const;
  /// Replaces the whole description: shape, flags, layer, body and pose. Pairs the collider
  /// keeps take no Exit/Enter unless it is disabled or its trigger flag changes.
  void updateCollider(ColliderId id, const ColliderDef& def);
  void setColliderEnabled(ColliderId id, bool enabled);
  /// Moves the collider's object: world pose for static geometry, pose relative to the
  /// body's object for a collider on a body.
  void setColliderPose(ColliderId id, const Vec3& position, const Quat& rotation);
  void setColliderLayer(ColliderId id, uint32_t layer);
  void setColliderUserValue(ColliderId id, uint64_t value);

  // ---- casts -------------------------------------------------------------------------
  // Casts hit enabled non-trigger colliders on the layers in `layerMask`. A cast that starts
  // inside a shape does not report that shape. A zero direction or a negative distance hits
  // nothing.

  /// Closest hit of the ray from `origin` along `direction` (need not be unit) within
  /// `maxDistance` metres.
  std::optional<CastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                 uint32_t layerMask = kAllLayers) const;
  /// Closest hit of a sphere of `radius` swept from `origin` along `direction`; the hit's
  /// distance is how far the sphere's centre travelled (accurate to about 2 cm).
  std::optional<CastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                    float maxDistance, uint32_t layerMask = kAllLayers) const;
  /// Closest hit on the segment from `from` to `to`.
  std::optional<CastHit> linecast(const Vec3& from, const Vec3& to,
                                  uint32_t layerMask = kAllLayers) const;

  /// Appends to `out` (which is cleared first) every enabled collider on the layers in
  /// `layerMask` whose bounding box touches the sphere of `radius` around `center`, in no
  /// particular order; triggers only when `includeTriggers`. The broadphase answers it, so
  /// its cost grows with the colliders near the sphere, not with the world's size. Bounds,
  /// not exact shapes: a caller that needs exactness tests the candidates itself.
  void overlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                     std::vector<ColliderId>& out, bool includeTriggers = false) const;

  // ---- events ------------------------------------------------------------------------
  /// Moves the queued events into `out` (which is cleared first) in a deterministic order:
  /// step by step, each step's events sorted by their collider ids. Reusing `out` keeps
  /// the steady state free of allocation.
  void drainTriggerEvents(std::vector<TriggerEvent>& out);
  void drainCollisionEvents(std::vector<CollisionEvent>& out);

  size_t bodyCount() const;
  size_t colliderCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sf
