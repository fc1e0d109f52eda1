// Ray, sphere and line casts: closest hit, layer masks, triggers and disabled colliders.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace sf {
namespace {

// Places colliders at known spots, mostly along the x axis, sends rays, lines and spheres at them
// or collects an overlap, and compares the collider ids and distances with hand-worked ones. No
// test steps the world, so a query must see a collider as soon as it is created, moved, enabled or
// disabled. The walls built here are 1 m thick along x, so a ray from the origin meets one half a
// metre before its centre: x = 5 gives 4.5. The user value, 100 plus x, lets a hit be matched with
// the wall it came from.
ColliderDef wall(float x, uint32_t layer, bool trigger = false) {
  ColliderDef d = ColliderDef::box({1, 4, 4});
  d.position = {x, 0, 0};
  d.layer = layer;
  d.trigger = trigger;
  d.userValue = 100 + static_cast<uint64_t>(x);
  return d;
}

// Walls across the +x axis: a trigger at x = 2, layer 3 at x = 5, layer 0 at x = 8.
struct Range {
  // Must stay the first member: the ids below are initialised in declaration order by calls on
  // this world.
  PhysicsWorld world;
  ColliderId trigger = world.createCollider(wall(2, 0, true));
  ColliderId near = world.createCollider(wall(5, 3));
  ColliderId far = world.createCollider(wall(8, 0));
};

TEST(PhysicsQueries, CastsHonourLayersAndSkipTriggers) {
  Range r;
  struct Case {
    const char* name;
    uint32_t mask;
    float maxDistance;
    ColliderId expected;  // null: no hit
    float distance;
  };
  // Near faces lie at 4.5 and 7.5. Masking out layer 3 lets the cast go on to the farther wall,
  // and a length of 4 ends before either.
  const Case cases[] = {
      {"all layers: the trigger is passed", kAllLayers, 50, r.near, 4.5f},
      {"layer 3 masked out", kAllLayers & ~(1u << 3), 50, r.far, 7.5f},
      {"only layer 3", 1u << 3, 50, r.near, 4.5f},
      {"no layers", 0, 50, {}, 0},
      {"too short", kAllLayers, 4, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The direction has length 2 on purpose: distances must still be in metres. Scaled by it, the
    // "too short" ray would reach x = 8 and hit.
    auto ray = r.world.raycast({0, 0, 0}, {2, 0, 0}, c.maxDistance, c.mask);
    auto line = r.world.linecast({0, 0, 0}, {c.maxDistance, 0, 0}, c.mask);
    auto sphere = r.world.sphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, c.maxDistance, c.mask);
    // The sphere is not checked on a miss: in the "too short" case its front ends at 4 + 0.5 =
    // 4.5, just on the wall's face, where rounding could decide.
    if (!c.expected) {
      EXPECT_FALSE(ray);
      EXPECT_FALSE(line);
      continue;
    }
    ASSERT_TRUE(ray);
    ASSERT_TRUE(line);
    ASSERT_TRUE(sphere);
    EXPECT_EQ(ray->collider, c.expected);
    EXPECT_EQ(line->collider, c.expected);
    EXPECT_EQ(sphere->collider, c.expected);
    EXPECT_NEAR(ray->distance, c.distance, 1e-4f);
    EXPECT_NEAR(ray->point.x, c.distance, 1e-4f);
    EXPECT_NEAR(ray->normal.x, -1.0f, 1e-4f);
    EXPECT_EQ(ray->userValue, r.world.collider(c.expected).userValue);
    // A sphere cast's distance is how far the centre travels, 4.5 - 0.5 = 4 for the nearer wall,
    // while its point lies on the wall's face.
    EXPECT_NEAR(sphere->distance, c.distance - 0.5f, 0.02f);
    EXPECT_NEAR(sphere->point.x, c.distance, 0.02f);
  }
}

TEST(PhysicsQueries, DisabledAndMovedCollidersAreCastWhereTheyAre) {
  Range r;
  r.world.setColliderEnabled(r.near, false);
  auto hit = r.world.raycast({0, 0, 0}, {1, 0, 0}, 50);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, r.far);

  r.world.setColliderEnabled(r.near, true);
  // The wall is 4 m wide along z, so it now spans z = 1 to 5 and clears the x axis. The ray coming
  // down from z = 10 meets it at 5.
  r.world.setColliderPose(r.near, {0, 0, 3}, math::kIdentity);  // moved off the axis
  hit = r.world.raycast({0, 0, 0}, {1, 0, 0}, 50);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, r.far);
  hit = r.world.raycast({0, 0, 10}, {0, 0, -1}, 50);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, r.near);
  EXPECT_NEAR(hit->point.z, 5.0f, 1e-4f);
}

TEST(PhysicsQueries, LayersAreCheckedPerColliderOfABody) {
  // One body, two colliders on different layers side by side.
  PhysicsWorld world;
  BodyDef def;
  def.kinematic = true;
  BodyId body = world.createBody(def);
  // The offsets are the colliders' own centres, so the boxes span x = -1.5 to -0.5 and 0.5 to 1.5.
  ColliderDef left = ColliderDef::box({1, 1, 1}, {-1, 0, 0});
  left.body = body;
  left.layer = 2;
  ColliderDef right = ColliderDef::box({1, 1, 1}, {1, 0, 0});
  right.body = body;
  right.layer = 5;
  ColliderId leftId = world.createCollider(left);
  ColliderId rightId = world.createCollider(right);

  // A ray along x from the left meets the left box first.
  auto all = world.raycast({-5, 0, 0}, {1, 0, 0}, 20);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->collider, leftId);
  // The left box is still in the way, but its layer is masked out. The hit is on the right box's
  // face, 0.5 - (-5) = 5.5 m away.
  auto only5 = world.raycast({-5, 0, 0}, {1, 0, 0}, 20, 1u << 5);
  ASSERT_TRUE(only5);
  EXPECT_EQ(only5->collider, rightId);
  EXPECT_NEAR(only5->distance, 5.5f, 1e-4f);
  auto sweep5 = world.sphereCast({-5, 0, 0}, 0.2f, {1, 0, 0}, 20, 1u << 5);
  ASSERT_TRUE(sweep5);
  EXPECT_EQ(sweep5->collider, rightId);
}

}  // namespace
}  // namespace sf

namespace sf {
namespace {

TEST(PhysicsQueries, AnOverlapFindsTheCollidersWhoseBoundsTouchTheSphere) {
  // Along the +x axis: static boxes of edge 1 at x = 2, 5 (layer 3) and 9, a trigger at x = 3
  // and a sphere on a dynamic body at x = -4.
  PhysicsWorld world;
  ColliderDef near = ColliderDef::box({1, 1, 1});
  near.position = {2, 0, 0};
  ColliderDef mid = near;
  mid.position = {5, 0, 0};
  mid.layer = 3;
  ColliderDef far = near;
  far.position = {9, 0, 0};
  ColliderDef trigger = near;
  trigger.position = {3, 0, 0};
  trigger.trigger = true;
  BodyDef bodyDef;
  bodyDef.position = {-4, 0, 0};
  bodyDef.useGravity = false;
  ColliderDef onBody = ColliderDef::sphere(0.5f);
  onBody.body = world.createBody(bodyDef);
  const ColliderId n = world.createCollider(near), m = world.createCollider(mid),
                   f = world.createCollider(far), t = world.createCollider(trigger),
                   b = world.createCollider(onBody);

  struct Case {
    const char* name;
    float radius;
    uint32_t mask;
    bool triggers;
    std::vector<ColliderId> expected;
  };
  // Nearest points to the origin: 1.5 for the near box, 2.5 for the trigger, 3.5 for the body's
  // sphere, 4.5 for the middle box and 8.5 for the far one. Radii 1.5 and 3.5 only just touch, and
  // a touch counts.
  const Case cases[] = {
      {"radius 1: nothing reaches", 1.0f, kAllLayers, false, {}},
      {"radius 1.5: the near box's face", 1.5f, kAllLayers, false, {n}},
      {"radius 3.5: the body and the near box, the trigger left out",
       3.5f,
       kAllLayers,
       false,
       {n, b}},
      {"with triggers", 3.5f, kAllLayers, true, {n, t, b}},
      {"radius 5: the middle box too", 5.0f, kAllLayers, false, {n, m, b}},
      {"radius 5 without layer 3", 5.0f, kAllLayers & ~(1u << 3), false, {n, b}},
  };
  std::vector<ColliderId> found;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same vector goes into each call uncleared, so the comparison also shows that old results
    // are replaced.
    world.overlapSphere({0, 0, 0}, c.radius, c.mask, found, c.triggers);
    // Both lists are sorted because the order of the results is not part of what is tested.
    std::sort(found.begin(), found.end());
    std::vector<ColliderId> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
  world.setColliderEnabled(n, false);
  // The triggers argument is left at its default. The near box is now disabled, and the far one
  // starts at 8.5, beyond the radius.
  world.overlapSphere({0, 0, 0}, 5.0f, kAllLayers, found);
  EXPECT_EQ(std::count(found.begin(), found.end(), n), 0);
  EXPECT_EQ(std::count(found.begin(), found.end(), f), 0);
}

}  // namespace
}  // namespace sf
