// Police and robbers: the catch within 0.1 of the player, its panel at once or 2 s later,
// and the guard's scripted opening.

#include <gtest/gtest.h>

#include "enemies/PoliceCaught.h"
#include "enemies/PoliceGuard.h"
#include "enemies/RobbersScript.h"
#include "platform/kit/KitFixture.h"
#include "platform/nav/NavAgent.h"

namespace sf::test {
namespace {

/// A player standing at the origin, a chaser at `chaserAt`, the cameras, controls and panel.
template <class Chaser>
struct ChaseLevel : KitFixture {
  // Filled in once the scene has started. It points into the running scene, so it is valid only
  // while that scene lives.
  Chaser* chaser = nullptr;
  explicit ChaseLevel(const Vec3& chaserAt, bool chaserShown = true) {
    auto* ctrl = &controller("chaser", {animState("Walk"), animState("Closing")});
    // The values are captured by copy, so the builder does not depend on the constructor's
    // parameters still existing when it runs.
    addScene("s", [=, this](Scene& s) {
      SceneObject& player = placed(s, "Player", {0, 0, 0});
      for (const char* name : {"Cam1", "UI"}) placed(s, name, {0, 0, 0});
      for (const char* name : {"Cam2", "YouLose"}) placed(s, name, {0, 0, 0}).setActive(false);
      SceneObject& o = placed(s, "Chaser", chaserAt);
      o.addComponent<Animator>().controller = ctrl;
      o.addComponent<NavAgent>().setSpeed(1.0f);
      auto& c = o.addComponent<Chaser>();
      c.player = &player;
      // The two chasers name their panel field differently. The condition depends on the template
      // parameter, so the branch for the other class is discarded and need not compile.
      if constexpr (std::is_same_v<Chaser, PoliceCaught>)
        c.youlose = s.findPath("YouLose");
      else
        c.YoulosePanel = s.findPath("YouLose");
      c.UI = s.findPath("UI");
      c.cam1 = s.findPath("Cam1");
      c.cam2 = s.findPath("Cam2");
      o.setActive(chaserShown);
    });
    start("s");
    // The search for active components misses a chaser built with chaserShown false, so the
    // pointer then comes from the object's path instead.
    chaser = scene().template findActiveComponent<Chaser>();
    if (!chaser) chaser = scene().findPath("Chaser")->template getComponent<Chaser>();
  }
  bool shown(std::string_view path) { return at(path).activeInHierarchy(); }
  // The panel is left out of this check on purpose: one chaser shows it in the frame of the catch,
  // the other 2 s later.
  bool caught() { return !shown("Cam1") && shown("Cam2") && !shown("UI"); }
};

TEST(Chasers, CatchWithinATenthOfAUnitAndShowThePanelAtOnceOrTwoSecondsLater) {
  struct Case {
    float distance;
    bool caughtAtOnce;
  };
  // The limit itself counts as a catch. Floats near 0.1 lie about 7.5e-9 apart, so 0.1000001f is a
  // distinct value just beyond it. One frame of walking covers about 0.02 units, so the third case
  // holds for the first frame only.
  for (Case c : {Case{0.1f, true}, Case{0.0f, true}, Case{0.1000001f, false}}) {
    ChaseLevel<PoliceCaught> police({c.distance, 0, 0});
    police.frames(1);
    EXPECT_EQ(police.caught(), c.caughtAtOnce) << c.distance;
    EXPECT_EQ(police.shown("YouLose"), c.caughtAtOnce) << "police, same frame, " << c.distance;
    EXPECT_EQ(police.logged("Youlose"), c.caughtAtOnce ? 1 : 0);

    ChaseLevel<RobbersScript> robbers({c.distance, 0, 0});
    robbers.frames(1);
    EXPECT_EQ(robbers.caught(), c.caughtAtOnce) << c.distance;
    EXPECT_FALSE(robbers.shown("YouLose"));
    if (!c.caughtAtOnce) continue;
    EXPECT_FALSE(robbers.chaser->template getComponent<NavAgent>()->enabled());
    EXPECT_EQ(robbers.chaser->template getComponent<Animator>()->currentStateName(0), "Closing");
    // The catch happened in the first frame. A frame is 0.02 s, so 99 more make 1.98 s and the
    // next one completes the 2 s wait.
    robbers.frames(99);  // 1.98 s
    EXPECT_FALSE(robbers.shown("YouLose"));
    robbers.frames(1);
    EXPECT_TRUE(robbers.shown("YouLose"));
    // One frame for the catch, 99 of waiting and one for the panel give 101 log lines.
    EXPECT_EQ(robbers.logged("Youlose"), 101);  // no latch: every frame of the catch again
  }
}

TEST(Chasers, ACatchWhileTheGameIsFrozenNeverShowsTheRobbersPanel) {
  ChaseLevel<RobbersScript> t({0.05f, 0, 0});
  // With the time scale at 0 frames still run, so the distance check works, but the 2 s wait never
  // advances. 300 frames would otherwise be 6 s.
  t.rt.setTimeScale(0);
  t.frames(300);
  EXPECT_TRUE(t.caught());
  EXPECT_FALSE(t.shown("YouLose"));
}

TEST(Chasers, WalkAfterThePlayerUntilTheyCatchHim) {
  ChaseLevel<PoliceCaught> t({0, 0, 3});
  t.frames(1);
  EXPECT_FALSE(t.caught());
  // Facing the player while walking to him.
  EXPECT_LT(glm::dot(t.at("Chaser").forward(), math::kForward), -0.99f);
  // At 1 unit per second, 2 s of walking from z = 3 leaves about 1 unit, still far outside the
  // catch distance.
  t.run(2);
  EXPECT_FALSE(t.caught());
  EXPECT_NEAR(t.at("Chaser").position().z, 1.0f, 0.1f);
  // About 0.9 units remain before the catch distance, so 1.5 s is enough with room to spare.
  t.run(1.5);
  EXPECT_TRUE(t.caught());
  EXPECT_TRUE(t.shown("YouLose"));
}

TEST(Chasers, HiddenRobbersCatchNoOne) {
  // The chaser stands exactly on the player, where a visible one would catch him in the first
  // frame.
  ChaseLevel<RobbersScript> t({0, 0, 0}, false);
  t.run(3);
  EXPECT_FALSE(t.caught());
  EXPECT_EQ(t.logged("Youlose"), 0);
}

// ---- the guard's opening --------------------------------------------------------------

struct GuardLevel : KitFixture {
  PoliceGuard* guard = nullptr;
  GuardLevel() {
    auto* guardCtrl = &controller("guard", {animState("Opening"), animState("Gunplay")});
    auto* mafiaCtrl = &controller("mafia", {animState("Idle"), animState("Running@Zombie Death")});
    addScene("s", [=, this](Scene& s) {
      placed(s, "Cam1", {0, 0, 0});
      for (const char* name : {"Cam2", "Cam3", "StartDilouge", "UI", "MafiaRun", "Destination"})
        placed(s, name, {0, 0, 0}).setActive(false);
      for (const char* name : {"Mafia1", "Mafia2"})
        placed(s, name, {0, 0, 5}).addComponent<Animator>().controller = mafiaCtrl;
      SceneObject& o = placed(s, "Guard", {0, 0, 0});
      o.addComponent<Animator>().controller = guardCtrl;
      auto& g = o.addComponent<PoliceGuard>();
      g.mafiaanim1 = s.findPath("Mafia1")->getComponent<Animator>();
      g.mafiaanim2 = s.findPath("Mafia2")->getComponent<Animator>();
      g.cam1 = s.findPath("Cam1");
      g.cam2 = s.findPath("Cam2");
      g.cam3 = s.findPath("Cam3");
      g.StartDilouge = s.findPath("StartDilouge");
      g.ui = s.findPath("UI");
      g.mafiarun = s.findPath("MafiaRun");
      g.destination = s.findPath("Destination");
    });
    start("s");
    // One frame lets the guard start before a test calls its operations.
    frames(1);
    guard = scene().findActiveComponent<PoliceGuard>();
  }
  bool shown(std::string_view path) { return at(path).activeInHierarchy(); }
  // The state that both ways into play must end in: the dialogue and second camera gone, the third
  // camera, controls, gangsters' run and destination shown.
  bool playing() {
    return !shown("StartDilouge") && !shown("Cam2") && shown("Cam3") && shown("UI") &&
           shown("MafiaRun") && shown("Destination");
  }
  std::string_view state(std::string_view path) {
    return at(path).getComponent<Animator>()->currentStateName(0);
  }
};

// Counted from EndAnimaion, the steps fall at 6 s, 7.5 s and 10.5 s, which is 300, 375 and 525
// frames. Each is checked one frame before it is due and again on that frame.
TEST(PoliceGuard, TheOpeningShootsThenTheGangstersFallThenTheDialogueThenPlay) {
  GuardLevel t;
  // Called by its name, so the operation must stay registered under exactly this spelling.
  t.rt.callOperation(*t.guard, "EndAnimaion", std::nullopt);
  EXPECT_FALSE(t.shown("Cam1"));
  EXPECT_TRUE(t.shown("Cam2"));
  EXPECT_EQ(t.state("Guard"), "Gunplay");
  t.frames(299);  // 5.98 s
  EXPECT_EQ(t.state("Mafia1"), "Idle");
  t.frames(1);
  EXPECT_EQ(t.state("Mafia1"), "Running@Zombie Death");
  EXPECT_EQ(t.state("Mafia2"), "Running@Zombie Death");
  t.frames(74);  // 7.48 s
  EXPECT_FALSE(t.shown("StartDilouge"));
  t.frames(1);
  EXPECT_TRUE(t.shown("StartDilouge"));
  t.frames(149);  // 10.48 s
  EXPECT_FALSE(t.playing());
  t.frames(1);
  EXPECT_TRUE(t.playing());
}

TEST(PoliceGuard, OkBeginsPlayAtOnceAndTheLateEndChangesNothing) {
  GuardLevel t;
  t.guard->EndAnimaion();
  // 8 s lies between the dialogue at 7.5 s and the scripted start of play at 10.5 s, so ok is what
  // begins play here.
  t.run(8);  // the dialogue shows
  ASSERT_TRUE(t.shown("StartDilouge"));
  t.rt.callOperation(*t.guard, "ok", std::nullopt);
  EXPECT_TRUE(t.playing());
  // This reaches 11 s, past the scripted end at 10.5 s, which must leave the state of play as it
  // is.
  t.run(3);  // playerOn's own end repeats the steps
  EXPECT_TRUE(t.playing());
  EXPECT_TRUE(t.errors().empty());
}

}  // namespace
}  // namespace sf::test
