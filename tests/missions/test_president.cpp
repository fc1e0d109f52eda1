// The president levels: the rescue's opening and its hand-over (by the timer or the dialogue's
// button), which alone lets "killthepresident" be won, and the president's reactions to the
// player's touch (won) and to the player's bullet (lost).

#include <gtest/gtest.h>

#include "missions/MissionFixture.h"
#include "missions/Presidentscript.h"
#include "missions/Rescue.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "player/PlayerFixture.h"

namespace sf::test {
namespace {

struct PresidentOptions {
  double openingClip = 2.0;
  bool presidentBody = true;
};

/// "killthepresident" with no target left: the player at the origin, the rescue's cameras,
/// enemies, controls and dialogue, and the president standing 3 units ahead on the ground.
struct PresidentLevel : PlayerLevel {
  explicit PresidentLevel(PresidentOptions o = {}) {
    auto* opening = &clip("opening", o.openingClip);
    auto* presidentCtrl =
        &controller("president", {animState("Idle"), animState("Idle@Roll Kicking")});
    addLevel("killthepresident", 0, 0, [=](Scene& s, vThirdPersonController&) {
      placed(s, "OpeningCam", {0, 2, -4});
      SceneObject& gameCam = placed(s, "GameCam", {0, 2, -4});
      gameCam.addComponent<Camera>().setEnabled(false);
      for (const char* name : {"Enemies", "Controls", "Dialogue", "PresWon", "PresLose"})
        placed(s, name, {0, 0, 0}).setActive(false);
      auto& r = placed(s, "Mission", {0, 0, 0}).addComponent<Rescue>();
      r.anim = opening;
      r.dilogue = s.findPath("Dialogue");
      r.cam1 = s.findPath("OpeningCam");
      r.cam2 = gameCam.getComponent<Camera>();
      r.Enemy = s.findPath("Enemies");
      r.ui = s.findPath("Controls");

      SceneObject& president = placed(s, "President", {0, 0, 3});
      president.addComponent<Animator>().controller = presidentCtrl;
      if (o.presidentBody) president.addComponent<PhysicsBody>();
      auto& capsule = president.addComponent<CapsuleCollider>();
      capsule.setRadius(0.3f);
      capsule.setHeight(1.8f);
      capsule.setCenter({0, 0.9f, 0});
      auto& p = president.addComponent<Presidentscript>();
      p.youwon = s.findPath("PresWon");
      p.YOulose = s.findPath("PresLose");

      SceneObject& bullet = placed(s, "Bullet", {10, 1, 0});
      bullet.setTag("playerBullet");
      bullet.addComponent<PhysicsBody>().setKinematic(true);
      auto& sphere = bullet.addComponent<SphereCollider>();
      sphere.setRadius(0.1f);
      sphere.setTrigger(true);
    });
    begin("killthepresident");
  }
  /// The player's object (the kit renames it when it takes the single-instance slot).
  SceneObject& hero() { return player->sceneObject(); }
  Rescue& rescue() { return *at("Mission").getComponent<Rescue>(); }
  PhysicsBody& body() { return *at("President").getComponent<PhysicsBody>(); }
  bool handedOver() {
    return !shown("Dialogue") && !player->presidentbool && !shown("OpeningCam") &&
           at("GameCam").getComponent<Camera>()->enabled() && shown("Enemies") && shown("Controls");
  }
  /// The middle of the president's body, wherever a push has left him.
  Vec3 presidentMiddle() { return at("President").transformPoint({0, 0.9f, 0}); }
  /// The player, facing +z, walks into the president at 2 m/s (a teleported kinematic capsule
  /// would hit him at the speed of the jump) until he reacts, then is taken back home.
  void touch() {
    const Vec3 middle = presidentMiddle();
    const int before = logged("CollidePlayer");
    for (float gap = 0.1f; gap > -0.1f && logged("CollidePlayer") == before; gap -= 0.04f) {
      hero().setPosition({middle.x, 0, middle.z - 0.6f - gap});
      frames(1);
    }
    hero().setPosition({0, 0, -5});
  }
  /// A bullet is placed inside him.
  void shoot(const char* tag = "playerBullet") {
    SceneObject& b = at("Bullet");
    b.setTag(tag);
    b.setPosition(presidentMiddle());
    frames(1);
  }
};

TEST(Rescue, HandsOverSixSecondsAfterTheDialogueOrAtOnceByItsButton) {
  struct Case {
    const char* name;
    double pressAt;  // seconds from the start; 0: never pressed
    double handedOverAt;
  };
  const Case cases[] = {{"timer", 0, 8.0}, {"button", 4.5, 4.5}, {"button at once", 2.1, 2.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PresidentLevel t;  // frame 0, the start, has run: times count from it
    Timeline timeline(t, {"Dialogue", "OpeningCam", "Enemies", "Controls"});
    double at = 0;
    if (c.pressAt > 0) {
      timeline.run(c.pressAt - at);
      t.rt.callOperation(t.rescue(), "oks", std::nullopt);
      timeline.note();
      at = c.pressAt;
      EXPECT_TRUE(t.handedOver());
    }
    timeline.run(10.0 - at);
    char handOver[16];
    std::snprintf(handOver, sizeof handOver, "%.2f ", c.handedOverAt);
    const std::string h = handOver;
    EXPECT_EQ(timeline.events,
              (std::vector<std::string>{"2.00 +Dialogue", h + "-Dialogue", h + "-OpeningCam",
                                        h + "+Enemies", h + "+Controls"}));
    EXPECT_TRUE(t.handedOver());  // the timer's second hand-over changes nothing
    EXPECT_TRUE(t.errors().empty()) << t.errors().front();
  }
}

TEST(Rescue, KillThePresidentCannotBeWonBeforeTheHandOver) {
  PresidentLevel t;
  t.run(7.9);
  EXPECT_EQ(t.logged("presidentOn"), 0);  // no target is left, but the rescue holds the win
  EXPECT_FALSE(t.shown("Canvas/YouWon"));
  t.run(0.1);
  ASSERT_TRUE(t.handedOver());
  t.frames(1);
  EXPECT_GE(t.logged("presidentOn"), 1);
  t.run(3);
  EXPECT_TRUE(t.shown("Canvas/YouWon"));
}

TEST(Rescue, APausedGameHoldsTheOpeningAndAMissingClipStopsItBeforeTheDialogue) {
  {
    // One level at a time: the kit's single-instance slot is class-wide.
    PresidentLevel paused;
    paused.rt.setTimeScale(0);
    paused.run(20);
    EXPECT_FALSE(paused.shown("Dialogue"));
    EXPECT_TRUE(paused.player->presidentbool);
  }

  PlayerLevel t;
  t.addLevel("killthepresident", 0, 0, [](Scene& s, vThirdPersonController&) {
    placed(s, "Dialogue", {0, 0, 0}).setActive(false);
    s.createObject("Mission").addComponent<Rescue>().dilogue = s.findPath("Dialogue");
  });
  t.begin("killthepresident");
  t.run(10);
  EXPECT_FALSE(t.shown("Dialogue"));
  ASSERT_EQ(t.errors().size(), 1u);
  EXPECT_NE(t.errors()[0].find("Rescue.anim"), std::string::npos) << t.errors()[0];
}

TEST(Presidentscript, ThePlayersTouchPushesHimAndWinsTwoSecondsLaterWithHimFrozen) {
  PresidentLevel t;
  t.run(8);  // handed over
  const float y0 = t.at("President").position().y;
  t.touch();
  EXPECT_EQ(t.logged("CollidePlayer"), 1);
  EXPECT_EQ(t.at("President").getComponent<Animator>()->currentStateName(0), "Idle@Roll Kicking");
  t.frames(5);
  EXPECT_GT(t.at("President").position().y, y0 + 0.1f);  // thrown up
  EXPECT_GT(t.at("President").position().z, 3.0f);       // and away along the player's forward
  t.run(1.88);
  EXPECT_FALSE(t.shown("PresWon"));
  EXPECT_EQ(t.body().freeze(), Freeze::None);
  t.frames(1);
  EXPECT_TRUE(t.shown("PresWon"));
  EXPECT_FALSE(t.shown("PresLose"));
  EXPECT_EQ(t.body().freeze(), Freeze::All);
  const Vec3 frozenAt = t.at("President").position();

  // A later touch pushes again and starts another panel, but a frozen body stays put.
  t.touch();
  t.frames(10);
  EXPECT_EQ(t.logged("CollidePlayer"), 2);
  EXPECT_LT(glm::length(t.at("President").position() - frozenAt), 1e-4f);
  EXPECT_EQ(t.scene().sequences().count(t.at("President").getComponent<Presidentscript>()), 1);
}

TEST(Presidentscript, ThePlayersBulletIsDestroyedAndLosesTheLevelWhateverCameBefore) {
  struct Case {
    const char* name;
    bool wonFirst;
  };
  for (const Case& c : {Case{"bullet alone", false}, Case{"bullet after a winning touch", true}}) {
    SCOPED_TRACE(c.name);
    PresidentLevel t;
    t.run(8);
    if (c.wonFirst) {
      t.touch();
      t.run(2.5);
      ASSERT_TRUE(t.shown("PresWon"));
    }
    t.shoot();
    EXPECT_EQ(t.logged("CollidePlayer"), c.wonFirst ? 2 : 1);
    t.frames(1);
    EXPECT_EQ(t.scene().findPath("Bullet"), nullptr);
    t.run(1.96);
    EXPECT_FALSE(t.shown("PresLose"));
    t.frames(1);
    EXPECT_TRUE(t.shown("PresLose"));
    EXPECT_EQ(t.shown("PresWon"), c.wonFirst);
    EXPECT_EQ(t.body().freeze(), Freeze::All);
    EXPECT_TRUE(t.errors().empty()) << t.errors().front();
  }
}

TEST(Presidentscript, OtherTagsPassWithoutEffect) {
  PresidentLevel t;
  t.run(8);
  t.shoot("Untagged");
  t.hero().setTag("Enemy");
  t.touch();
  t.run(3);
  EXPECT_EQ(t.logged("CollidePlayer"), 0);
  EXPECT_NE(t.scene().findPath("Bullet"), nullptr);
  EXPECT_FALSE(t.shown("PresWon"));
  EXPECT_FALSE(t.shown("PresLose"));
}

TEST(Presidentscript, WithoutABodyEachReactionEndsAfterItsLogLine) {
  PresidentLevel t({.presidentBody = false});
  t.run(8);
  t.shoot();
  t.run(3);
  EXPECT_EQ(t.logged("CollidePlayer"), 1);
  EXPECT_NE(t.scene().findPath("Bullet"), nullptr);  // the reaction ended before the bullet went
  EXPECT_FALSE(t.shown("PresLose"));
  ASSERT_EQ(t.errors().size(), 1u);
  EXPECT_NE(t.errors()[0].find("PhysicsBody"), std::string::npos) << t.errors()[0];
}

}  // namespace
}  // namespace sf::test
