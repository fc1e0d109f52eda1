// Bodies, colliders and stepping of the physics world. Contact tracking lives in
// PhysicsContacts.cpp and casts in PhysicsQueries.cpp.
//
// Each body is a Bullet rigid body with a compound shape; its solid colliders are children
// of that compound, so a collider may sit anywhere relative to the body. Static geometry and
// triggers are collision objects of their own. Triggers never take part in the simulation:
// their overlaps are tested exactly after each step.

#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace sf {

namespace {

constexpr float kMinExtent = 0.001f;  // m; keeps degenerate shapes valid
constexpr float kBoxMargin = 0.04f;   // Bullet's default convex margin
// Radius of the sphere that fills a body's compound while the body has no solid collider, so the
// compound still has finite bounds and a non-zero inertia.
constexpr float kPlaceholderRadius = 0.05f;

// Bullet calls this at the start of each internal step, before it moves or solves anything. The
// user info is the Impl pointer handed over when the constructor registers the callback.
void preTick(btDynamicsWorld* world, btScalar) {
  static_cast<PhysicsWorld::Impl*>(world->getWorldUserInfo())->recordPreSolve();
}

// Layers are tested as bits of a 32-bit mask, so 31 is the highest usable one; a layer of 40
// becomes 31.
uint32_t clampLayer(uint32_t layer) { return std::min<uint32_t>(layer, 31); }

}  // namespace

// The world keeps plain pointers to the other four objects, which the Impl owns. Members are
// initialised in the order of their declaration, not of this list, so the world must stay declared
// after them.
PhysicsWorld::Impl::Impl()
    : config(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<SleepAwareWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                              config.get())) {
  world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
  // The last argument makes this a pre-step callback. Bullet stores `this`, so the Impl must keep
  // its address; moving a PhysicsWorld only moves the pointer to it.
  world->setInternalTickCallback(preTick, this, true);
  // Only awake objects move by themselves; whatever else moves (a pose set, a trigger
  // carried by its body) updates its bounds where it is moved.
  world->setForceUpdateAllAabbs(false);
  // Room for a busy level's events from the start, so play does not grow them step by step.
  triggerEvents.reserve(kEventsReserved);
  collisionEvents.reserve(kEventsReserved);
  triggerPairs.reserve(kEventsReserved);
  triggerScratch.reserve(kEventsReserved);
}

PhysicsWorld::Impl::~Impl() {
  // The world touches its objects while it is torn down: take them out first.
  for (ColliderSlot& c : colliders) {
    // An object without a broadphase handle is not in the world: a disabled trigger, for instance,
    // keeps its object but has no handle.
    if (c.object && c.object->getBroadphaseHandle()) world->removeCollisionObject(c.object.get());
  }
  for (BodySlot& b : bodies) {
    if (b.body && b.body->getBroadphaseHandle()) world->removeRigidBody(b.body.get());
  }
  // Destroyed by hand so that it goes while the dispatcher, broadphase and solver it points to are
  // still alive.
  world.reset();
}

// Ids count from 1, so index 0 means no body and index 4 is slot 3. The generation tells apart
// successive users of a slot: once slot 3 has been reused, an id from its former body no longer
// matches and gives null.
BodySlot* PhysicsWorld::Impl::body(BodyId id) {
  if (id.index == 0 || id.index > bodies.size()) return nullptr;
  BodySlot& b = bodies[id.index - 1];
  return b.live && b.generation == id.generation ? &b : nullptr;
}

const BodySlot* PhysicsWorld::Impl::body(BodyId id) const {
  return const_cast<Impl*>(this)->body(id);
}

// Same scheme as for bodies: one-based index, then live flag and generation, with null for
// anything stale.
ColliderSlot* PhysicsWorld::Impl::collider(ColliderId id) {
  if (id.index == 0 || id.index > colliders.size()) return nullptr;
  ColliderSlot& c = colliders[id.index - 1];
  return c.live && c.generation == id.generation ? &c : nullptr;
}

const ColliderSlot* PhysicsWorld::Impl::collider(ColliderId id) const {
  return const_cast<Impl*>(this)->collider(id);
}

// ---- bodies ------------------------------------------------------------------------------

void PhysicsWorld::Impl::applyMassProps(BodySlot& b) {
  btVector3 inertia(0, 0, 0);
  // Zero mass is how Bullet marks a body as static. The slot keeps the requested mass, so a body
  // that stops being kinematic gets it back.
  if (isDynamic(b)) {
    // The inertia comes from the whole compound, so this has to run again whenever a child is
    // added, removed or moved.
    b.shape->calculateLocalInertia(b.mass, inertia);
    b.body->setMassProps(b.mass, inertia);
  } else {
    b.body->setMassProps(0.0f, inertia);
  }
  // setMassProps stores the inertia in the body's own axes; this turns it into world axes with the
  // current rotation.
  b.body->updateInertiaTensor();
}

void PhysicsWorld::Impl::applyFreeze(BodySlot& b) {
  // A frozen axis gets factor 0 and a free one 1, so freezing only PositionY gives a linear factor
  // of (1, 0, 1).
  auto axis = [&](uint32_t bit) { return (b.freeze & bit) ? 0.0f : 1.0f; };
  btVector3 linear(axis(Freeze::PositionX), axis(Freeze::PositionY), axis(Freeze::PositionZ));
  btVector3 angular(axis(Freeze::RotationX), axis(Freeze::RotationY), axis(Freeze::RotationZ));
  b.body->setLinearFactor(linear);
  b.body->setAngularFactor(angular);
  // The factors only filter what the solver adds; a velocity already set would still move
  // the body along a frozen axis.
  b.body->setLinearVelocity(b.body->getLinearVelocity() * linear);
  b.body->setAngularVelocity(b.body->getAngularVelocity() * angular);
}

namespace {

/// The closest solid collider that a continuous body's sweep meets, other than its own.
struct ContinuousProbe : btCollisionWorld::ClosestConvexResultCallback {
  const btCollisionObject* self;
  ContinuousProbe(const btCollisionObject* me, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(me) {
    // Bullet accepts a candidate only if its group is in the probe's mask and the probe's group is
    // in the candidate's mask. Triggers and bodies without solid colliders are added with mask 0,
    // so the sweep passes through them.
    m_collisionFilterGroup = kGroupDynamic;
    m_collisionFilterMask = kGroupSolid;
  }
  // The sweep starts inside the body itself, so that has to be skipped. checkCollideWith consults
  // the list filled by ignoreCollisions, which keeps a sweep from stopping at an ignored object.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other != self && self->checkCollideWith(other) &&
           ClosestConvexResultCallback::needsCollision(proxy);
  }
};

}  // namespace

// Remembers where each continuous body stands before Bullet moves it; endSweeps needs this as the
// start of the path.
void PhysicsWorld::Impl::beginSweeps() {
  for (BodySlot& b : bodies)
    if (b.live && b.continuous) b.sweepStart = b.body->getWorldTransform().getOrigin();
}

// Looks back over the path each continuous dynamic body took in the step and pulls the body back
// if something solid lay in between. It must run after stepSimulation and before triggers and
// events are evaluated, so those see the corrected pose.
void PhysicsWorld::Impl::endSweeps() {
  for (BodySlot& b : bodies) {
    if (!b.live || !b.continuous || !isDynamic(b)) continue;
    // A body holding just the placeholder has nothing solid that could be stopped.
    const bool onlyPlaceholder =
        b.shape->getNumChildShapes() == 1 && b.shape->getChildShape(0) == b.placeholder.get();
    if (onlyPlaceholder) continue;
    // The swept sphere fits inside the body's shape; shorter moves than half its radius
    // cannot skip over anything the shape would not touch anyway.
    btVector3 lo, hi;
    // With an identity transform these are the bounds in the body's own axes, so the radius does
    // not change as the body turns.
    b.shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    // For a box of 0.2 x 0.4 x 1.0 m the smallest half extent is 0.1, which gives a radius of
    // 0.08. The test below compares squares, 0.25 * r * r being (r / 2) squared, so moves under
    // 0.04 m are skipped; at 0.02 s per step that is any speed below 2 m/s.
    const float radius = std::max(0.001f, 0.8f * std::min({half.x(), half.y(), half.z()}));
    btTransform pose = b.body->getWorldTransform();
    const btVector3 from = b.sweepStart, to = pose.getOrigin();
    if ((to - from).length2() < 0.25f * radius * radius) continue;
    btSphereShape sphere(radius);
    ContinuousProbe probe(b.body.get(), from, to);
    world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                           btTransform(btQuaternion::getIdentity(), to), probe);
    if (!probe.hasHit()) continue;
    // Stop at the first hit, keeping the velocity: the next step's contact stops the body
    // and reports the collision.
    pose.setOrigin(from.lerp(to, probe.m_closestHitFraction));
    b.body->setWorldTransform(pose);
    // Both of Bullet's copies of the pose move together, so the interpolation pose does not stay
    // beyond the obstacle.
    b.body->setInterpolationWorldTransform(pose);
    // Bullet computed the bounds for the pose before the pull-back; casts and overlap tests would
    // otherwise look in the wrong place.
    world->updateSingleAabb(b.body.get());
  }
}

// Bullet reads a body's flags, mass and collision group when it is added, so a change to any of
// them takes the body out, sets everything up again from the slot and adds it back. Removal also
// drops the body's current contact pairs; the next step finds them anew.
void PhysicsWorld::Impl::readdBody(BodySlot& b) {
  btRigidBody& rb = *b.body;
  // A body fresh from createBody has no handle yet and skips the removal.
  if (rb.getBroadphaseHandle()) world->removeRigidBody(&rb);

  int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  // Must be settled before addRigidBody, which copies the world's gravity into a dynamic body
  // unless this flag forbids it. Without the explicit zero, a body that used gravity earlier would
  // keep its old value.
  if (b.useGravity) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  applyMassProps(b);
  // Clears speed left over from a time as a dynamic body; a kinematic body gets its velocity from
  // its pose changes instead.
  if (!isDynamic(b)) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  }
  applyFreeze(b);

  const bool onlyPlaceholder =
      b.shape->getNumChildShapes() == 1 && b.shape->getChildShape(0) == b.placeholder.get();
  // Bullet pairs two objects only when each one's group is in the other's mask, so these masks and
  // the ones in insertCollider have to be changed together. Immovable and kinematic bodies share
  // the static group, which answers only to the two moving groups; they are therefore not tested
  // against each other or against static geometry.
  int group = kGroupStatic;
  int mask = kGroupDynamic | kGroupContinuous;
  if (onlyPlaceholder) {
    group = 0;  // pairs with nothing and is never cast-hit
    mask = 0;
  } else if (isDynamic(b)) {
    group = b.continuous ? kGroupContinuous : kGroupDynamic;
    mask = b.continuous ? kGroupSolid : kGroupSolid | kGroupContinuous;
  }
  world->addRigidBody(&rb, group, mask);

  // Bullet derives a kinematic body's velocity only while it is awake, so such a body must not
  // fall asleep. The state is forced because setActivationState refuses to leave
  // DISABLE_DEACTIVATION, which a formerly kinematic body still has.
  if (b.kinematic) {
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else if (isDynamic(b)) {
    rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
  } else {
    rb.forceActivationState(ISLAND_SLEEPING);  // immovable: see insertCollider
  }
}

// Places the body's triggers by hand, since they are separate objects Bullet does not move; solid
// colliders follow as children of the compound. A body at (10, 0, 0) turned 90 degrees about Y
// puts a trigger with local position (1, 0, 0) at (10, 0, -1).
void PhysicsWorld::Impl::syncAttachedTriggers(const BodySlot& b) {
  const btTransform& bodyPose = b.body->getWorldTransform();
  for (uint32_t slot : b.colliders) {
    ColliderSlot& c = colliders[slot];
    // A disabled trigger can wait: insertCollider computes its pose afresh when it returns to the
    // world.
    if (!c.def.trigger || !c.inWorld) continue;
    c.object->setWorldTransform(bodyPose * localTransform(c.def));
    world->updateSingleAabb(c.object.get());
  }
}

void PhysicsWorld::Impl::syncAllAttachedTriggers() {
  for (const BodySlot& b : bodies) {
    if (b.live && !b.colliders.empty()) syncAttachedTriggers(b);
  }
}

// ---- colliders ---------------------------------------------------------------------------

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::makeShape(const ColliderDef& def,
                                                                uint32_t slot) const {
  std::unique_ptr<btCollisionShape> shape;
  switch (def.shape) {
    case ColliderShape::Box: {
      // The size holds full edge lengths, while Bullet wants half extents. Signs are dropped and
      // zero is raised to the minimum: (2, 0, -1) becomes (1, 0.001, 0.5).
      btVector3 half(std::max(std::abs(def.size.x) * 0.5f, kMinExtent),
                     std::max(std::abs(def.size.y) * 0.5f, kMinExtent),
                     std::max(std::abs(def.size.z) * 0.5f, kMinExtent));
      auto box = std::make_unique<btBoxShape>(half);
      // Bullet keeps the margin inside the box; it must stay below the smallest half extent.
      const float smallest = std::min({half.x(), half.y(), half.z()});
      // Changing the margin leaves the box's outer size as it is. A half extent of 0.5 keeps the
      // 0.04 margin; one of 0.01 gets 0.005.
      box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
      shape = std::move(box);
      break;
    }
    case ColliderShape::Sphere:
      // Unlike a box size, a negative radius is not mirrored but raised to the minimum.
      shape = std::make_unique<btSphereShape>(std::max(def.radius, kMinExtent));
      break;
    case ColliderShape::Capsule: {
      // The definition's height includes both caps. Height 2 with radius 0.5 leaves a cylinder of
      // 1; height 0.8 with the same radius would leave less than nothing, so it is held at 0 and
      // the capsule becomes a sphere of radius 0.5.
      float radius = std::max(def.radius, kMinExtent);
      // Bullet's capsule height is the cylinder between the caps.
      shape = std::make_unique<btCapsuleShape>(radius, std::max(def.height - 2.0f * radius, 0.0f));
      break;
    }
  }
  // A solid collider on a body has no object of its own, so the shape carries the slot that leads
  // back to it. The placeholder carries -1 instead.
  shape->setUserIndex(static_cast<int>(slot));
  return shape;
}

// The centre offset is applied inside the rotated frame: position (1, 0, 0), a 90 degree turn
// about Y and centre (0, 0, 1) give (2, 0, 0). The result is a world pose for a free collider and
// relative to the body for an attached one.
btTransform PhysicsWorld::Impl::localTransform(const ColliderDef& def) const {
  return toBt(def.position, def.rotation) *
         btTransform(btQuaternion::getIdentity(), toBt(def.center));
}

// Puts a collider into the world by one of two routes: triggers and free colliders become objects
// of their own, while a solid collider on a body becomes a child of its compound. Calling it for a
// collider already in the world does nothing.
void PhysicsWorld::Impl::insertCollider(uint32_t slot) {
  ColliderSlot& c = colliders[slot];
  if (c.inWorld) return;
  const btTransform local = localTransform(c.def);
  if (c.def.trigger || c.bodySlot < 0) {
    // The object outlives removeCollider, so enabling a collider again reuses it. Its shape and
    // kind are set only here, so whoever changes either must reset the object first, as
    // updateCollider does.
    if (!c.object) {
      c.object = std::make_unique<btCollisionObject>();
      c.object->setCollisionShape(c.shape.get());
      c.object->setUserIndex(c.def.trigger ? kKindTrigger : kKindStatic);
      c.object->setUserIndex2(static_cast<int>(slot));
      if (c.def.trigger) {
        c.object->setCollisionFlags(c.object->getCollisionFlags() |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
      }
    }
    if (c.bodySlot >= 0) {
      c.object->setWorldTransform(bodies[c.bodySlot].body->getWorldTransform() * local);
    } else {
      c.object->setWorldTransform(local);
    }
    if (c.def.trigger) {
      // With mask 0 the broadphase forms no pairs for a trigger; updateTriggers finds its overlaps
      // after the step.
      world->addCollisionObject(c.object.get(), kGroupTrigger, 0);
    } else {
      world->addCollisionObject(c.object.get(), kGroupStatic, kGroupDynamic | kGroupContinuous);
      // step() watches this count to decide when the broadphase trees are worth rebuilding.
      if (c.bodySlot < 0) ++staticInsertsSinceRebuild;
    }
    // Static geometry and triggers are asleep for good, as Bullet keeps its own static
    // bodies: a pair of two sleepers never reaches the narrow phase, so a settled body costs
    // nothing against the ground it rests on, and nothing static wakes a body. Triggers are
    // tested on demand, which ignores sleep.
    c.object->forceActivationState(ISLAND_SLEEPING);
  } else {
    BodySlot& b = bodies[c.bodySlot];
    b.shape->addChildShape(local, c.shape.get());
    // The real shape goes in before the placeholder comes out, so the compound is not empty in
    // between. From the second collider on, the placeholder is already gone and the removal finds
    // nothing.
    if (b.shape->getNumChildShapes() > 1) b.shape->removeChildShape(b.placeholder.get());
    // The new child changes the inertia, and the first one also moves the body out of group 0,
    // where it touched nothing.
    readdBody(b);
  }
  c.inWorld = true;
}

// Takes the collider out of the world but keeps its shape, its object if it has one, and its link
// to the body, so insertCollider can bring it back.
void PhysicsWorld::Impl::removeCollider(uint32_t slot) {
  ColliderSlot& c = colliders[slot];
  if (!c.inWorld) return;
  c.inWorld = false;
  if (c.object) {
    world->removeCollisionObject(c.object.get());
    return;
  }
  BodySlot& b = bodies[c.bodySlot];
  b.shape->removeChildShape(c.shape.get());
  if (b.shape->getNumChildShapes() == 0) {
    b.shape->addChildShape(btTransform::getIdentity(), b.placeholder.get());
  }
  readdBody(b);
}

// Call removeCollider first: it finds the compound through bodySlot, which is -1 after this.
void PhysicsWorld::Impl::detachFromBody(uint32_t slot) {
  ColliderSlot& c = colliders[slot];
  if (c.bodySlot < 0) return;
  auto& list = bodies[c.bodySlot].colliders;
  list.erase(std::remove(list.begin(), list.end(), slot), list.end());
  c.bodySlot = -1;
  c.def.body = {};
}

// ---- PhysicsWorld ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// These members are defaulted here because the header only declares Impl, and unique_ptr needs the
// full type to delete it. A moved-from world has a null impl_, so it may only be destroyed or
// assigned to.
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

void PhysicsWorld::setGravity(const Vec3& gravity) {
  impl_->world->setGravity(toBt(gravity));
  for (BodySlot& b : impl_->bodies) {
    if (b.live && impl_->isDynamic(b)) b.body->activate();
  }
}

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world->getGravity()); }

void PhysicsWorld::step(float dt) {
  // Written as a negation so that NaN is turned away too.
  if (!(dt > 0.0f)) return;
  impl_->beginSweeps();
  // One substep at most, with a fixed step equal to dt, makes Bullet run exactly one step of dt
  // and carry no remainder into the next call.
  impl_->world->stepSimulation(dt, 1, dt);
  impl_->endSweeps();
  // A scene's static geometry arrives by the hundred at load. The broadphase moves what
  // stays still into its tree of still proxies one at a time over its next steps; once they
  // are there, rebuild its trees from the top, so casts and overlaps cost the depth of a
  // balanced tree.
  Impl& w = *impl_;
  if (w.staticInsertsSinceRebuild >= Impl::kRebuildAfterStaticInserts) {
    w.staticInsertsSinceRebuild = 0;
    w.stepsBeforeRebuild = Impl::kStepsToSettle;
  }
  // The countdown starts in the step that reaches the threshold: if kStepsToSettle were 3, the
  // rebuild would come two steps later. Another full batch arriving meanwhile starts the countdown
  // again.
  if (w.stepsBeforeRebuild > 0 && --w.stepsBeforeRebuild == 0) w.broadphase->optimize();
  // Triggers follow the final poses, after the sweeps have pulled bodies back, and must be in
  // place before updateTriggers tests them.
  impl_->syncAllAttachedTriggers();
  impl_->updateTriggers();
  impl_->updateCollisions();
}

BodyId PhysicsWorld::createBody(const BodyDef& def) {
  Impl& w = *impl_;
  uint32_t slot;
  if (!w.freeBodies.empty()) {
    slot = w.freeBodies.back();
    w.freeBodies.pop_back();
  } else {
    slot = static_cast<uint32_t>(w.bodies.size());
    w.bodies.emplace_back();
  }
  BodySlot& b = w.bodies[slot];
  // Raised on each use of the slot, so ids from its former body stop matching; until then the
  // cleared live flag rejects them.
  ++b.generation;
  b.live = true;
  b.mass = std::max(def.mass, 0.0f);
  b.kinematic = def.kinematic;
  b.useGravity = def.useGravity;
  b.freeze = def.freeze & Freeze::All;
  b.continuous = def.continuous;
  b.colliders.clear();
  // The argument turns off the compound's internal tree, so its children are tested one by one.
  b.shape = std::make_unique<btCompoundShape>(false);
  b.placeholder = std::make_unique<btSphereShape>(kPlaceholderRadius);
  b.placeholder->setUserIndex(-1);
  b.shape->addChildShape(btTransform::getIdentity(), b.placeholder.get());

  // Mass starts at 0 because readdBody sets the real value. With no motion state, poses are read
  // from and written to the body directly.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.shape.get());
  info.m_linearDamping = std::clamp(def.linearDamping, 0.0f, 1.0f);
  info.m_angularDamping = std::clamp(def.angularDamping, 0.0f, 1.0f);
  info.m_startWorldTransform = toBt(def.position, def.rotation);
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserIndex(kKindBody);
  b.body->setUserIndex2(static_cast<int>(slot));
  b.body->setInterpolationWorldTransform(info.m_startWorldTransform);
  w.readdBody(b);
  ++w.liveBodies;

  BodyId id = w.bodyId(slot);
  // Set last, because setVelocity looks the body up by id, ignores bodies that are not dynamic and
  // filters by the freeze factors, all of which must be in place.
  setVelocity(id, def.velocity);
  setAngularVelocity(id, def.angularVelocity);
  return id;
}

void PhysicsWorld::destroyBody(BodyId id) {
  Impl& w = *impl_;
  BodySlot* b = w.body(id);
  if (!b) return;
  const btTransform bodyPose = b->body->getWorldTransform();
  // A copy, since detachFromBody erases from the body's own list during the loop.
  const std::vector<uint32_t> attached = b->colliders;
  for (uint32_t slot : attached) {
    ColliderSlot& c = w.colliders[slot];
    const bool wasIn = c.inWorld;
    w.removeCollider(slot);
    w.detachFromBody(slot);
    // Turns the pose relative to the body into a world pose: a body at (5, 0, 0) with a collider
    // at (0, 1, 0) leaves it at (5, 1, 0). The centre offset stays out, because localTransform
    // adds it again on insertion.
    const btTransform objectPose = bodyPose * toBt(c.def.position, c.def.rotation);
    c.def.position = fromBt(objectPose.getOrigin());
    c.def.rotation = fromBt(objectPose.getRotation());
    c.object.reset();
    // Disabled colliders stay out of the world but keep the new world pose for when they are
    // enabled.
    if (wasIn) w.insertCollider(slot);
  }
  // Each removal of a solid collider above has added the body back, so it is in the world here. It
  // is then freed before the compound it points to, and the compound before its placeholder.
  w.world->removeRigidBody(b->body.get());
  b->body.reset();
  b->shape.reset();
  b->placeholder.reset();
  b->live = false;
  w.freeBodies.push_back(id.index - 1);
  --w.liveBodies;
}

bool PhysicsWorld::isValid(BodyId id) const { return impl_->body(id) != nullptr; }

void PhysicsWorld::setBodyPose(BodyId id, const Vec3& position, const Quat& rotation) {
  BodySlot* b = impl_->body(id);
  if (!b) return;
  const btTransform pose = toBt(position, glm::normalize(rotation));
  if (b->kinematic) {
    // The interpolation transform keeps the previous pose, so the step derives the velocity
    // of the move from the two.
    b->body->setWorldTransform(pose);
  } else {
    b->body->setCenterOfMassTransform(pose);
    b->body->setInterpolationWorldTransform(pose);
    // A sleeping body would otherwise hang at its new place without falling.
    if (impl_->isDynamic(*b)) b->body->activate();
  }
  // Bullet does not refresh the bounds of sleeping objects here, so they and the attached triggers
  // are updated at once; casts made before the next step then find them at the new pose.
  impl_->world->updateSingleAabb(b->body.get());
  impl_->syncAttachedTriggers(*b);
}

Vec3 PhysicsWorld::bodyPosition(BodyId id) const {
  const BodySlot* b = impl_->body(id);
  return b ? fromBt(b->body->getWorldTransform().getOrigin()) : Vec3{0.0f};
}

Quat PhysicsWorld::bodyRotation(BodyId id) const {
  const BodySlot* b = impl_->body(id);
  return b ? fromBt(b->body->getWorldTransform().getRotation()) : math::kIdentity;
}

void PhysicsWorld::setVelocity(BodyId id, const Vec3& v) {
  BodySlot* b = impl_->body(id);
  if (!b || !impl_->isDynamic(*b)) return;
  // The factor clears frozen axes: (3, 4, 0) with PositionY frozen becomes (3, 0, 0).
  b->body->setLinearVelocity(toBt(v) * b->body->getLinearFactor());
  b->body->activate();
}

Vec3 PhysicsWorld::velocity(BodyId id) const {
  const BodySlot* b = impl_->body(id);
  return b ? fromBt(b->body->getLinearVelocity()) : Vec3{0.0f};
}

void PhysicsWorld::setAngularVelocity(BodyId id, const Vec3& w) {
  BodySlot* b = impl_->body(id);
  if (!b || !impl_->isDynamic(*b)) return;
  b->body->setAngularVelocity(toBt(w) * b->body->getAngularFactor());
  b->body->activate();
}

Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const BodySlot* b = impl_->body(id);
  return b ? fromBt(b->body->getAngularVelocity()) : Vec3{0.0f};
}

void PhysicsWorld::addForce(BodyId id, const Vec3& force) {
  BodySlot* b = impl_->body(id);
  if (!b || !impl_->isDynamic(*b)) return;
  // A sleeping body ignores forces. Bullet clears forces after each step, so the force
  // acts for exactly one step.
  b->body->activate();
  b->body->applyCentralForce(toBt(force));
}

void PhysicsWorld::addVelocityChange(BodyId id, const Vec3& dv) {
  BodySlot* b = impl_->body(id);
  if (!b || !impl_->isDynamic(*b)) return;
  b->body->activate();
  b->body->setLinearVelocity(b->body->getLinearVelocity() + toBt(dv) * b->body->getLinearFactor());
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  BodySlot* b = impl_->body(id);
  if (!b) return;
  const bool wasDynamic = impl_->isDynamic(*b);
  b->mass = std::max(mass, 0.0f);
  // Only a change between dynamic and not needs the costly re-add, which also drops contacts. A
  // kinematic body takes neither branch: its mass is just stored until it becomes dynamic.
  if (impl_->isDynamic(*b) != wasDynamic) {
    // Bullet files static and dynamic bodies differently: only a fresh add moves it over.
    impl_->readdBody(*b);
  } else if (wasDynamic) {
    impl_->applyMassProps(*b);
    b->body->activate();
  }
}

float PhysicsWorld::mass(BodyId id) const {
  const BodySlot* b = impl_->body(id);
  return b ? b->mass : 0.0f;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  BodySlot* b = impl_->body(id);
  if (!b || b->kinematic == kinematic) return;
  b->kinematic = kinematic;
  // Makes both poses equal, so the first kinematic step does not derive a velocity from an
  // outdated one.
  b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
  impl_->readdBody(*b);
}

bool PhysicsWorld::isKinematic(BodyId id) const {
  const BodySlot* b = impl_->body(id);
  return b && b->kinematic;
}

void PhysicsWorld::ignoreCollisions(BodyId id, ColliderId collider) {
  BodySlot* b = impl_->body(id);
  ColliderSlot* c = impl_->collider(collider);
  if (!b || !c) return;
  // A solid collider on a body is only a part of its compound, so the body as a whole is ignored,
  // including its other solid colliders.
  btCollisionObject* other = c->object          ? c->object.get()
                             : c->bodySlot >= 0 ? impl_->bodies[c->bodySlot].body.get()
                                                : nullptr;
  if (other && other != b->body.get()) b->body->setIgnoreCollisionCheck(other, true);
}

void PhysicsWorld::setContinuous(BodyId id, bool continuous) {
  BodySlot* b = impl_->body(id);
  if (!b || b->continuous == continuous) return;
  b->continuous = continuous;
  // The collision group depends on this setting and is fixed when the body is added.
  impl_->readdBody(*b);
}

bool PhysicsWorld::isContinuous(BodyId id) const {
  const BodySlot* b = impl_->body(id);
  return b && b->continuous;
}

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
  BodySlot* b = impl_->body(id);
  if (!b || b->useGravity == useGravity) return;
  b->useGravity = useGravity;
  btRigidBody& rb = *b->body;
  // The body is not re-added here, which keeps its contacts, so the gravity that addRigidBody
  // would copy in has to be set directly.
  if (useGravity) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(impl_->world->getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  rb.activate();
}

bool PhysicsWorld::usesGravity(BodyId id) const {
  const BodySlot* b = impl_->body(id);
  return b && b->useGravity;
}

void PhysicsWorld::setFreeze(BodyId id, uint32_t freeze) {
  BodySlot* b = impl_->body(id);
  if (!b) return;
  b->freeze = freeze & Freeze::All;
  impl_->applyFreeze(*b);
}

uint32_t PhysicsWorld::freeze(BodyId id) const {
  const BodySlot* b = impl_->body(id);
  return b ? b->freeze : 0;
}

// Immovable bodies are put in the same sleeping state by readdBody; the dynamic check keeps them
// from being reported as sleeping.
bool PhysicsWorld::isSleeping(BodyId id) const {
  const BodySlot* b = impl_->body(id);
  return b && impl_->isDynamic(*b) && b->body->getActivationState() == ISLAND_SLEEPING;
}

ColliderId PhysicsWorld::createCollider(const ColliderDef& def) {
  Impl& w = *impl_;
  uint32_t slot;
  if (!w.freeColliders.empty()) {
    slot = w.freeColliders.back();
    w.freeColliders.pop_back();
  } else {
    slot = static_cast<uint32_t>(w.colliders.size());
    w.colliders.emplace_back();
  }
  ColliderSlot& c = w.colliders[slot];
  ++c.generation;
  c.live = true;
  c.inWorld = false;
  c.object.reset();
  c.def = def;
  c.def.layer = clampLayer(def.layer);
  c.def.rotation = glm::normalize(def.rotation);
  c.bodySlot = -1;
  // A stale or empty body id makes the collider static geometry, and its stored definition is
  // cleared to say so.
  if (w.body(def.body)) {
    c.bodySlot = static_cast<int32_t>(def.body.index - 1);
    w.bodies[c.bodySlot].colliders.push_back(slot);
  } else {
    c.def.body = {};
  }
  c.shape = w.makeShape(c.def, slot);
  // A disabled collider still gets its shape, so enabling it later only needs an insertion.
  if (c.def.enabled) w.insertCollider(slot);
  ++w.liveColliders;
  return w.colliderId(slot);
}

void PhysicsWorld::destroyCollider(ColliderId id) {
  Impl& w = *impl_;
  ColliderSlot* c = w.collider(id);
  if (!c) return;
  const uint32_t slot = id.index - 1;
  // The order matters: pairs end while the slot still describes the collider, removal needs the
  // link to the body, and the shape may be freed only once no compound or object points to it.
  w.endPairs(slot);
  w.removeCollider(slot);
  w.detachFromBody(slot);
  c->object.reset();
  c->shape.reset();
  c->live = false;
  w.freeColliders.push_back(slot);
  --w.liveColliders;
}

bool PhysicsWorld::isValid(ColliderId id) const { return impl_->collider(id) != nullptr; }

ColliderDef PhysicsWorld::collider(ColliderId id) const {
  const ColliderSlot* c = impl_->collider(id);
  return c ? c->def : ColliderDef{};
}

void PhysicsWorld::updateCollider(ColliderId id, const ColliderDef& def) {
  Impl& w = *impl_;
  ColliderSlot* c = w.collider(id);
  if (!c) return;
  const uint32_t slot = id.index - 1;
  // Otherwise the pairs survive the rebuild below, as the slot and generation, and so the id, stay
  // the same.
  if ((c->def.enabled && !def.enabled) || c->def.trigger != def.trigger) w.endPairs(slot);
  // Removal has to see the old object and body link, so it comes before the definition is
  // overwritten.
  w.removeCollider(slot);
  w.detachFromBody(slot);
  c->object.reset();
  c->def = def;
  c->def.layer = clampLayer(def.layer);
  c->def.rotation = glm::normalize(def.rotation);
  if (w.body(def.body)) {
    c->bodySlot = static_cast<int32_t>(def.body.index - 1);
    w.bodies[c->bodySlot].colliders.push_back(slot);
  } else {
    c->def.body = {};
  }
  c->shape = w.makeShape(c->def, slot);
  if (c->def.enabled) w.insertCollider(slot);
}

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
  Impl& w = *impl_;
  ColliderSlot* c = w.collider(id);
  if (!c || c->def.enabled == enabled) return;
  const uint32_t slot = id.index - 1;
  c->def.enabled = enabled;
  if (enabled) {
    w.insertCollider(slot);
  } else {
    w.endPairs(slot);
    w.removeCollider(slot);
  }
}

void PhysicsWorld::setColliderPose(ColliderId id, const Vec3& position, const Quat& rotation) {
  Impl& w = *impl_;
  ColliderSlot* c = w.collider(id);
  if (!c) return;
  c->def.position = position;
  c->def.rotation = glm::normalize(rotation);
  // Storing the pose is enough for a disabled collider, as insertCollider reads it from the
  // definition.
  if (!c->inWorld) return;
  const btTransform local = w.localTransform(c->def);
  if (c->object) {
    c->object->setWorldTransform(
        c->bodySlot >= 0 ? w.bodies[c->bodySlot].body->getWorldTransform() * local : local);
    w.world->updateSingleAabb(c->object.get());
    if (!c->def.trigger) {
      // Its contacts are no longer where they were; a sleeping body is not tested against
      // it again, so drop them rather than keep touching a collider that moved away.
      w.world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
          c->object->getBroadphaseHandle(), w.world->getDispatcher());
    }
    return;
  }
  BodySlot& b = w.bodies[c->bodySlot];
  // The child is looked up by its shape, since removing a child lets the last one take its index.
  for (int i = 0; i < b.shape->getNumChildShapes(); ++i) {
    if (b.shape->getChildShape(i) == c->shape.get()) {
      b.shape->updateChildTransform(i, local, true);
      break;
    }
  }
  // Moving a child changes the compound's bounds, and with them the inertia and the body's
  // broadphase box.
  w.applyMassProps(b);
  w.world->updateSingleAabb(b.body.get());
}

void PhysicsWorld::setColliderLayer(ColliderId id, uint32_t layer) {
  // Bullet's groups come from the kind of object, not from the layer, so no re-add is needed.
  if (ColliderSlot* c = impl_->collider(id)) c->def.layer = clampLayer(layer);
}

void PhysicsWorld::setColliderUserValue(ColliderId id, uint64_t value) {
  if (ColliderSlot* c = impl_->collider(id)) c->def.userValue = value;
}

// The swap hands over the events without copying, and the caller's emptied vector becomes the new
// queue. Its capacity comes along, so passing a fresh vector each time gives the reserved room
// away.
void PhysicsWorld::drainTriggerEvents(std::vector<TriggerEvent>& out) {
  out.clear();
  std::swap(out, impl_->triggerEvents);
}

void PhysicsWorld::drainCollisionEvents(std::vector<CollisionEvent>& out) {
  out.clear();
  std::swap(out, impl_->collisionEvents);
}

// Counts live bodies; the slot list also holds freed slots waiting for reuse.
size_t PhysicsWorld::bodyCount() const { return impl_->liveBodies; }
size_t PhysicsWorld::colliderCount() const { return impl_->liveColliders; }

}  // namespace sf
