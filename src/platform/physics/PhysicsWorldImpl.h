#pragma once
// Internal state of PhysicsWorld, shared by its source files (bodies and colliders, contact
// tracking, casts). Not part of the public interface: it includes Bullet.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace sf {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat fromBt(const btQuaternion& q) { return Quat{q.w(), q.x(), q.y(), q.z()}; }

/// What a Bullet collision object stands for; stored in its user index, with the slot of
/// the body or collider in user index 2.
enum ObjectKind : int { kKindNone = 0, kKindBody = 1, kKindStatic = 2, kKindTrigger = 3 };

/// Broadphase groups. Static geometry, immovable and kinematic bodies share one group that
/// only pairs with dynamic bodies; triggers pair with nothing in the simulation (their
/// overlaps are tested on demand) and casts leave them out.
/// Continuous (swept) dynamic bodies, the bullets, pair with static geometry and other
/// dynamic bodies but not with one another, and casts leave them out.
enum FilterGroup : int {
  kGroupDynamic = 1,
  kGroupStatic = 2,
  kGroupTrigger = 4,
  kGroupContinuous = 8,
  kGroupSolid = kGroupDynamic | kGroupStatic,
};

/// Bullet's world, except that a sleeping body is neither damped nor integrated ahead: it
/// has no velocity, so that work (every body, every step) changes nothing for it.
class SleepAwareWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
      body->applyDamping(timeStep);
      body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
  }
};

struct BodySlot {
  uint32_t generation = 0;
  bool live = false;
  std::unique_ptr<btCompoundShape> shape;
  std::unique_ptr<btSphereShape> placeholder;  ///< stands in while no solid collider is attached
  std::unique_ptr<btRigidBody> body;
  float mass = 1.0f;
  bool kinematic = false;
  bool useGravity = true;
  uint32_t freeze = Freeze::None;
  bool continuous = false;
  btVector3 sweepStart{0, 0, 0};    ///< a continuous body's position before the current step
  std::vector<uint32_t> colliders;  ///< attached collider slots, in attach order
  // Velocities and centre of mass before the current step's solver ran.
  btVector3 preLinear{0, 0, 0};
  btVector3 preAngular{0, 0, 0};
  btVector3 preCenter{0, 0, 0};
};

struct ColliderSlot {
  uint32_t generation = 0;
  bool live = false;
  ColliderDef def;
  int32_t bodySlot = -1;  ///< -1: static geometry
  std::unique_ptr<btCollisionShape> shape;
  /// Static geometry and triggers have their own object; a solid collider on a body is a
  /// child of the body's compound shape instead.
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;  ///< added to the world or to its body's compound
};

/// A collider pair as slots, ordered a < b.
struct SlotPair {
  uint32_t a = 0;
  uint32_t b = 0;
  auto operator<=>(const SlotPair&) const = default;
};

struct TouchingPair {
  SlotPair pair;
  btVector3 relativeVelocity{0, 0, 0};
};

/// One manifold point of this step, mapped to its collider pair.
struct PointRecord {
  SlotPair pair;
  bool touching = false;
  ContactPoint point;
  btVector3 relativeVelocity{0, 0, 0};
};

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<BodySlot> bodies;      ///< slot i has id index i + 1
  std::vector<uint32_t> freeBodies;  ///< reused last-in first-out, so reuse is deterministic
  std::vector<ColliderSlot> colliders;
  std::vector<uint32_t> freeColliders;
  static constexpr size_t kEventsReserved = 256;
  /// Static colliders added since the broadphase's trees were last rebuilt (see step).
  static constexpr int kRebuildAfterStaticInserts = 64;
  int staticInsertsSinceRebuild = 0;
  /// Steps until the rebuild (0: none due); the broadphase has staged its still proxies by then.
  static constexpr int kStepsToSettle = 4;
  int stepsBeforeRebuild = 0;
  /// The traversal stack of overlap queries, kept so a query allocates nothing.
  mutable btAlignedObjectArray<const btDbvtNode*> overlapStack;
  size_t liveBodies = 0;
  size_t liveColliders = 0;

  // Contact tracking, all sorted by pair.
  std::vector<SlotPair> triggerPairs;  ///< overlapping after the last step
  std::vector<SlotPair> triggerScratch;
  std::vector<TouchingPair> touching;  ///< touching after the last step
  std::vector<TouchingPair> touchingScratch;
  std::vector<PointRecord> points;
  std::vector<TriggerEvent> triggerEvents;
  std::vector<CollisionEvent> collisionEvents;

  // ---- lookup
  BodySlot* body(BodyId id);
  const BodySlot* body(BodyId id) const;
  ColliderSlot* collider(ColliderId id);
  const ColliderSlot* collider(ColliderId id) const;
  BodyId bodyId(uint32_t slot) const { return {slot + 1, bodies[slot].generation}; }
  ColliderId colliderId(uint32_t slot) const { return {slot + 1, colliders[slot].generation}; }

  // ---- bodies (PhysicsWorld.cpp)
  bool isDynamic(const BodySlot& b) const { return !b.kinematic && b.mass > 0.0f; }
  /// Puts the body back into the world after its mass, kind or shape changed.
  void readdBody(BodySlot& b);
  void applyMassProps(BodySlot& b);
  void applyFreeze(BodySlot& b);
  /// Swept collision of continuous bodies (BodyDef::continuous): the start of each one's
  /// move, then, after the simulation, a sweep along it that stops the body at the first hit.
  void beginSweeps();
  void endSweeps();
  void syncAttachedTriggers(const BodySlot& b);
  void syncAllAttachedTriggers();

  // ---- colliders (PhysicsWorld.cpp)
  std::unique_ptr<btCollisionShape> makeShape(const ColliderDef& def, uint32_t slot) const;
  btTransform localTransform(const ColliderDef& def) const;
  void insertCollider(uint32_t slot);
  void removeCollider(uint32_t slot);
  void detachFromBody(uint32_t slot);

  // ---- contacts (PhysicsContacts.cpp)
  void recordPreSolve();
  void updateTriggers();
  void updateCollisions();
  /// Adds the pairs of a manifold between two sleeping objects, one record each; false
  /// (adding nothing) when one of them would begin touching.
  bool addSleepingPairs(const btPersistentManifold& manifold);
  /// Ends every pair of the collider now, queueing Exit events.
  void endPairs(uint32_t slot);
  /// Collider slot of a point on `object`; `childIndex` picks the child of a body's compound.
  int32_t colliderOf(const btCollisionObject* object, int childIndex) const;
  int32_t colliderOfShape(const btCollisionObject* object, const btCollisionShape* shape) const;
  bool hasBody(uint32_t colliderSlot) const { return colliders[colliderSlot].bodySlot >= 0; }
  /// Linear velocity of the collider's body before this step's solver (zero when static).
  Vec3 preSolveVelocity(uint32_t colliderSlot) const;
  btVector3 pointVelocity(const btCollisionObject* object, const btVector3& point) const;
  TriggerEvent triggerEvent(ContactPhase phase, const SlotPair& pair) const;
  /// An event for the pair with its ids and user values; points and velocity left empty.
  CollisionEvent collisionEvent(ContactPhase phase, const SlotPair& pair) const;
};

}  // namespace sf
