// Swept (continuous) collision: a fast, small body is stopped by a thin collider that it
// would otherwise pass between two steps.

#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace sf {
namespace {

constexpr float kStep = 0.02f;

struct Shot {
  const char* what;
  Vec3 wallPosition;
  Vec3 wallSize;
  bool wallOnKinematicBody;
};

/// A 0.05-radius bullet fired along +z at `speed` from z = 0 toward a wall at z = 3.
struct Range {
  PhysicsWorld world;
  BodyId bullet;
  ColliderId wall;

  Range(const Shot& shot, bool continuous, float speed) {
    world.setGravity({0, 0, 0});
    ColliderDef w = ColliderDef::box(shot.wallSize);
    w.userValue = 1;
    if (shot.wallOnKinematicBody) {
      BodyDef k;
      k.kinematic = true;
      k.position = shot.wallPosition;
      w.body = world.createBody(k);
    } else {
      w.position = shot.wallPosition;
    }
    wall = world.createCollider(w);
    BodyDef b;
    b.mass = 0.1f;
    b.continuous = continuous;
    b.velocity = {0, 0, speed};
    bullet = world.createBody(b);
    ColliderDef s = ColliderDef::sphere(0.05f);
    s.body = bullet;
    s.userValue = 2;
    world.createCollider(s);
  }

  /// Steps until the bullet has had time to fly 10 m; returns whether it ever touched the wall.
  bool flies(int steps) {
    bool hit = false;
    std::vector<CollisionEvent> events;
    for (int i = 0; i < steps; ++i) {
      world.step(kStep);
      world.drainCollisionEvents(events);
      for (const CollisionEvent& e : events)
        if (e.phase == ContactPhase::Enter) hit = true;
    }
    return hit;
  }
};

const Shot kShots[] = {
    {"thin static wall", {0, 0, 3}, {2, 2, 0.2f}, false},
    {"thin wall on a kinematic body", {0, 0, 3}, {2, 2, 0.2f}, true},
    {"thin pole", {0, 0, 3}, {0.2f, 2, 0.2f}, false},
};

TEST(PhysicsSwept, AFastBulletStopsAtAThinCollider) {
  // 380 m/s covers 7.6 m a step: without the sweep the bullet is before the wall in one step
  // and far behind it in the next.
  for (const Shot& shot : kShots) {
    SCOPED_TRACE(shot.what);
    Range swept(shot, true, 380.0f);
    EXPECT_TRUE(swept.flies(5));
    EXPECT_LT(swept.world.bodyPosition(swept.bullet).z, 3.0f);

    Range plain(shot, false, 380.0f);
    EXPECT_FALSE(plain.flies(5));
    EXPECT_GT(plain.world.bodyPosition(plain.bullet).z, 3.0f);
  }
}

TEST(PhysicsSwept, TheFlagCanBeSwitchedOnAnExistingBody) {
  Range range(kShots[0], false, 380.0f);
  EXPECT_FALSE(range.world.isContinuous(range.bullet));
  range.world.setContinuous(range.bullet, true);
  EXPECT_TRUE(range.world.isContinuous(range.bullet));
  EXPECT_TRUE(range.flies(5));
}

TEST(PhysicsSwept, ASlowContinuousBodyMovesAsAPlainOne) {
  Range swept(kShots[0], true, 2.0f), plain(kShots[0], false, 2.0f);
  swept.flies(10);
  plain.flies(10);
  EXPECT_NEAR(swept.world.bodyPosition(swept.bullet).z, plain.world.bodyPosition(plain.bullet).z,
              1e-5f);
}

}  // namespace
}  // namespace sf
