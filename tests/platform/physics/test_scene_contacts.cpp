// Trigger and collision callbacks delivered to components through the frame loop.

#include <gtest/gtest.h>

#include "PhysicsSceneFixture.h"

namespace sf::test {
namespace {

std::vector<std::string> repeat(const std::string& line, int n) {
  return std::vector<std::string>(n, line);
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

/// A static trigger volume "Zone" (2 m cube at the origin) and a kinematic unit sphere
/// "Ball" at x = `ballX`.
void zoneAndBall(Scene& s, float ballX = -3.1f) {
  SceneObject& zone = placed(s, "Zone", {0, 0, 0});
  box(zone, {2, 2, 2}, true);
  zone.addComponent<ContactLog>();
  SceneObject& ball = placed(s, "Ball", {ballX, 0, 0});
  body(ball, true);
  sphere(ball, 0.5f);
  ball.addComponent<ContactLog>();
}

TEST(PhysicsSceneTriggers, EnterStayExitReachBothSidesStepByStep) {
  PhysicsScene f;
  Scene& s = f.startWith([](Scene& s) { zoneAndBall(s); });
  SceneObject& ball = *s.find("Ball");
  f.frames(1);  // frame 0 runs no physics step
  // The ball moves 0.25 m per step: it overlaps the zone from step 7 (x = -1.35) to step
  // 18 (x = 1.4), as in the world's own test.
  for (int i = 1; i <= 24; ++i) {
    ball.setPosition({-3.1f + 0.25f * static_cast<float>(i), 0, 0});
    f.frames(1);
  }
  EXPECT_EQ(f.heard("Zone"),
            concat({{"Zone enter Ball"}, repeat("Zone stay Ball", 11), {"Zone exit Ball"}}));
  EXPECT_EQ(f.heard("Ball"),
            concat({{"Ball enter Zone"}, repeat("Ball stay Zone", 11), {"Ball exit Zone"}}));
}

// Taking one side out while the pair overlaps ends it: the other side hears one exit and
// the removed side hears nothing more.
TEST(PhysicsSceneTriggers, RemovingASideWhileOverlappingGivesTheOtherAnExit) {
  struct Case {
    const char* name;
    const char* removed;  // which object is taken out
    std::function<void(Scene&, SceneObject&)> remove;
  };
  const std::vector<Case> cases = {
      {"hide ball", "Ball", [](Scene&, SceneObject& o) { o.setActive(false); }},
      {"destroy ball", "Ball", [](Scene& s, SceneObject& o) { s.destroy(o); }},
      {"disable ball's collider", "Ball",
       [](Scene&, SceneObject& o) { o.getComponent<Collider>()->setEnabled(false); }},
      {"hide zone", "Zone", [](Scene&, SceneObject& o) { o.setActive(false); }},
      {"destroy zone", "Zone", [](Scene& s, SceneObject& o) { s.destroy(o); }},
      {"destroy zone's collider", "Zone",
       [](Scene& s, SceneObject& o) { s.destroy(*o.getComponent<Collider>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene f;
    Scene& s = f.startWith([](Scene& s) { zoneAndBall(s, 0); });
    f.frames(3);  // enter, stay
    const std::string kept = std::string(c.removed) == "Ball" ? "Zone" : "Ball";
    const std::string gone = c.removed;
    c.remove(s, *s.findPath(gone));
    f.journal().clear();
    f.frames(3);
    EXPECT_EQ(f.heard(kept), (std::vector<std::string>{kept + " exit " + gone}));
    EXPECT_EQ(f.heard(gone), std::vector<std::string>{});
  }
}

// A destroyed collider's pairs end before it is gone, even when no physics step runs
// between the destruction and the end of the frame.
TEST(PhysicsSceneTriggers, ExitOfADestroyedColliderArrivesWithoutAStep) {
  PhysicsScene f;
  Scene& s = f.startWith([](Scene& s) { zoneAndBall(s, 0); });
  f.frames(2);
  f.journal().clear();
  f.rt.setTimeScale(0.0);  // no more physics steps
  s.destroy(*s.find("Ball"));
  f.frames(1);
  EXPECT_EQ(f.journal(), (std::vector<std::string>{"Zone exit Ball"}));
  EXPECT_EQ(s.find("Ball"), nullptr);
}

/// Counts trigger entries of colliders tagged "Kicking".
class KickTarget : public Behaviour {
  SF_COMPONENT(KickTarget, Behaviour)
 public:
  int kicks = 0;
  void onTriggerEnter(Collider& other) override {
    if (other.sceneObject().compareTag("Kicking")) ++kicks;
  }
};
SF_DEFINE_COMPONENT(KickTarget)

TEST(PhysicsSceneTriggers, ChildColliderReachesItsBodysObjectAndShowsItsTag) {
  PhysicsScene f;
  Scene& s = f.startWith([](Scene& s) {
    SceneObject& player = placed(s, "Player", {-2, 0, 0});
    body(player, true);
    player.addComponent<ContactLog>();
    SceneObject& foot = placed(s, "Foot", {0.8f, 0, 0}, &player);
    foot.setTag("Kicking");
    sphere(foot, 0.2f);
    foot.addComponent<ContactLog>();
    SceneObject& enemy = placed(s, "Enemy", {0, 0, 0});
    s.createObject("Mesh", &enemy);  // an unrelated child, hears nothing
    enemy.addComponent<CapsuleCollider>().setTrigger(true);
    enemy.addComponent<KickTarget>();
    enemy.addComponent<ContactLog>();
  });
  f.frames(2);
  EXPECT_TRUE(f.journal().empty());
  // The foot (at player + 0.8) reaches the enemy's capsule (radius 0.5) when the player
  // stands at x = -1.
  s.find("Player")->setPosition({-1, 0, 0});
  f.frames(1);
  EXPECT_EQ(s.find("Enemy")->getComponent<KickTarget>()->kicks, 1);
  std::vector<std::string> entered;
  for (const auto& line : f.journal())
    if (line.find(" enter ") != std::string::npos) entered.push_back(line);
  EXPECT_EQ(entered, (std::vector<std::string>{"Enemy enter Foot", "Foot enter Enemy",
                                               "Player enter Enemy"}));
  EXPECT_EQ(s.find("Foot")->getComponent<Collider>()->attachedBody(),
            s.find("Player")->getComponent<PhysicsBody>());
}

/// Throws a missing reference in its trigger handler.
class BrokenHandler : public Behaviour {
  SF_COMPONENT(BrokenHandler, Behaviour)
 public:
  Ref<SceneObject> door;
  static void describe(TypeBuilder<BrokenHandler>& t) { t.field("door", &BrokenHandler::door); }
  void onTriggerEnter(Collider&) override { door->setActive(false); }
};
SF_DEFINE_COMPONENT(BrokenHandler)

TEST(PhysicsSceneTriggers, MissingReferenceInAHandlerIsLoggedAndOthersStillRun) {
  PhysicsScene f;
  f.startWith([](Scene& s) {
    zoneAndBall(s, 0);
    SceneObject& zone = *s.findPath("Zone");
    // A second log after the broken handler still hears the entry.
    zone.addComponent<BrokenHandler>();
    zone.addComponent<ContactLog>();
  });
  f.frames(2);
  const auto errors = f.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("door"), std::string::npos) << errors[0];
  EXPECT_EQ(f.heard("Zone enter"),
            (std::vector<std::string>{"Zone enter Ball", "Zone enter Ball"}));
  EXPECT_EQ(f.heard("Ball enter"), (std::vector<std::string>{"Ball enter Zone"}));
}

TEST(PhysicsSceneTriggers, DisabledComponentsHearNothing) {
  PhysicsScene f;
  f.startWith([](Scene& s) {
    zoneAndBall(s, 0);
    s.findPath("Ball")->getComponent<ContactLog>()->setEnabled(false);
  });
  f.frames(2);
  EXPECT_EQ(f.heard("Ball"), std::vector<std::string>{});
  EXPECT_EQ(f.heard("Zone"), (std::vector<std::string>{"Zone enter Ball"}));
}

TEST(PhysicsSceneCollisions, ImpactVelocityAndContactPointOnBothSides) {
  PhysicsScene f;
  Scene& s = f.startWith([](Scene& s) {
    SceneObject& ground = placed(s, "Ground", {0, -0.5f, 0});
    box(ground, {10, 1, 10});
    ground.addComponent<ContactLog>();
    SceneObject& ball = placed(s, "Ball", {1, 0.6f, 2});
    body(ball).setVelocity({0, -4, 0});
    ball.getComponent<PhysicsBody>()->setUseGravity(false);
    sphere(ball, 0.5f);
    ball.addComponent<ContactLog>();
  });
  f.frames(4);
  ASSERT_EQ(f.heard("Ball hit"), (std::vector<std::string>{"Ball hit Ground"}));
  ASSERT_EQ(f.heard("Ground hit"), (std::vector<std::string>{"Ground hit Ball"}));
  const Collision& seenByBall = s.find("Ball")->getComponent<ContactLog>()->lastCollision;
  const Collision& seenByGround = s.find("Ground")->getComponent<ContactLog>()->lastCollision;
  // The ground comes up at the ball at 4 m/s as the ball sees it, and the other way round.
  EXPECT_NEAR(seenByBall.relativeVelocity.y, 4.0f, 0.05f);
  EXPECT_NEAR(seenByGround.relativeVelocity.y, -4.0f, 0.05f);
  EXPECT_NEAR(glm::length(Vec3{seenByBall.relativeVelocity.x, 0, seenByBall.relativeVelocity.z}),
              0.0f, 1e-3f);
  ASSERT_GE(seenByBall.contactCount, 1u);
  EXPECT_NEAR(seenByBall.contact().point.x, 1.0f, 0.02f);
  EXPECT_NEAR(seenByBall.contact().point.y, 0.0f, 0.03f);
  EXPECT_NEAR(seenByBall.contact().point.z, 2.0f, 0.02f);
  EXPECT_NEAR(seenByBall.contact().normal.y, 1.0f, 1e-3f);     // from the ground toward the ball
  EXPECT_NEAR(seenByGround.contact().normal.y, -1.0f, 1e-3f);  // from the ball toward the ground
  EXPECT_EQ(seenByBall.body, nullptr);
  EXPECT_EQ(seenByGround.body, s.find("Ball")->getComponent<PhysicsBody>());
  // The body was stopped by the ground and its pose written to its object.
  EXPECT_NEAR(s.find("Ball")->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(s.find("Ball")->getComponent<PhysicsBody>()->velocity().y, 0.0f, 0.5f);

  // Lifting the ball off the ground from outside ends the contact.
  s.find("Ball")->setPosition({1, 3, 2});
  f.frames(2);
  EXPECT_EQ(f.heard("Ball part"), (std::vector<std::string>{"Ball part Ground"}));
  EXPECT_EQ(f.heard("Ground part"), (std::vector<std::string>{"Ground part Ball"}));
}

}  // namespace
}  // namespace sf::test
