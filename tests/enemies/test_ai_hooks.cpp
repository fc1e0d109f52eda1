// The game's rules on the kit's AI enemies: named enemies that die from one hit, the alarm
// of "level2" and "level5", kicks at 20, the boss of "ShootingMode 2" and the marker.

#include <gtest/gtest.h>

#include "enemies/v_AIController.h"
#include "missions/LookAt.h"
#include "platform/kit/AIFixture.h"
#include "platform/services/MeshRenderer.h"
#include "player/PlayerFixture.h"

namespace sf::test {
namespace {

/// A level of the given name with the player at the origin, one enemy (a v_AIController)
/// named `enemyName` at (0, 0, 15) looking away from him, its marker and the boss dialogue's
/// objects, and a kick volume (a trigger tagged "Kicking") parked away from everything.
struct EnemyLevel : PlayerLevel {
  v_AIController* e = nullptr;
  explicit EnemyLevel(const std::string& scene, const std::string& enemyName = "Thug",
                      std::function<void(Scene&)> extra = {}) {
    // The controller and the clip are added to the assets before the scene is described, because
    // the builder below copies these raw pointers and the enemy's Animator and AudioSource take
    // them.
    auto* enemyCtrl =
        static_cast<AnimatorControllerAsset*>(&rt.assets().add(AILevel::makeEnemyController()));
    auto* kickSound = static_cast<AudioClipAsset*>(
        &rt.assets().add(std::make_unique<AudioClipAsset>("kick", 0.2)));
    addLevel(scene, 1, 1, [=](Scene& s, vThirdPersonController&) {
      SceneObject& canvas = *s.findPath("Canvas");
      // The four panels start hidden and Punch below starts visible, so a later change in either
      // direction must come from the enemy's own code.
      for (const char* o : {"Won", "Kick", "UserTalk", "MafiaTalk"})
        placed(s, o, {0, 0, 0}, &canvas).setActive(false);
      placed(s, "Punch", {0, 0, 0}, &canvas);
      SceneObject& o = placed(s, enemyName, {0, 0, 15});
      characterBody(o);
      o.addComponent<Animator>().controller = enemyCtrl;
      o.addComponent<AudioSource>().clip = kickSound;
      placed(s, "Marker", {0, 3, 0}, &o);
      auto& c = o.addComponent<v_AIController>();
      c.youwonpanel = s.findPath("Canvas/Won");
      c.kick = s.findPath("Canvas/Kick");
      c.punch = s.findPath("Canvas/Punch");
      c.usertalk = s.findPath("Canvas/UserTalk");
      c.mafiatalk = s.findPath("Canvas/MafiaTalk");
      c.Destroyicon = s.findPath(enemyName + "/Marker");

      SceneObject& kick = placed(s, "KickVolume", {10, 1, 0});
      kick.setTag("Kicking");
      // A kinematic body is not moved by forces or gravity, so the volume stays exactly where
      // kickIt puts it.
      kick.addComponent<PhysicsBody>().setKinematic(true);
      auto& volume = kick.addComponent<SphereCollider>();
      volume.setRadius(0.3f);
      volume.setTrigger(true);
      if (extra) extra(s);
    });
    begin(scene);
    // The pointer is looked up after begin, since the enemy comes from the level's builder. Tests
    // that use e rely on the enemy staying alive as an object, even when its health is gone.
    e = &*at(enemyName).getComponent<v_AIController>();
  }

  /// One kick: the volume goes onto the enemy for a frame and back.
  void kickIt() {
    // One unit up puts the small sphere at body height rather than at the feet. The second frame,
    // with the volume parked again, ends the contact, so the next call counts as a new kick. A
    // call therefore takes two frames in total.
    at("KickVolume").setPosition(e->sceneObject().position() + Vec3{0, 1, 0});
    frames(1);
    at("KickVolume").setPosition({10, 1, 0});
    frames(1);
  }
  // Calls TakeDamage directly, so health changes at once, while the animator needs a following
  // frame before enemyState shows the result. With reaction the enemy goes to "Reaction", without
  // it to "Recoil".
  void hit(int value, bool reaction = true) {
    DamageRecord r(value);
    r.sender = &at("Player Instance");
    e->TakeDamage(r, reaction);
  }
  std::string_view enemyState() { return e->getComponent<Animator>()->currentStateName(0); }
};

/// `n` riflemen ("Rifleman0", ...) tagged "Enemy", far from the player and holding fire.
void riflemen(Scene& s, int n) {
  for (int i = 0; i < n; ++i) {
    // They stand one unit apart, at z -10, -11, -12 and so on, so that their bodies do not share a
    // spot.
    SceneObject& r = placed(s, "Rifleman" + std::to_string(i), {20, 0, -10.0f - i});
    r.setTag("Enemy");
    auto& look = r.addComponent<LookAt>();
    look.player = s.findPath("Player");
    look.rend = &placed(s, "Flash", {0, 0, 0}, &r).addComponent<MeshRenderer>();
  }
}

TEST(v_AIMotor, NamedEnemiesDieFromTheFirstHitAndOthersDoNot) {
  struct Case {
    const char* name;
    const char* logged;  // null: no line
    bool dies;
  };
  // The last entry is the control: a similar name that must survive, to show that the rule matches
  // particular names and not the common beginning.
  const Case cases[] = {
      {"vEnemyAI2", nullptr, true},          {"vEnemyAI4", "RemoveEemy", true},
      {"vEnemyAI4 (1)", "RemoveEemy", true}, {"vEnemyAI4 (2)", nullptr, true},
      {"vEnemyAI3", "Youwon", true},         {"vEnemyAI5", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyLevel t("street", c.name);
    t.hit(1);
    t.frames(1);
    // A hit of 1 normally leaves 100 - 1 = 99. A named enemy ends at -1, which is what zero health
    // less the same 1 gives, so the value also shows that the hit itself was still subtracted.
    EXPECT_FLOAT_EQ(t.e->currentHealth, c.dies ? -1.0f : 99.0f);
    EXPECT_EQ(t.e->isDead, c.dies);
    // The null check has to come first: building a std::string from a null pointer is undefined,
    // and && stops before it.
    EXPECT_EQ(t.logged("RemoveEemy"), c.logged && std::string(c.logged) == "RemoveEemy" ? 1 : 0);
    EXPECT_EQ(t.logged("Youwon"), c.logged && std::string(c.logged) == "Youwon" ? 1 : 0);
    EXPECT_FALSE(t.shown("Canvas/Won"));  // the log line shows no panel
  }
}

TEST(v_AIMotor, ARolledOrIgnoredHitDoesNotKillANamedEnemyAndTheNextOneThatLandsDoes) {
  EnemyLevel t("street", "vEnemyAI2");
  t.e->getComponent<Animator>()->setEnabled(false);
  t.hit(1);
  EXPECT_FLOAT_EQ(t.e->currentHealth, 100.0f);  // ignored entirely
  t.e->getComponent<Animator>()->setEnabled(true);
  // A chance of 1 makes the roll certain and 0 further down rules it out, so the result does not
  // depend on random numbers.
  t.e->dodgeChance = 1.0f;
  t.hit(1);
  EXPECT_FLOAT_EQ(t.e->currentHealth, 100.0f);  // rolled away
  EXPECT_TRUE(t.e->isRolling);
  // Gives the roll time to end, so that the last hit meets an enemy who is no longer rolling.
  t.run(1.0);
  t.e->dodgeChance = 0.0f;
  t.hit(1);
  EXPECT_FLOAT_EQ(t.e->currentHealth, -1.0f);
}

TEST(v_AIMotor, AReactionHitSetsOffTheAlarmInLevelTwoAndFiveOnly) {
  struct Case {
    const char* scene;
    bool reaction;
    bool alarm;
  };
  const Case cases[] = {
      {"level2", true, true},   {"level5", true, true},          {"level3", true, false},
      {"level2", false, false}, {"ShootingMode 2", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + (c.reaction ? ", reaction" : ", recoil"));
    EnemyLevel t(c.scene, "Thug", [](Scene& s) { riflemen(s, 2); });
    t.hit(10, c.reaction);
    t.frames(1);
    // enemyfire is true while a rifleman holds fire and the alarm clears it, hence the negated
    // expectation.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(t.at("Rifleman" + std::to_string(i)).getComponent<LookAt>()->enemyfire, !c.alarm);
    EXPECT_EQ(t.e->enemy.size(), c.alarm ? 2u : 0u);
    // The log line follows the reaction and not the alarm: "level3" logs it too, although nobody
    // is alerted there.
    EXPECT_EQ(t.logged("EnemyAttakc"), c.reaction ? 1 : 0);
    EXPECT_EQ(t.enemyState(), c.reaction ? "Reaction" : "Recoil");
  }
}

TEST(v_AIMotor, EachAlarmFindsTheEnemiesActiveAtThatMoment) {
  EnemyLevel t("level5", "Thug", [](Scene& s) { riflemen(s, 3); });
  t.hit(1);
  t.frames(1);
  EXPECT_EQ(t.e->enemy.size(), 3u);
  t.hit(1);
  t.frames(1);
  EXPECT_EQ(t.e->enemy.size(), 3u);  // not the first alarm's three again
  // One rifleman hidden, one destroyed: the next alarm reaches only the one left.
  t.at("Rifleman1").setActive(false);
  t.rt.scene()->destroy(t.at("Rifleman2"));
  t.frames(1);
  t.hit(1);
  ASSERT_EQ(t.e->enemy.size(), 1u);
  EXPECT_EQ(t.e->enemy[0].get(), &t.at("Rifleman0"));
  // One line for each of the three hits, however many riflemen were found.
  EXPECT_EQ(t.logged("EnemyAttakc"), 3);
}

// Pins the order inside a hit: health is taken first, then the alarm walks the tagged enemies, and
// the log line, the damage event and the animation come after it. A failure in the walk therefore
// loses the later steps but not the damage.
TEST(v_AIMotor, AnEnemyWithoutLookAtEndsTheAlarmHitAfterTheHealthWasTaken) {
  EnemyLevel t("level2", "Thug", [](Scene& s) {
    SceneObject& r = placed(s, "Rifleman", {20, 0, -10});
    r.setTag("Enemy");
    r.addComponent<LookAt>().player = s.findPath("Player");
    placed(s, "Unarmed", {20, 0, -12}).setTag("Enemy");
  });
  int damageEvents = 0;
  t.e->listenDamage([&](CharacterBase&, const DamageRecord&) { ++damageEvents; });
  // The guard contains the failure raised at the enemy that has no LookAt, so the test can go on
  // to check what was done before it.
  t.rt.guard(t.e, [&] { t.hit(10); });
  EXPECT_FALSE(t.at("Rifleman").getComponent<LookAt>()->enemyfire);
  EXPECT_FLOAT_EQ(t.e->currentHealth, 90.0f);
  EXPECT_EQ(t.logged("EnemyAttakc"), 0);
  EXPECT_EQ(damageEvents, 0);
  t.frames(1);
  EXPECT_EQ(t.enemyState(), "Idle");
}

TEST(v_AIController, AKickCostsTwentyWithoutReactionAndTheFifthOneKills) {
  EnemyLevel t("street");
  int damageEvents = 0;
  // The listener must stay silent: a kick lowers health without raising the damage event, unlike a
  // hit that completes through TakeDamage.
  t.e->listenDamage([&](CharacterBase&, const DamageRecord&) { ++damageEvents; });
  for (int kick = 1; kick <= 4; ++kick) {
    t.kickIt();
    EXPECT_FLOAT_EQ(t.e->currentHealth, 100.0f - 20.0f * static_cast<float>(kick));
  }
  EXPECT_EQ(t.enemyState(), "Idle");
  EXPECT_FALSE(t.e->isDead);
  EXPECT_TRUE(t.shown("Thug/Marker"));
  t.kickIt();
  // Five times 20 uses up the 100 exactly, so this also checks that zero, not just a negative
  // value, counts as dead.
  EXPECT_FLOAT_EQ(t.e->currentHealth, 0.0f);
  EXPECT_TRUE(t.e->isDead);
  EXPECT_EQ(t.enemyState(), "Death");
  EXPECT_FALSE(t.shown("Thug/Marker"));
  EXPECT_EQ(t.logged("Lifelose"), 5);
  EXPECT_EQ(t.e->getComponent<AudioSource>()->playCount(), 5);
  EXPECT_EQ(damageEvents, 0);
}

TEST(v_AIController, AKickAtFifteenLeavesMinusFiveAndTheNextPerFrameStepHidesTheMarker) {
  EnemyLevel t("street");
  t.e->currentHealth = 15;
  // Placed by hand instead of through kickIt, which would run a second frame and hide whether the
  // marker goes in the same frame as the contact.
  t.at("KickVolume").setPosition({0, 1, 15});
  // The contact comes with the frame's physics step, before its per-frame steps.
  t.frames(1);
  EXPECT_FLOAT_EQ(t.e->currentHealth, -5.0f);
  EXPECT_FALSE(t.shown("Thug/Marker"));
  EXPECT_TRUE(t.e->isDead);
  EXPECT_EQ(t.enemyState(), "Death");
}

TEST(v_AIController, TheBossDropsAtFiftyAndHisMarkerGoesAtFifteen) {
  struct Case {
    float health;
    bool drops;
    bool markerHidden;
    bool won;
  };
  // The values sit on both sides of each limit: 51 and 50 for the drop, 16 and 15 for the marker,
  // and 0 for the win.
  const Case cases[] = {{51, false, false, false},
                        {50, true, false, false},
                        {16, true, false, false},
                        {15, true, true, false},
                        {0, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    EnemyLevel t("ShootingMode 2", "Boss");
    // One hit brings him from 100 to the wanted health, for example 49 damage for 51. The healths
    // are whole numbers, so the cast loses nothing.
    t.hit(static_cast<int>(100 - c.health));
    t.frames(1);
    EXPECT_EQ(!t.e->talking, c.drops);
    EXPECT_EQ(t.shown("Canvas/UserTalk"), c.drops);
    EXPECT_EQ(!t.shown("Canvas/Punch"), c.drops);
    // While his capsule is off during the talk he has no body for a kick to touch; it is switched
    // on again when the Kick panel appears.
    EXPECT_EQ(!t.e->getComponent<CapsuleCollider>()->enabled(), c.drops);
    // This is the animator's parameter, which is raised as he drops at 50 health. The component's
    // own isDead is a separate field.
    EXPECT_EQ(t.e->getComponent<Animator>()->getBool("isDead"), c.drops);
    EXPECT_EQ(!t.shown("Boss/Marker"), c.markerHidden);
    EXPECT_EQ(t.shown("Canvas/Won"), c.won);  // and the dialogue started all the same
  }
}

TEST(v_AIController, TheBossDialogueTakesSixThenTenSecondsThenKicksFinishHim) {
  EnemyLevel t("ShootingMode 2", "Boss");
  // At 50 frames a second a frame lasts 0.02 s, so the 6 s talk takes 300 frames and the 10 s one
  // 500. The checks are made one frame before each end and again on it.
  t.rt.fixFrameRate(50);
  t.hit(50);
  t.frames(1);
  ASSERT_TRUE(t.shown("Canvas/UserTalk"));
  EXPECT_TRUE(t.e->getComponent<PhysicsBody>()->isKinematic());
  t.frames(299);  // 5.98 s
  EXPECT_TRUE(t.shown("Canvas/UserTalk"));
  t.frames(1);
  EXPECT_FALSE(t.shown("Canvas/UserTalk"));
  EXPECT_TRUE(t.shown("Canvas/MafiaTalk"));
  t.frames(499);
  EXPECT_FALSE(t.shown("Canvas/Kick"));
  t.frames(1);
  EXPECT_TRUE(t.shown("Canvas/Kick"));
  EXPECT_FALSE(t.shown("Canvas/MafiaTalk"));
  EXPECT_TRUE(t.e->getComponent<CapsuleCollider>()->enabled());
  EXPECT_EQ(t.e->getComponent<Animator>()->getBool("isDead"), true);

  // 50 -> 30 -> 10 (marker gone) -> -10: dead, and the won panel.
  t.kickIt();
  t.kickIt();
  EXPECT_FALSE(t.shown("Boss/Marker"));
  EXPECT_FALSE(t.shown("Canvas/Won"));
  t.kickIt();
  EXPECT_TRUE(t.e->isDead);
  EXPECT_TRUE(t.shown("Canvas/Won"));
  // Hiding the panel by hand shows that it is set again on the next frame and not just once at the
  // moment of death.
  t.at("Canvas/Won").setActive(false);
  t.frames(1);
  EXPECT_TRUE(t.shown("Canvas/Won"));  // every frame while he is down
}

TEST(v_AIController, YouwonShowsTheWonPanelTwoSecondsAfterItStarts) {
  EnemyLevel t("street");
  t.rt.startSequence(*t.e, "Youwon");
  // 99 frames of 0.02 s make 1.98 s, just short of the two seconds. The enemy is unhurt, so the
  // panel can come from the sequence alone.
  t.frames(99);
  EXPECT_FALSE(t.shown("Canvas/Won"));
  t.frames(1);
  EXPECT_TRUE(t.shown("Canvas/Won"));
}

TEST(v_AIMotor, ABareMotorLooksUpTheLoseDialogueAndTheWonPanelByName) {
  // Built on PlayerLevel because EnemyLevel fills in youwonpanel itself, which would hide the
  // lookup.
  PlayerLevel t;
  t.addLevel("street", 1, 1, [](Scene& s, vThirdPersonController&) {
    // The spelling is part of the lookup: the motor finds this object under exactly this name, so
    // it has to change in both places or in neither.
    placed(s, "loseDiloge", {0, 0, 0});
    placed(s, "Youwon", {0, 0, 0});
    placed(s, "Motor", {0, 0, 20}).addComponent<v_AIMotor>();
  });
  t.begin("street");
  auto& m = *t.at("Motor").getComponent<v_AIMotor>();
  EXPECT_EQ(m.loseDilogue.get(), t.scene().findPath("loseDiloge"));
  EXPECT_EQ(m.youwonpanel.get(), t.scene().findPath("Youwon"));
}

}  // namespace
}  // namespace sf::test
