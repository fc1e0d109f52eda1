#pragma once
// The physics of a scene: its PhysicsWorld, the bodies and colliders of its objects, the
// per-step exchange of poses between transforms and the simulation, contact callbacks and
// casts. One per scene: `scene.system<PhysicsSystem>()` (bodies and colliders make it when
// they first enter the world).
//
// Each physics step (`physicsSimulate`): static colliders whose objects moved, colliders
// that moved relative to their body, and kinematic bodies take their objects' transforms;
// a dynamic body whose object was moved from outside since the last step is teleported
// there; the world advances by the fixed step; dynamic bodies write their poses back to
// their objects.
//
// Then (`physicsContacts`) the step's trigger and collision events are delivered. Each side
// of a pair hears of it on every active, enabled component of its collider's object and,
// when the collider sits on a child of its body's object, of the body's object too:
// `onTriggerEnter/Stay/Exit(other collider)` and `onCollisionEnter/Exit(Collision)`. A side
// whose collider has left the world (disabled, hidden, destroyed) hears nothing; the other
// side hears the exit. Every callback runs under the runtime's failure convention.
//
// Casts see the world as of the last physics step, plus colliders added or removed since.

#include <optional>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"

namespace sf {

class Collider;
class Component;
class SceneObject;
class PhysicsBody;
class Scene;
struct Collision;

class PhysicsSystem : public SceneSystem {
 public:
  explicit PhysicsSystem(Scene& scene);
  ~PhysicsSystem() override;

  Scene& scene() const { return scene_; }
  PhysicsWorld& world() { return world_; }
  const PhysicsWorld& world() const { return world_; }

  void physicsSimulate(double dt) override;
  void physicsContacts() override;

  // ---- casts (triggers are never hit) -----------------------------------------------
  /// Closest hit of the ray from `origin` along `direction` (need not be unit) within
  /// `maxDistance` m, on the layers in `mask`. A ray starting inside a collider does not
  /// hit that collider.
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    LayerMask mask = LayerMask::all()) const;
  /// Closest hit of a sphere of `radius` m swept from `origin` along `direction`.
  std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                       float maxDistance, LayerMask mask = LayerMask::all()) const;
  /// Closest hit on the segment from `from` to `to`.
  std::optional<RaycastHit> linecast(const Vec3& from, const Vec3& to,
                                     LayerMask mask = LayerMask::all()) const;

  /// Fills `out` (cleared first) with every enabled collider on the layers in `mask` whose
  /// bounds touch the sphere of `radius` m around `center` (triggers only when asked). Costs
  /// the colliders near the sphere, not the scene's count; reuse `out` to stay allocation-free.
  void overlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out,
                     bool includeTriggers = false);

  /// Pushes the poses of moved objects to the world now (the step does this itself).
  void syncTransforms();

  // ---- for the physics components ---------------------------------------------------
  /// The world's user value standing for a collider component, and back (null when the
  /// component is gone).
  static uint64_t userValueOf(const Collider& collider);
  static Collider* colliderOf(uint64_t userValue);

  void addBody(PhysicsBody& body);
  void addCollider(Collider& collider);
  /// Attaches again every collider in the world on `object` or below it (a body appeared
  /// or went away there).
  void reattachColliders(const SceneObject& object);
  /// Delivers the exits that removing colliders has queued, before the next step would.
  void deliverPending();

 private:
  void syncColliders();
  void syncBodies();
  void writeBack();
  void deliverEvents();
  void deliverTrigger(const TriggerEvent& event);
  void deliverCollision(const CollisionEvent& event);
  template <class F>
  void notify(const Collider& side, F&& call);
  std::optional<RaycastHit> toHit(const std::optional<CastHit>& hit) const;

  Scene& scene_;
  PhysicsWorld world_;
  // Handles, not pointers: a destroyed component resolves to null and is dropped.
  std::vector<Ref<PhysicsBody>> bodies_;
  std::vector<Ref<Collider>> colliders_;
  std::vector<TriggerEvent> triggerEvents_;
  std::vector<CollisionEvent> collisionEvents_;
  std::vector<ColliderId> overlapScratch_;
  bool delivering_ = false;
};

}  // namespace sf
