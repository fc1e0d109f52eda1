// Bodies of the physics world: forces, freezing, mass, kinematic moves, attached colliders.

#include <gtest/gtest.h>

#include "platform/physics/PhysicsWorld.h"

namespace sf {
namespace {

// Drives a PhysicsWorld through its body calls and compares the resulting velocities, poses and
// ids with values worked out by hand. Each test builds a fresh world, so no state passes between
// tests. The usual path is to fill a BodyDef, create the body, change it through its id, step the
// world and read it back. Simulated time advances only in steps of this length, so expected motion
// is counted in steps: 25 of them make 0.5 s.
constexpr float kStep = 0.02f;

// The body has to come first, because the collider is attached through the body's id.
BodyId boxBody(PhysicsWorld& world, BodyDef def) {
  BodyId id = world.createBody(def);
  ColliderDef c = ColliderDef::box({1, 1, 1});
  c.body = id;
  world.createCollider(c);
  return id;
}

TEST(PhysicsBodies, ForceActsForOneStepOnly) {
  PhysicsWorld world;
  BodyDef def;
  def.mass = 2;
  def.useGravity = false;
  BodyId body = boxBody(world, def);
  world.addForce(body, {10, 0, 0});
  world.step(kStep);
  // One step adds force / mass * time: 10 / 2 * 0.02 = 0.1 m/s.
  EXPECT_NEAR(world.velocity(body).x, 10.0f / 2.0f * kStep, 1e-5f);
  world.step(kStep);
  EXPECT_NEAR(world.velocity(body).x, 0.1f, 1e-5f) << "the force must not carry over";

  world.addVelocityChange(body, {0, 0, 3});
  // Read with no step in between, so the change must show at once and in full: 3 m/s, not 3 / 2.
  EXPECT_NEAR(world.velocity(body).z, 3.0f, 1e-6f) << "independent of mass";
}

TEST(PhysicsBodies, FrozenAxesStayPut) {
  struct Case {
    uint32_t freeze;
    bool fallsY;
    bool movesX;
    bool turns;
  };
  const Case cases[] = {
      {Freeze::None, true, true, true},
      {Freeze::PositionY, false, true, true},
      {Freeze::PositionX | Freeze::Rotation, true, false, false},
      {Freeze::All, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freeze);
    PhysicsWorld world;
    BodyDef def;
    def.freeze = c.freeze;
    def.velocity = {2, 0, 0};
    def.angularVelocity = {0, 3, 0};
    def.angularDamping = 0;
    BodyId body = boxBody(world, def);
    // In 0.5 s a free body falls about 1.2 m, slides 1 m at 2 m/s and turns 1.5 rad, about 86
    // degrees. The limits below lie well between that and standing still.
    for (int i = 0; i < 25; ++i) world.step(kStep);
    const Vec3 p = world.bodyPosition(body);
    EXPECT_EQ(p.y < -0.5f, c.fallsY) << p.y;
    EXPECT_EQ(p.x > 0.5f, c.movesX) << p.x;
    EXPECT_EQ(math::angle(world.bodyRotation(body), math::kIdentity) > 10.0f, c.turns);
  }
}

TEST(PhysicsBodies, MassChangesAtRunTime) {
  PhysicsWorld world;
  BodyDef def;
  def.mass = 0;  // immovable
  BodyId body = boxBody(world, def);
  for (int i = 0; i < 10; ++i) world.step(kStep);
  EXPECT_EQ(world.bodyPosition(body).y, 0.0f);

  world.setMass(body, 4);  // now dynamic: falls and answers forces by its new mass
  // Without gravity the downward motion checked below can only come from the velocity set here.
  world.setUseGravity(body, false);
  world.setVelocity(body, {0, -1, 0});
  world.addForce(body, {8, 0, 0});
  world.step(kStep);
  EXPECT_NEAR(world.velocity(body).x, 8.0f / 4.0f * kStep, 1e-5f);
  EXPECT_LT(world.bodyPosition(body).y, 0.0f);

  world.setUseGravity(body, true);
  world.setMass(body, 1);
  // The body is already moving down, so gravity is checked as the change over one step: 9.81 *
  // 0.02, about 0.196 m/s.
  const float vy = world.velocity(body).y;
  world.step(kStep);
  EXPECT_NEAR(world.velocity(body).y, vy - 9.81f * kStep, 1e-4f);
}

TEST(PhysicsBodies, KinematicBodyMovedByPoseGetsVelocityAndPushes) {
  PhysicsWorld world;
  BodyDef k;
  k.kinematic = true;
  BodyId pusher = boxBody(world, k);
  BodyDef d;
  d.useGravity = false;
  // The unit boxes start 0.2 m apart (faces at 0.5 and 0.7), so the pusher closes the gap in four
  // steps of 0.05 m.
  d.position = {1.2f, 0, 0};
  BodyId pushed = boxBody(world, d);
  for (int i = 1; i <= 20; ++i) {
    world.setBodyPose(pusher, {0.05f * i, 0, 0}, math::kIdentity);
    world.step(kStep);
  }
  // Nobody set this velocity: it follows from the pose change, 0.05 m in 0.02 s, or 2.5 m/s.
  EXPECT_NEAR(world.velocity(pusher).x, 0.05f / kStep, 1e-3f);
  EXPECT_NEAR(world.bodyPosition(pusher).x, 1.0f, 1e-5f);
  EXPECT_GT(world.bodyPosition(pushed).x, 1.5f) << "a kinematic body pushes dynamic ones";
}

TEST(PhysicsBodies, CollidersOnChildObjectsMoveWithTheBody) {
  PhysicsWorld world;
  BodyDef def;
  def.kinematic = true;
  def.position = {0, 5, 0};
  BodyId body = world.createBody(def);
  ColliderDef arm = ColliderDef::box({1, 1, 1});
  arm.body = body;
  arm.position = {2, 0, 0};  // child object 2 m along the body's x
  ColliderId armId = world.createCollider(arm);

  // Casts down at the given x in the plane z = 0 and returns the height of the hit on the arm. A
  // miss or another collider gives -100, which the ray, ending at y = -10, cannot reach.
  auto hitX = [&](float x) {
    auto hit = world.raycast({x, 10, 0}, {0, -1, 0}, 20);
    return hit && hit->collider == armId ? hit->point.y : -100.0f;
  };
  EXPECT_NEAR(hitX(2), 5.5f, 1e-3f);
  // Turning the body 90 degrees about y carries the arm from +x to -z.
  world.setBodyPose(body, {10, 5, 0}, math::angleAxis(90, math::kUp));
  world.step(kStep);
  // x = 12 is where the arm would be had the body moved without turning.
  EXPECT_EQ(hitX(12), -100.0f);
  auto hit = world.raycast({10, 10, -2}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, armId);

  // Destroying the body leaves the collider as static geometry where it was.
  world.destroyBody(body);
  EXPECT_FALSE(world.isValid(body));
  hit = world.raycast({10, 10, -2}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, armId);
  EXPECT_FALSE(world.collider(armId).body);
}

TEST(PhysicsBodies, StaleIdsAreInvalidAfterSlotReuse) {
  PhysicsWorld world;
  BodyId first = world.createBody({});
  world.destroyBody(first);
  BodyId second = world.createBody({});
  // The slot is reused, so the index alone cannot tell the old id from the new one.
  EXPECT_EQ(first.index, second.index);
  EXPECT_FALSE(world.isValid(first));
  world.setVelocity(first, {5, 0, 0});  // ignored: must not reach the new body
  EXPECT_EQ(world.velocity(second).x, 0.0f);
  EXPECT_EQ(world.bodyCount(), 1u);
}

TEST(PhysicsBodies, SameCallsGiveTheSameSimulation) {
  auto run = [] {
    PhysicsWorld world;
    ColliderDef ground = ColliderDef::box({20, 1, 20});
    ground.position = {0, -0.5f, 0};
    world.createCollider(ground);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 8; ++i) {
      BodyDef def;
      // The offsets and differing spins make the boxes tumble into each other, so that contact
      // solving is part of what must repeat.
      def.position = {0.3f * i, 1.0f + 1.1f * i, 0.1f * i};
      def.angularVelocity = {0.5f, 0, 0.2f * i};
      bodies.push_back(boxBody(world, def));
    }
    for (int i = 0; i < 200; ++i) world.step(kStep);
    std::vector<float> state;
    for (BodyId b : bodies) {
      Vec3 p = world.bodyPosition(b);
      Quat q = world.bodyRotation(b);
      state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return state;
  };
  // Compared without tolerance: seven floats for each of eight bodies must be equal after 200
  // steps in two separate worlds.
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace sf
