// The player controller's mission logic: objectives by scene, the loss, punches and kicks
// with their lock-out, trigger contacts and the bag mission of "level4".

#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "platform/core/SequenceScheduler.h"
#include "flow/level_catalogue.h"

namespace sf::test {
namespace {

// ---- start and wake -----------------------------------------------------------------

TEST(vThirdPersonController, StartRecordsTheLevelResetsTheTimeScaleAndTakesTheSlots) {
  PlayerLevel t;
  t.addLevel("level2");
  t.addLevel("level5");
  t.rt.setTimeScale(0);  // as a loss in the previous level leaves it
  vThirdPersonController& first = t.begin("level2");
  EXPECT_EQ(t.prefs().getString("savelevel"), "level2");
  EXPECT_EQ(t.rt.timeScale(), 1.0);
  EXPECT_EQ(t.rt.targetFrameRate(), 120);
  EXPECT_EQ(vThirdPersonController::_instance.get(), &first);
  EXPECT_EQ(first.sceneObject().name(), "Player Instance");
  EXPECT_EQ(first.aud.get(), first.getComponent<AudioSource>());
  EXPECT_EQ(first.anim.get(), first.getComponent<Animator>());

  // The next scene's player takes `_instance` over once the previous one is gone.
  t.rt.loadScene("level5");
  t.frames(2);
  EXPECT_EQ(t.prefs().getString("savelevel"), "level5");
  EXPECT_EQ(vThirdPersonController::_instance.get(),
            t.scene().findActiveComponent<vThirdPersonController>());
}

TEST(vThirdPersonController, ASecondPlayerInTheSceneRemovesItself) {
  PlayerLevel t;
  t.addLevel("level3", 0, 0, [](Scene& s, vThirdPersonController&) {
    SceneObject& other = placed(s, "Player2", {2, 0, 0});
    other.addComponent<vThirdPersonController>();
  });
  vThirdPersonController& first = t.begin("level3");
  t.frames(1);
  EXPECT_EQ(t.scene().findPath("Player2"), nullptr);
  EXPECT_EQ(t.scene().findPath("Player2 Instance"), nullptr);
  EXPECT_EQ(vThirdPersonController::_instance.get(), &first);
  EXPECT_EQ(CharacterAnimatorLayer::instance.get(), &first);
}

// ---- objectives -----------------------------------------------------------------------

TEST(vThirdPersonController, KillAllLevelsAreWonOnceNoDestroyTargetIsLeft) {
  struct Case {
    const char* scene;
    int destroy2;
    double panelAfter;  // seconds after the last "Destroy" target goes; < 0: never
  };
  const Case cases[] = {
      {"level2", 1, 3.0},  // "Destroy2" left: the 3 s of Youwon
      {"level5", 1, 3.0},        {"level6", 1, 3.0},
      {"level4", 1, 3.0},        {"level4", 0, 0.02},  // no "Destroy2" either: the next frame
      {"level3", 0, -1},                               // no objective here
      {"ShootingMode 2", 0, -1},
  };
  for (const Case& c : cases) {
    PlayerLevel t;
    t.addLevel(c.scene, 1, c.destroy2);
    t.begin(c.scene);
    t.run(1);
    t.at("Target0").setActive(false);
    t.frames(1);  // the win begins in this frame
    if (c.panelAfter < 0) {
      t.run(5);
      EXPECT_FALSE(t.shown("Canvas/YouWon")) << c.scene;
      continue;
    }
    t.run(c.panelAfter - 0.03);
    EXPECT_FALSE(t.shown("Canvas/YouWon")) << c.scene << " " << c.destroy2;
    t.frames(2);
    EXPECT_TRUE(t.shown("Canvas/YouWon")) << c.scene << " " << c.destroy2;
  }
}

TEST(vThirdPersonController, WithoutAnyTargetTheWonPanelShowsInTheSecondFrameAndLogsEveryFrame) {
  PlayerLevel t;
  t.addLevel("level2", 0, 0);
  t.start("level2");
  t.frames(1);  // frame 0: Youwon starts, `won` cleared
  EXPECT_FALSE(t.shown("Canvas/YouWon"));
  EXPECT_EQ(t.logged("Youwon"), 0);
  t.frames(1);
  EXPECT_TRUE(t.shown("Canvas/YouWon"));
  t.frames(3);
  EXPECT_EQ(t.logged("Youwon"), 4);
}

TEST(vThirdPersonController, ThePresidentLevelWaitsForTheRescue) {
  PlayerLevel t;
  t.addLevel("killthepresident", 0, 0);
  vThirdPersonController& p = t.begin("killthepresident");
  t.run(5);
  EXPECT_FALSE(t.shown("Canvas/YouWon"));
  EXPECT_EQ(t.logged("presidentOn"), 0);
  EXPECT_GE(t.logged("killthepresident"), 250);
  p.presidentbool = false;  // the rescue clears it
  t.run(3);
  EXPECT_FALSE(t.shown("Canvas/YouWon"));
  t.frames(1);
  EXPECT_TRUE(t.shown("Canvas/YouWon"));
  EXPECT_GE(t.logged("presidentOn"), 150);  // a new Youwon every frame
}

// ---- the loss -----------------------------------------------------------------------

TEST(vThirdPersonController, APunchContactAtFiveHealthLosesTheLevel) {
  PlayerLevel t;
  t.addLevel("level3", 0, 0, [](Scene& s, vThirdPersonController&) { fist(s); });
  t.addLevel("level5", 1, 1);
  vThirdPersonController& p = t.begin("level3");
  t.frames(1);
  p.currentHealth = 5;
  t.at("Fist").setPosition({0, 1, 0});  // into the player's capsule
  t.frames(2);
  EXPECT_FLOAT_EQ(p.currentHealth, 0);
  EXPECT_EQ(t.playerState(), "Death");  // the kit's death, after "Rib Hit" began
  EXPECT_EQ(p.getComponent<AudioSource>()->playCount(), 1);
  EXPECT_TRUE(t.shown("Canvas/YouLose"));
  EXPECT_EQ(t.logged("Youlose"), 0);
  t.run(2.8);
  EXPECT_GE(t.logged("Youlose"), 1);
  EXPECT_EQ(t.rt.timeScale(), 0.0);
  // Frozen: no further sequence ends, whatever time passes.
  int youlose = t.logged("Youlose");
  t.run(5);
  EXPECT_EQ(t.logged("Youlose"), youlose);

  // The next scene's player start sets the time scale back.
  t.rt.loadScene("level5");
  t.frames(2);
  EXPECT_EQ(t.rt.timeScale(), 1.0);
}

TEST(vThirdPersonController, OnTheLosePanelTheSequencesStayFewAndEveryStartStillCounts) {
  PlayerLevel t;
  t.addLevel("level3", 0, 0);
  vThirdPersonController& p = t.begin("level3");
  t.frames(1);
  p.currentHealth = 0;
  t.run(3);
  ASSERT_EQ(t.rt.timeScale(), 0.0);
  // A new Gemeover every frame, none of which ever ends: memory must not grow with them.
  SequenceScheduler& sequences = t.rt.scene()->sequences();
  const int held = sequences.count(&p);
  const int youlose = t.logged("Youlose");
  constexpr int kFrozenFrames = 20000;
  t.frames(kFrozenFrames);
  EXPECT_EQ(sequences.count(&p), held);
  EXPECT_EQ(t.logged("Youlose"), youlose);

  // Were scaled time to move on in the scene (each earlier Gemeover freezes it again after
  // a frame), each of those starts would end with its own "Youlose", all in one frame.
  int most = 0;
  for (int frame = 0; frame < 200; ++frame) {
    t.rt.setTimeScale(1.0);
    const int before = t.logged("Youlose");
    t.frames(1);
    most = std::max(most, t.logged("Youlose") - before);
  }
  EXPECT_GE(most, kFrozenFrames + 1);
}

TEST(vThirdPersonController, EveryPunchContactCostsFiveHealthUnclamped) {
  PlayerLevel t;
  t.addLevel("level3", 0, 0, [](Scene& s, vThirdPersonController&) { fist(s); });
  vThirdPersonController& p = t.begin("level3");
  t.frames(1);
  p.currentHealth = 7;
  SceneObject& f = t.at("Fist");
  for (int i = 0; i < 3; ++i) {
    f.setPosition({0, 1, 0});
    t.frames(2);
    f.setPosition({5, 1, 0});
    t.frames(2);
  }
  EXPECT_FLOAT_EQ(p.currentHealth, -8);
  EXPECT_EQ(p.getComponent<AudioSource>()->playCount(), 3);
}

TEST(vThirdPersonController, TheDestinationShowsTheRobberDialogueInAnyScene) {
  for (const char* scene : {"level4", "level3"}) {
    PlayerLevel t;
    t.addLevel(scene, 1, 1, [](Scene& s, vThirdPersonController&) {
      triggerBox(s, "Goal", {0, 1, -3}, {2, 2, 1}, "Destination");
    });
    t.begin(scene);
    EXPECT_TRUE(t.shown("Robbers"));
    t.at("Player Instance").setPosition({0, 0, -3});
    t.frames(2);
    EXPECT_TRUE(t.shown("Canvas/RobberDialogue")) << scene;
    EXPECT_FALSE(t.shown("Robbers")) << scene;
  }
}

// ---- punches and kicks ----------------------------------------------------------------

TEST(vThirdPersonController, PunchAndKickLockOutAndReArmBySceneName) {
  struct Case {
    const char* scene;
    std::vector<int> hidden;  // sensors the punch hides
    bool rearms;
  };
  const Case cases[] = {
      {"level4", {1, 2, 3}, true}, {"level6", {1, 2, 3, 4, 5}, true}, {"ShootingMode 2", {1}, true},
      {"level2", {}, false},       {"killthepresident", {}, false},   {"level3", {}, false},
  };
  for (const Case& c : cases) {
    PlayerLevel t;
    t.addLevel(c.scene, 1, 1);
    vThirdPersonController& p = t.begin(c.scene);
    auto sensor = [&](int i) { return t.shown("Sphersensor" + std::to_string(i)); };
    t.rt.callOperation(p, "Attack", std::nullopt);
    EXPECT_EQ(t.playerState(), "Quad Punch") << c.scene;
    EXPECT_FALSE(vThirdPersonController::attackcount);
    for (int i = 1; i <= 5; ++i)
      EXPECT_EQ(sensor(i), std::find(c.hidden.begin(), c.hidden.end(), i) == c.hidden.end())
          << c.scene << " " << i;

    // Pressed again within the 0.75 s: nothing.
    t.run(0.5);
    EXPECT_EQ(t.playerState(), "Idle");
    t.rt.callOperation(p, "Attack", std::nullopt);
    EXPECT_EQ(t.playerState(), "Idle") << c.scene;

    t.frames(12);  // 0.74 s
    EXPECT_FALSE(vThirdPersonController::attackcount) << c.scene;
    t.frames(1);  // 0.76 s: the first frame past the 0.75 s
    EXPECT_EQ(vThirdPersonController::attackcount, c.rearms) << c.scene;
    EXPECT_TRUE(vThirdPersonController::attackcount1) << c.scene;  // the kick was never used
    t.rt.callOperation(p, "Attack", std::nullopt);
    EXPECT_EQ(t.playerState(), c.rearms ? "Quad Punch" : "Idle") << c.scene;

    // The sensors come back 1 s after the re-arm: 1 to 3, or 1 to 5 in "level6".
    t.run(2.0);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(sensor(i)) << c.scene << " " << i;
    if (!c.rearms) {
      EXPECT_FALSE(vThirdPersonController::attackcount) << c.scene << ": once per level";
    }
  }
}

TEST(vThirdPersonController, TheReArmSetsBothFlagsWhicheverAttackStartedIt) {
  PlayerLevel t;
  t.addLevel("level4");
  vThirdPersonController& p = t.begin("level4");
  p.Attack2();
  EXPECT_EQ(t.playerState(), "Kicking");
  EXPECT_TRUE(vThirdPersonController::attackcount);
  EXPECT_FALSE(vThirdPersonController::attackcount1);
  p.Attack();  // the punch has its own flag
  EXPECT_EQ(t.playerState(), "Quad Punch");
  t.run(0.8);
  EXPECT_TRUE(vThirdPersonController::attackcount);
  EXPECT_TRUE(vThirdPersonController::attackcount1);
}

TEST(vThirdPersonController, ANewPlayerWakesWithBothAttacksAvailable) {
  PlayerLevel t;
  t.addLevel("level3");
  t.addLevel("level5");
  vThirdPersonController& p = t.begin("level3");
  p.Attack();
  p.Attack2();
  t.run(3);
  EXPECT_FALSE(vThirdPersonController::attackcount);
  EXPECT_FALSE(vThirdPersonController::attackcount1);
  t.rt.loadScene("level5");
  t.frames(1);
  EXPECT_TRUE(vThirdPersonController::attackcount);
  EXPECT_TRUE(vThirdPersonController::attackcount1);
}

TEST(vThirdPersonController, CollidersSwitchByNameAndTheFootKickHasNoLockOut) {
  PlayerLevel t;
  t.addLevel("level3");
  vThirdPersonController& p = t.begin("level3");
  struct Step {
    const char* op;
    const char* object;
    bool shown;
  };
  for (Step s : {Step{"Collideron", "Player Instance/Hand", true},
                 Step{"coolliderof", "Player Instance/Hand", false},
                 Step{"footcolliderOn", "Player Instance/Foot2", true},
                 Step{"footcolliderOff", "Player Instance/Foot2", false}}) {
    EXPECT_EQ(t.rt.callOperation(p, s.op, std::nullopt), CallStatus::Ok) << s.op;
    EXPECT_EQ(t.shown(s.object), s.shown) << s.op;
  }
  p.Collideron();
  for (int i = 0; i < 2; ++i) {
    p.Attack1();
    EXPECT_TRUE(t.shown("Player Instance/Foot"));
    EXPECT_EQ(t.playerState(), "Kicking");
    t.run(1.02);
    // collideroff hides both hit colliders after 1 s.
    EXPECT_FALSE(t.shown("Player Instance/Foot"));
    EXPECT_FALSE(t.shown("Player Instance/Hand"));
  }
}

TEST(vThirdPersonController, AMissingSensorEndsTheReArmSequenceThere) {
  PlayerLevel t;
  t.addLevel("level4");
  vThirdPersonController& p = t.begin("level4");
  p.Attack();
  t.scene().destroy(t.at("Sphersensor2"));
  t.run(2);
  EXPECT_TRUE(vThirdPersonController::attackcount);  // done before the missing sensor
  EXPECT_TRUE(t.shown("Sphersensor1"));
  EXPECT_FALSE(t.shown("Sphersensor3"));
  ASSERT_EQ(t.errors().size(), 1u);
  EXPECT_NE(t.errors()[0].find("Sphersensor2"), std::string::npos) << t.errors()[0];
}

// ---- the bag mission --------------------------------------------------------------------

TEST(vThirdPersonController, TheBagIsPickedUpAtExactlyTheReachAndNeverTwice) {
  struct Case {
    float z;  // the player's distance to the bag
    bool picked;
  };
  for (Case c : {Case{0.45f, true}, Case{0.4500001f, false}, Case{0.0f, true}}) {
    PlayerLevel t;
    t.addLevel("level4");
    vThirdPersonController& p = t.begin("level4");
    // Along one axis from where the player stands at the origin, so the distance is exact.
    t.at("BagSpot").setPosition(t.at("Player Instance").position() + Vec3{0, 0, c.z});
    t.frames(1);
    EXPECT_EQ(p.snch, !c.picked) << c.z;
    EXPECT_EQ(t.playerState(), c.picked ? "Pick Up Item" : "Idle") << c.z;
  }
  PlayerLevel t;
  t.addLevel("level4");
  vThirdPersonController& p = t.begin("level4");
  t.at("Player Instance").setPosition({0, 0, 5});
  t.frames(1);
  t.at("Player Instance").setPosition({0, 0, 2});
  t.run(1.5);
  t.at("Player Instance").setPosition({0, 0, 5});
  t.frames(1);
  EXPECT_EQ(t.playerState(), "Idle");
  EXPECT_FALSE(p.snch);
}

TEST(vThirdPersonController, TheBagChangesHandsAfterTheClipAndTheChaseStartsASecondLater) {
  PlayerLevel t;
  t.addLevel("level4");
  t.begin("level4");
  auto* robbers = t.at("Robbers").getComponent<RobbersScript>();
  t.at("Player Instance").setPosition({0, 0, 4.6f});
  t.frames(1);  // picked up in this frame; the clip is 1.2 s long
  t.run(1.18);
  EXPECT_TRUE(t.shown("Bag"));
  EXPECT_FALSE(t.shown("Destination"));
  t.frames(2);
  EXPECT_FALSE(t.shown("Bag"));
  EXPECT_TRUE(t.shown("Player Instance/BagInHand"));
  EXPECT_TRUE(t.shown("Destination"));
  EXPECT_FALSE(robbers->enabled());
  t.run(0.96);
  EXPECT_FALSE(robbers->enabled());
  t.frames(2);
  EXPECT_TRUE(robbers->enabled());
  EXPECT_EQ(t.at("Robbers").getComponent<Animator>()->currentStateName(0), "Runing");
}

}  // namespace
}  // namespace sf::test
