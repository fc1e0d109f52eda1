// Movement of a navigation agent along the mesh, and without one.

#include <gtest/gtest.h>

#include "platform/nav/NavAgentMotion.h"
#include "platform/nav/NavFixture.h"

namespace sf {
namespace {

// These tests step a navigation agent by hand at 60 frames a second, feeding the position from
// each step back into the next. The agent is given a destination and holds the route, while the
// caller holds the position. Most runs go over a mesh with a wall in the middle, and the last one
// has no mesh and expects straight lines.
constexpr float kFrame = 1.0f / 60.0f;

struct Walk {
  Vec3 position;
  int frames = 0;
  bool enteredWall = false;
};

/// Advances until the agent stops moving (or a frame limit).
Walk walk(NavAgentMotion& agent, Vec3 position, int maxFrames = 1200) {
  // `frames` counts just the steps that moved, because the loop breaks before the increment, and
  // `position` stays at the last place moved to.
  Walk w;
  for (; w.frames < maxFrames; ++w.frames) {
    NavAgentMotion::Step s = agent.advance(position, kFrame);
    w.enteredWall |= test::insideWall(s.position);
    if (!s.moved) break;
    // No step may be longer than the speed allows: at 3.5 m/s that is about 0.058 m a frame.
    EXPECT_LE(glm::length(s.position - position), agent.speed * kFrame + 1e-4f);
    position = s.position;
  }
  w.position = position;
  return w;
}

class NavAgentTest : public ::testing::Test {
 protected:
  // A failed fatal assertion here makes gtest skip the test body, so no test runs on an unbuilt
  // mesh.
  void SetUp() override { ASSERT_TRUE(mesh.build(test::groundWithWall())); }
  NavMesh mesh;
};

TEST_F(NavAgentTest, ReachesAPointBehindAWallWithoutEnteringIt) {
  NavAgentMotion agent(&mesh);
  agent.setDestination({5, 0, 0});
  Walk w = walk(agent, {-5, 0, 0});
  EXPECT_FALSE(w.enteredWall);
  EXPECT_NEAR(w.position.x, 5, 0.01f);
  EXPECT_NEAR(w.position.z, 0, 0.01f);
  EXPECT_TRUE(agent.arrived());
  // The detour round the wall's end is longer than the straight 10 m.
  EXPECT_GT(w.frames * kFrame * agent.speed, 12.0f);
}

TEST_F(NavAgentTest, StopsAtItsStoppingDistance) {
  for (float stopping : {0.0f, 2.0f}) {
    SCOPED_TRACE(stopping);
    NavAgentMotion agent(&mesh);
    agent.stoppingDistance = stopping;
    agent.setDestination({5, 0, -6});
    Walk w = walk(agent, {-5, 0, -6});
    EXPECT_NEAR(w.position.x, 5 - stopping, 0.01f);
    EXPECT_NEAR(agent.remainingDistance(), stopping, 0.01f);
    EXPECT_TRUE(agent.arrived());
    // One more step after arrival has to report the old heading, not a zero direction.
    EXPECT_NEAR(agent.advance(w.position, kFrame).direction.x, 1.0f, 1e-4f) << "keeps its facing";
  }
}

TEST_F(NavAgentTest, StandsStillWhileDisabledAndKeepsItsDestination) {
  NavAgentMotion agent(&mesh);
  agent.enabled = false;
  agent.setDestination({5, 0, -6});
  const Vec3 start{-5, 0, -6};
  for (int i = 0; i < 30; ++i) {
    NavAgentMotion::Step s = agent.advance(start, kFrame);
    EXPECT_FALSE(s.moved);
    EXPECT_EQ(s.position, start);
  }
  agent.enabled = true;
  EXPECT_NEAR(walk(agent, start).position.x, 5, 0.01f);
}

TEST_F(NavAgentTest, DestinationOffTheMeshGoesToItsNearestPoint) {
  for (Vec3 target : {Vec3{0.5f, 0, 1}, Vec3{14, 0, -5}}) {  // inside the wall; off the ground
    SCOPED_TRACE(target.x);
    NavAgentMotion agent(&mesh);
    agent.setDestination(target);
    Walk w = walk(agent, {-5, 0, -6});
    // The expected end comes from the mesh itself, so the test does not depend on how the mesh
    // rounds its edges.
    auto nearest = mesh.nearestPoint(target);
    ASSERT_TRUE(nearest);
    EXPECT_LT(glm::length(w.position - *nearest), 0.05f);
    EXPECT_FALSE(w.enteredWall);
  }
}

TEST_F(NavAgentTest, FollowsAMovingDestination) {
  NavAgentMotion agent(&mesh);
  agent.speed = 5;
  Vec3 position{-5, 0, 0};
  Vec3 target{5, 0, -6};
  for (int i = 0; i < 600; ++i) {
    // The target moves 0.025 m a frame and covers the 12 m from z = -6 to 6 in 480 frames, which
    // leaves 120 frames for the agent to close in on a resting target.
    target.z = std::min(target.z + 1.5f * kFrame, 6.0f);  // walks along behind the wall
    agent.setDestination(target);
    position = agent.advance(position, kFrame).position;
    EXPECT_FALSE(test::insideWall(position));
  }
  EXPECT_LT(glm::length(Vec3{position.x - target.x, 0, position.z - target.z}), 0.01f);
}

TEST(NavAgentMotion, MovesStraightWithoutAMesh) {
  NavAgentMotion agent;
  agent.setDestination({10, 0, 0});
  Vec3 p{0, 0, 0};
  NavAgentMotion::Step s;
  for (int i = 0; i < 60; ++i) p = (s = agent.advance(p, kFrame)).position;
  EXPECT_NEAR(p.x, 3.5f, 1e-3f);  // one second at the default speed, through where a wall would be
  EXPECT_NEAR(s.direction.x, 1.0f, 1e-5f);
  agent.setDestination({3.5f, 0, 5});
  // The 5 m take about 86 frames at 3.5 m/s; the remaining ones check that the agent stays on its
  // goal without overshooting.
  for (int i = 0; i < 120; ++i) p = agent.advance(p, kFrame).position;
  EXPECT_NEAR(p.z, 5.0f, 1e-3f);
  EXPECT_NEAR(p.x, 3.5f, 1e-3f);
}

}  // namespace
}  // namespace sf
