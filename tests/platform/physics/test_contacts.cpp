// Trigger and collision events of the physics world.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace sf {
namespace {

constexpr float kStep = 0.02f;

ColliderDef staticBox(const Vec3& position, const Vec3& size, bool trigger = false) {
  ColliderDef d = ColliderDef::box(size);
  d.position = position;
  d.trigger = trigger;
  return d;
}

/// A kinematic body with a unit-diameter sphere collider, moved by setting its pose.
struct Mover {
  BodyId body;
  ColliderId collider;
};

Mover addMover(PhysicsWorld& world, const Vec3& position, uint64_t value) {
  BodyDef b;
  b.kinematic = true;
  b.position = position;
  Mover m;
  m.body = world.createBody(b);
  ColliderDef c = ColliderDef::sphere(0.5f);
  c.body = m.body;
  c.userValue = value;
  m.collider = world.createCollider(c);
  return m;
}

std::vector<TriggerEvent> drainTriggers(PhysicsWorld& world) {
  std::vector<TriggerEvent> events;
  world.drainTriggerEvents(events);
  return events;
}

TEST(PhysicsTriggers, EnterStayExitAsABodyPassesThrough) {
  PhysicsWorld world;
  ColliderDef volume = staticBox({0, 0, 0}, {2, 2, 2}, true);
  volume.userValue = 7;
  ColliderId trigger = world.createCollider(volume);
  Mover mover = addMover(world, {-3.1f, 0, 0}, 42);

  // The sphere (radius 0.5) moves 0.25 m a step along x: it overlaps the box (|x| < 1.5)
  // from x = -1.35 (step 7) to x = 1.4 (step 18).
  std::vector<ContactPhase> phases;
  for (int i = 1; i <= 24; ++i) {
    world.setBodyPose(mover.body, {-3.1f + 0.25f * i, 0, 0}, math::kIdentity);
    world.step(kStep);
    std::vector<TriggerEvent> events = drainTriggers(world);
    ASSERT_LE(events.size(), 1u) << "step " << i;
    if (events.empty()) {
      phases.push_back(ContactPhase(255));
      continue;
    }
    EXPECT_EQ(events[0].trigger, trigger);
    EXPECT_EQ(events[0].other, mover.collider);
    EXPECT_EQ(events[0].triggerValue, 7u);
    EXPECT_EQ(events[0].otherValue, 42u);
    phases.push_back(events[0].phase);
  }
  // Steps 1..6 outside, 7 enter, 8..18 stay, 19 exit (x = 1.65).
  for (int i = 1; i <= 24; ++i) {
    ContactPhase expected = i < 7 || i > 19 ? ContactPhase(255)
                            : i == 7        ? ContactPhase::Enter
                            : i == 19       ? ContactPhase::Exit
                                            : ContactPhase::Stay;
    EXPECT_EQ(phases[i - 1], expected) << "step " << i;
  }
}

TEST(PhysicsTriggers, OverlapIsExactNotBounds) {
  PhysicsWorld world;
  world.createCollider(staticBox({0, 0, 0}, {2, 2, 2}, true));
  // Near the box's corner the sphere's bounds overlap the box but the sphere does not.
  addMover(world, {1.4f, 1.4f, 0}, 0);
  world.step(kStep);
  EXPECT_TRUE(drainTriggers(world).empty());
}

TEST(PhysicsTriggers, DisablingOrDestroyingWhileOverlappingReportsExitAtOnce) {
  enum class Change { DisableTrigger, DestroyTrigger, DisableOther, DestroyOther };
  for (Change change : {Change::DisableTrigger, Change::DestroyTrigger, Change::DisableOther,
                        Change::DestroyOther}) {
    SCOPED_TRACE(static_cast<int>(change));
    PhysicsWorld world;
    ColliderDef volume = staticBox({0, 0, 0}, {2, 2, 2}, true);
    volume.userValue = 7;
    ColliderId trigger = world.createCollider(volume);
    Mover mover = addMover(world, {0, 0, 0}, 42);
    world.step(kStep);
    ASSERT_EQ(drainTriggers(world).size(), 1u);

    switch (change) {
      case Change::DisableTrigger:
        world.setColliderEnabled(trigger, false);
        break;
      case Change::DestroyTrigger:
        world.destroyCollider(trigger);
        break;
      case Change::DisableOther:
        world.setColliderEnabled(mover.collider, false);
        break;
      case Change::DestroyOther:
        world.destroyCollider(mover.collider);
        break;
    }
    std::vector<TriggerEvent> events = drainTriggers(world);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, ContactPhase::Exit);
    EXPECT_EQ(events[0].trigger, trigger);
    EXPECT_EQ(events[0].other, mover.collider);
    EXPECT_EQ(events[0].triggerValue, 7u);
    EXPECT_EQ(events[0].otherValue, 42u);

    world.step(kStep);
    EXPECT_TRUE(drainTriggers(world).empty()) << "no stay or second exit after the change";

    if (change == Change::DisableTrigger || change == Change::DisableOther) {
      world.setColliderEnabled(change == Change::DisableTrigger ? trigger : mover.collider, true);
      world.step(kStep);
      events = drainTriggers(world);
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].phase, ContactPhase::Enter);
    }
  }
}

TEST(PhysicsTriggers, PairsNeedABodyOnOneSide) {
  PhysicsWorld world;
  ColliderId staticTrigger = world.createCollider(staticBox({0, 0, 0}, {2, 2, 2}, true));
  world.createCollider(staticBox({0.5f, 0, 0}, {1, 1, 1}));         // static solid inside it
  world.createCollider(staticBox({-0.5f, 0, 0}, {1, 1, 1}, true));  // static trigger inside it
  world.step(kStep);
  EXPECT_TRUE(drainTriggers(world).empty());

  // A trigger carried by a kinematic body pairs with both static triggers and the solid box,
  // each pair reported once.
  BodyDef carrier;
  carrier.kinematic = true;
  BodyId body = world.createBody(carrier);
  ColliderDef carried = ColliderDef::sphere(0.4f);
  carried.trigger = true;
  carried.body = body;
  ColliderId moving = world.createCollider(carried);
  world.step(kStep);
  std::vector<TriggerEvent> events = drainTriggers(world);
  ASSERT_EQ(events.size(), 3u);
  for (const TriggerEvent& e : events) {
    EXPECT_EQ(e.phase, ContactPhase::Enter);
    EXPECT_TRUE(e.trigger == moving || e.other == moving);
  }
  EXPECT_EQ(events[0].trigger, staticTrigger);  // sorted by ids, lower id first
}

TEST(PhysicsTriggers, TriggerOnAMovingBodyFollowsIt) {
  PhysicsWorld world;
  ColliderId target = world.createCollider(staticBox({5, 0, 0}, {1, 1, 1}));
  BodyDef def;
  def.useGravity = false;
  def.velocity = {10, 0, 0};
  BodyId body = world.createBody(def);
  ColliderDef sensor = ColliderDef::sphere(0.25f, {0, 0, 0});
  sensor.trigger = true;
  sensor.body = body;
  sensor.position = {0, 2, 0};  // on a child object 2 m above the body
  world.createCollider(sensor);

  std::vector<TriggerEvent> events;
  for (int i = 0; i < 40; ++i) {
    world.step(kStep);
    std::vector<TriggerEvent> stepEvents = drainTriggers(world);
    events.insert(events.end(), stepEvents.begin(), stepEvents.end());
  }
  EXPECT_TRUE(events.empty()) << "the sensor passes 2 m above the box";

  world.setBodyPose(body, {0, -2, 0}, math::kIdentity);  // now the sensor is at y = 0
  world.setVelocity(body, {10, 0, 0});
  bool entered = false;
  for (int i = 0; i < 40 && !entered; ++i) {
    world.step(kStep);
    for (const TriggerEvent& e : drainTriggers(world)) entered |= e.other == target;
  }
  EXPECT_TRUE(entered);
}

struct Drop {
  PhysicsWorld world;
  ColliderId ground;
  BodyId ball;
  ColliderId ballCollider;
};

// Ground top at y = 0; a ball of radius 0.5 whose bottom starts `height` above it.
void makeDrop(Drop& d, float height = 2.0f) {
  d.ground = d.world.createCollider(staticBox({0, -0.5f, 0}, {20, 1, 20}));
  BodyDef def;
  def.position = {1, height + 0.5f, -1};
  d.ball = d.world.createBody(def);
  ColliderDef c = ColliderDef::sphere(0.5f);
  c.body = d.ball;
  c.userValue = 9;
  d.ballCollider = d.world.createCollider(c);
}

TEST(PhysicsCollisions, FallingSphereReportsImpactVelocityAndContactPoint) {
  // Heights whose impact steps end at different depths: the velocity reported must be the
  // one before the solver stopped the ball, whatever the depth.
  for (float height : {0.5f, 2.0f, 2.07f, 2.11f, 3.0f}) {
    SCOPED_TRACE(height);
    Drop d;
    makeDrop(d, height);
    std::vector<CollisionEvent> all, events;
    for (int i = 0; i < 150; ++i) {
      d.world.step(kStep);
      d.world.drainCollisionEvents(events);
      all.insert(all.end(), events.begin(), events.end());
    }
    ASSERT_EQ(all.size(), 1u) << "one enter, no flicker while resting";
    const CollisionEvent& e = all[0];
    EXPECT_EQ(e.phase, ContactPhase::Enter);
    EXPECT_EQ(e.a, d.ground);  // created first, so the lower id
    EXPECT_EQ(e.b, d.ballCollider);
    EXPECT_EQ(e.bValue, 9u);
    // Ground relative to the ball: the ball hits at sqrt(2 g h), downward. Discrete steps
    // see it up to one step of gravity early.
    const float impact = std::sqrt(2.0f * 9.81f * height);
    EXPECT_NEAR(e.relativeVelocity.y, impact, 0.25f);
    EXPECT_NEAR(e.relativeVelocity.x, 0.0f, 1e-3f);
    ASSERT_GE(e.pointCount, 1u);
    EXPECT_NEAR(e.points[0].point.x, 1.0f, 0.02f);
    EXPECT_NEAR(e.points[0].point.y, 0.0f, 0.1f);
    EXPECT_NEAR(e.points[0].point.z, -1.0f, 0.02f);
    EXPECT_NEAR(e.points[0].normal.y, -1.0f, 1e-3f) << "from the ball toward the ground";
    EXPECT_NEAR(d.world.bodyPosition(d.ball).y, 0.5f, 0.05f);

    // Lifting the ball off ends the contact.
    d.world.setBodyPose(d.ball, {1, 3, -1}, math::kIdentity);
    d.world.step(kStep);
    d.world.drainCollisionEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, ContactPhase::Exit);
    EXPECT_EQ(events[0].b, d.ballCollider);
  }
}

TEST(PhysicsCollisions, DestroyingATouchingColliderReportsExit) {
  Drop d;
  makeDrop(d);
  std::vector<CollisionEvent> events;
  for (int i = 0; i < 60; ++i) d.world.step(kStep);
  d.world.drainCollisionEvents(events);
  ASSERT_EQ(events.size(), 1u);
  d.world.destroyCollider(d.ballCollider);
  d.world.drainCollisionEvents(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].phase, ContactPhase::Exit);
  EXPECT_EQ(events[0].a, d.ground);
  EXPECT_EQ(events[0].b, d.ballCollider);
  EXPECT_EQ(events[0].bValue, 9u);
  EXPECT_FALSE(d.world.isValid(d.ballCollider));
}

TEST(PhysicsCollisions, StaticCollidersNeverCollide) {
  PhysicsWorld world;
  world.createCollider(staticBox({0, 0, 0}, {2, 2, 2}));
  world.createCollider(staticBox({0.5f, 0, 0}, {2, 2, 2}));
  BodyDef still;
  still.mass = 0;  // an immovable body still counts as a body
  BodyId body = world.createBody(still);
  ColliderDef c = ColliderDef::box({1, 1, 1});
  c.body = body;
  world.createCollider(c);
  std::vector<CollisionEvent> events;
  for (int i = 0; i < 5; ++i) world.step(kStep);
  world.drainCollisionEvents(events);
  EXPECT_TRUE(events.empty()) << "Immovable bodies do not collide with static geometry";
}

// A body at rest costs nothing against static geometry, and static geometry wakes nothing:
// it sleeps like the body. Contacts and triggers go on being reported all the same.
TEST(PhysicsSleep, ASettledBodyStaysAsleepAndKeepsItsContacts) {
  Drop d;
  makeDrop(d, 0.5f);
  ColliderDef volumeDef = staticBox({1, 0.5f, -1}, {3, 3, 3}, true);
  ColliderId volume = d.world.createCollider(volumeDef);
  std::vector<CollisionEvent> collisions;
  int steps = 0;
  while (!d.world.isSleeping(d.ball) && steps < 1000) {
    d.world.step(kStep);
    ++steps;
  }
  ASSERT_TRUE(d.world.isSleeping(d.ball)) << "the ball never came to rest";
  d.world.drainCollisionEvents(collisions);
  ASSERT_EQ(collisions.size(), 1u);  // it landed: Enter, and nothing after
  drainTriggers(d.world);

  // New static geometry beside it and over it, and a static wall moved into it.
  d.world.createCollider(staticBox({2.2f, 0.5f, -1}, {1, 1, 1}));
  ColliderId wall = d.world.createCollider(staticBox({6, 0.5f, -1}, {1, 2, 2}));
  d.world.setColliderPose(wall, {1.8f, 0.5f, -1}, math::kIdentity);
  for (int i = 0; i < 50; ++i) {
    d.world.step(kStep);
    ASSERT_TRUE(d.world.isSleeping(d.ball)) << "woken at step " << i;
    std::vector<TriggerEvent> triggers = drainTriggers(d.world);
    ASSERT_EQ(triggers.size(), 1u) << "the volume still holds the sleeping ball";
    EXPECT_EQ(triggers[0].phase, ContactPhase::Stay);
  }
  d.world.drainCollisionEvents(collisions);
  EXPECT_TRUE(collisions.empty()) << "still touching the ground: no Exit, no new Enter";
  EXPECT_EQ(d.world.collider(volume).trigger, true);

  // The ground moved away: the ball no longer touches it, although it does not wake.
  d.world.setColliderPose(d.ground, {0, -5.0f, 0}, math::kIdentity);
  d.world.step(kStep);
  d.world.drainCollisionEvents(collisions);
  ASSERT_EQ(collisions.size(), 1u);
  EXPECT_EQ(collisions[0].phase, ContactPhase::Exit);
  EXPECT_EQ(collisions[0].a, d.ground);

  // A moving body does wake it.
  Mover mover = addMover(d.world, {-1, 0.5f, -1}, 3);
  for (int i = 1; i <= 10; ++i) {
    d.world.setBodyPose(mover.body, {-1.0f + 0.1f * i, 0.5f, -1}, math::kIdentity);
    d.world.step(kStep);
  }
  EXPECT_FALSE(d.world.isSleeping(d.ball));
}

}  // namespace
}  // namespace sf
