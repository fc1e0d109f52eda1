// Navigation agents on scene objects, moved by the frame loop (60 frames a second).

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/CoreFixture.h"
#include "platform/core/TypeRegistry.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavModule.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsSceneFixture.h"

namespace sf::test {
namespace {

// Whole scenes are run through the frame loop here, with agents as components that move their own
// objects. A scene gets a navigation mesh when its builder sets `navigation`, and without one, or
// when the build fails, agents go straight to their destination. Each test builds a level from box
// colliders, starts it, looks the walker up by name and sets a destination. It then checks
// position, velocity and logged errors after a number of frames. Distances are measured in the
// ground plane, so small height differences do not count.
float horizontal(const Vec3& a, const Vec3& b) {
  return glm::length(Vec3{a.x - b.x, 0, a.z - b.z});
}

/// A 20 x 20 m ground (top at y = 0) and, optionally, a wall x in [-1, 1], z in [-3, 3].
void level(Scene& s, bool ground, bool wall) {
  if (ground) box(placed(s, "Ground", {0, -0.5f, 0}), {20, 1, 20});
  if (wall) box(placed(s, "Wall", {0, 1, 0}), {2, 2, 6});
}

// The object is named "Walker" because the tests find it again by that name once the scene has
// started.
NavAgent& agentAt(Scene& s, const Vec3& position) {
  return placed(s, "Walker", position).addComponent<NavAgent>();
}

TEST(NavAgents, WalksAroundAnObstacleFacingItsWay) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    s.navigation = NavigationRequest{};
    level(s, true, true);
    agentAt(s, {-5, 0, 0});
  });
  Scene& s = f.start("s");
  SceneObject& walker = *s.find("Walker");
  NavAgent& agent = *walker.getComponent<NavAgent>();
  agent.setDestination({5, 0, 0});
  float widest = 0;
  bool sawFullSpeed = false;
  // 400 frames are about 6.7 s, or 23 m at 3.5 m/s: enough for the detour and for coming to rest,
  // which the checks after the loop rely on.
  for (int i = 0; i < 400; ++i) {
    f.frames(1);
    // The forbidden zone below is the wall's half size, 1 by 3, plus 0.2. That is less than the
    // 0.3 agent radius, which leaves room for the mesh's cell rounding.
    const Vec3 p = walker.position();
    widest = std::max(widest, std::abs(p.z));
    // Never inside the wall, kept off it by the agent radius.
    ASSERT_FALSE(std::abs(p.x) < 1.2f && std::abs(p.z) < 3.2f)
        << "frame " << i << " at " << p.x << ", " << p.z;
    // A standing agent has zero velocity, which gives no direction to compare its facing with.
    if (glm::length(agent.velocity()) > 0.1f) {
      sawFullSpeed = sawFullSpeed || std::abs(glm::length(agent.velocity()) - 3.5f) < 0.01f;
      // Turned about the vertical only, toward where it is going (a frame that rounds a
      // corner moves partly along the previous leg).
      const Vec3 v = agent.velocity();
      EXPECT_NEAR(walker.up().y, 1.0f, 1e-4f);
      EXPECT_GT(glm::dot(walker.forward(), math::normalized(Vec3{v.x, 0, v.z})), 0.9f);
    }
  }
  EXPECT_GT(widest, 3.0f);  // it went round, not through
  EXPECT_TRUE(sawFullSpeed);
  EXPECT_LT(horizontal(walker.position(), {5, 0, 0}), 0.05f);
  EXPECT_NEAR(agent.remainingDistance(), 0.0f, 0.05f);
  // The comparison is exact: an agent that has arrived reports zero, not a small remainder.
  EXPECT_EQ(agent.velocity(), Vec3{0.0f});
  EXPECT_TRUE(f.errors().empty());
}

// Where an agent ends up; each walks a straight line on the way.
TEST(NavAgents, EndPoints) {
  struct Case {
    const char* name;
    // These three choose what the scene contains. Asking for navigation without ground leaves the
    // mesh nothing to be built from, which is the failing case.
    bool navigation, ground, wall;
    Vec3 start, destination;
    float stoppingDistance;
    Vec3 end;
    bool buildError;
  };
  // In the second case the ground ends at x = 10 and the mesh stops an agent radius short of it,
  // so the nearest point to x = 30 is about 9.7. The first case walks at z = 5, clear of the wall
  // that ends at z = 3, so its path is straight as well.
  const std::vector<Case> cases = {
      {"stops at its stopping distance",
       true,
       true,
       true,
       {-5, 0, 5},
       {5, 0, 5},
       2.0f,
       {3, 0, 5},
       false},
      {"destination off the mesh: its nearest point",
       true,
       true,
       false,
       {0, 0, 0},
       {30, 0, 0},
       0,
       {9.7f, 0, 0},
       false},
      {"no navigation: straight through the wall",
       false,
       true,
       true,
       {-5, 0, 0},
       {5, 0, 0},
       0,
       {5, 0, 0},
       false},
      {"failed build: straight, and logged",
       true,
       false,
       false,
       {-5, 0, 0},
       {5, 0, 0},
       0,
       {5, 0, 0},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps the error log to that case's own messages.
    CoreFixture f;
    f.addScene("s", [&c](Scene& s) {
      if (c.navigation) s.navigation = NavigationRequest{};
      level(s, c.ground, c.wall);
      agentAt(s, c.start).setStoppingDistance(c.stoppingDistance);
    });
    Scene& s = f.start("s");
    SceneObject& walker = *s.find("Walker");
    walker.getComponent<NavAgent>()->setDestination(c.destination);
    // The largest sideways drift over the whole walk is kept, since the end point alone would not
    // show a detour.
    float offLine = 0;
    for (int i = 0; i < 600; ++i) {
      f.frames(1);
      offLine = std::max(offLine, std::abs(walker.position().z - c.start.z));
    }
    EXPECT_LT(horizontal(walker.position(), c.end), 0.15f)
        << walker.position().x << ", " << walker.position().z;
    EXPECT_LT(offLine, 0.05f);
    // This has to be a fatal check, because the first error is indexed right after it.
    ASSERT_EQ(f.errors().size(), c.buildError ? 1u : 0u);
    if (c.buildError) {
      EXPECT_NE(f.errors()[0].find("navigation mesh"), std::string::npos) << f.errors()[0];
    }
  }
}

TEST(NavAgents, DisabledAgentStandsStillAndKeepsItsDestination) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    s.navigation = NavigationRequest{};
    level(s, true, false);
    agentAt(s, {-5, 0, 0});
  });
  Scene& s = f.start("s");
  SceneObject& walker = *s.find("Walker");
  NavAgent& agent = *walker.getComponent<NavAgent>();
  agent.setDestination({5, 0, 0});
  // Half a second covers about 1.75 m, so the agent is stopped in mid-walk and not at its goal.
  f.frames(30);
  agent.setEnabled(false);
  const Vec3 held = walker.position();
  f.frames(60);
  EXPECT_EQ(walker.position(), held);
  EXPECT_EQ(agent.velocity(), Vec3{0.0f});
  EXPECT_EQ(agent.destination(), (Vec3{5, 0, 0}));
  agent.setEnabled(true);
  // About 8.25 m are left and 240 frames allow 14 m, so the agent arrives if it kept its
  // destination.
  f.frames(240);
  EXPECT_LT(horizontal(walker.position(), {5, 0, 0}), 0.05f);
}

// The agent moves its transform; a kinematic body on it follows and sets off triggers.
TEST(NavAgents, KinematicBodyOnAnAgentFollowsIt) {
  PhysicsScene f;
  // The fixture fixes the rate at 50; this puts it back to 60 before the scene starts.
  f.rt.fixFrameRate(60);
  f.addScene("s", [](Scene& s) {
    s.navigation = NavigationRequest{};
    level(s, true, false);
    // The zone spans x from 3.5 to 4.5, and the walk from -5 to 8 passes right through it, so one
    // enter and one exit are expected.
    SceneObject& zone = placed(s, "Zone", {4, 1, 0});
    box(zone, {1, 2, 1}, true);
    zone.addComponent<ContactLog>();
    NavAgent& agent = agentAt(s, {-5, 0, 0});
    body(agent.sceneObject(), true);
    // The capsule's centre is raised 1 m because the agent's origin is at ground level; this puts
    // it level with the middle of the zone.
    agent.sceneObject().addComponent<CapsuleCollider>().setCenter({0, 1, 0});
  });
  Scene& s = f.start("s");
  s.find("Walker")->getComponent<NavAgent>()->setDestination({8, 0, 0});
  f.frames(300);
  EXPECT_EQ(f.heard("Zone enter"), (std::vector<std::string>{"Zone enter Walker"}));
  EXPECT_EQ(f.heard("Zone exit"), (std::vector<std::string>{"Zone exit Walker"}));
  EXPECT_LT(horizontal(s.find("Walker")->position(), {8, 0, 0}), 0.05f);
}

TEST(NavAgents, RegisteredWithTheSceneFormatsFieldsAndDefaults) {
  TypeRegistry registry;
  registerNavTypes(registry);
  const TypeInfo* type = registry.find("NavAgent");
  ASSERT_NE(type, nullptr);
  auto agent = type->create();
  // Defaults are read through the registered fields of a newly created component, so a wrong field
  // name or a wrong default would both show.
  EXPECT_EQ(*type->findField("speed")->get(*agent).as<double>(), 3.5);
  EXPECT_EQ(*type->findField("stoppingDistance")->get(*agent).as<double>(), 0.0);
  EXPECT_EQ(*type->findField("enabled")->get(*agent).as<bool>(), true);
}

}  // namespace
}  // namespace sf::test
