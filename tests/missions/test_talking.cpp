// The dialogue marker: what the player's entry does in each of the three scenes that have a
// dialogue, on a schedule read from the scene's clips and timers, and the state it leaves.

#include <gtest/gtest.h>

#include <optional>

#include "flow/Youloe.h"
#include "missions/MissionFixture.h"
#include "missions/Talking.h"
#include "platform/physics/Collision.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/MinimapItem.h"

namespace sf::test {
namespace {

using Events = std::vector<std::string>;

struct Options {
  double talkClip = 1.0;   // `Animation`
  double mafiaClip = 1.5;  // `animationgagnster`
  bool minimapItem = true;
  bool enmy1 = true;
  bool youloe = true;
};

/// A dialogue marker at the origin with every object it shows or hides, its three animators
/// and clips, and a player six units away who walks in with `enter`.
struct DialogueLevel : KitFixture {
  Talking* talking = nullptr;

  explicit DialogueLevel(const std::string& sceneName, Options o = {}) {
    using P = AnimatorParameter;
    auto* talker = &controller("talker", {animState("Idle"), animState("Talking")},
                               {P{"Talk", ParameterKind::Bool}});
    auto* gangster = &controller("gangster", {animState("Idle"), animState("gansteranim")},
                                 {P{"Talk", ParameterKind::Bool}});
    auto* fighter =
        &controller("fighter", {animState("Idle")},
                    {P{"IsStrafing", ParameterKind::Bool}, P{"Punch", ParameterKind::Bool},
                     P{"WeakAattack", ParameterKind::Bool}});
    auto* talkClip = &clip("talk", o.talkClip);
    auto* mafiaClip = &clip("mafiaTalk", o.mafiaClip);
    addScene(sceneName, [=, this](Scene& s) {
      SceneObject& player = placed(s, "Player", {0, 0, -6});
      player.setTag("Player");
      characterBody(player);
      for (const char* name : {"Cam1", "UI", "UI1", "Enemy1"}) placed(s, name, {0, 0, 0});
      for (const char* name :
           {"Cam2", "Cam3", "UserTalk", "MafiaTalk", "UserTalk1", "MafiaTalk1", "Boys", "Fight",
            "Enemy2", "Enemy3", "Enemy4", "Colider", "Sensor", "Enmy1", "Enmy2", "Enmy3"})
        placed(s, name, {0, 0, 0}).setActive(false);
      placed(s, "Mafia", {3, 0, 0}).addComponent<Animator>().controller = talker;
      placed(s, "Gangster", {3, 0, 4}).addComponent<Animator>().controller = gangster;
      placed(s, "Fighter", {-3, 0, 0}).addComponent<Animator>().controller = fighter;
      if (o.youloe) {
        placed(s, "YouWon", {0, 0, 0}).setActive(false);
        placed(s, "Watcher", {0, 0, 0}).addComponent<Youloe>().youwonpanel = s.findPath("YouWon");
      }

      SceneObject& marker = triggerBox(s, "Marker", {0, 1, 0}, {2, 2, 2}, "Untagged");
      marker.addComponent<MeshRenderer>();
      if (o.minimapItem) marker.addComponent<MinimapItem>();
      auto& k = marker.addComponent<Talking>();
      auto obj = [&s](const char* path) { return s.findPath(path); };
      k.cam1 = obj("Cam1"), k.cam2 = obj("Cam2"), k.cam3 = obj("Cam3");
      k.ui = obj("UI"), k.ui1 = obj("UI1");
      k.usertalk = obj("UserTalk"), k.mafiatalk = obj("MafiaTalk");
      k.usertalk1 = obj("UserTalk1"), k.mafiatalk1 = obj("MafiaTalk1");
      k.boys = obj("Boys"), k.Fight = obj("Fight");
      k.enemy1 = obj("Enemy1"), k.enemy2 = obj("Enemy2"), k.enemy3 = obj("Enemy3");
      k.enemy4 = obj("Enemy4"), k.colider = obj("Colider"), k.sensor = obj("Sensor");
      if (o.enmy1) k.Enmy1 = obj("Enmy1");
      k.Enmy2 = obj("Enmy2"), k.Enmy3 = obj("Enmy3");
      k.mafia = obj("Mafia"), k.gangster = obj("Gangster");
      k.anim = obj("Mafia")->getComponent<Animator>();
      k.gansteranim = obj("Gangster")->getComponent<Animator>();
      k.mafiaAnim = obj("Fighter")->getComponent<Animator>();
      k.Animation = talkClip;
      k.animationgagnster = mafiaClip;
    });
    start(sceneName);
    frames(1);
    talking = at("Marker").getComponent<Talking>();
  }

  /// The player steps into the marker; the entry is heard in the next frame's physics step.
  void enter() {
    at("Player").setPosition({0, 0, 0});
    frames(1);
  }
  bool shown(std::string_view path) { return at(path).activeInHierarchy(); }
  bool markerArmed() {
    return at("Marker").getComponent<BoxCollider>()->enabled() &&
           at("Marker").getComponent<MeshRenderer>()->enabled();
  }
  bool iconRemoved() {
    auto* item = at("Marker").getComponent<MinimapItem>();
    return item && item->iconRemoved();
  }
  bool gone() { return at("Marker").getComponent<Talking>() == nullptr; }
  std::optional<bool> boolOf(std::string_view path, std::string_view parameter) {
    return at(path).getComponent<Animator>()->getBool(parameter);
  }
  std::string_view stateOf(std::string_view path) {
    return at(path).getComponent<Animator>()->currentStateName(0);
  }
  bool youloeHolds() { return at("Watcher").getComponent<Youloe>()->lose; }
};

const std::vector<std::string> kWatched = {
    "Cam1",      "Cam2",       "Cam3",   "UI",    "UI1",    "UserTalk", "MafiaTalk",
    "UserTalk1", "MafiaTalk1", "Boys",   "Fight", "Enemy1", "Enemy2",   "Enemy3",
    "Enemy4",    "Colider",    "Sensor", "Enmy1", "Enmy2",  "Enmy3",    "YouWon"};

/// Enters the marker and records `seconds` of the cut-scene from the entry frame on.
Events play(DialogueLevel& t, double seconds) {
  Timeline timeline(t, kWatched);
  t.enter();
  timeline.begin();
  timeline.note();
  timeline.run(seconds);
  return timeline.events;
}

TEST(Talking, Level4HandsOutTheTaskAfterTwentyFiveSecondsAndThreeOnTheGang) {
  DialogueLevel t("level4");
  const Events events = play(t, 24.9);
  // The bubbles follow the clips (1 s for the player's side, 1.5 s for the gang's):
  // usertalk at entry, mafiatalk, usertalk1, then mafiatalk1 stays while the turns go on.
  EXPECT_EQ(events, (Events{"0.00 -Cam1", "0.00 +Cam2", "0.00 -UI", "0.00 -UI1", "0.00 +UserTalk",
                            "1.00 -UserTalk", "1.00 +MafiaTalk", "2.50 -MafiaTalk",
                            "2.50 +UserTalk1", "3.50 -UserTalk1", "3.50 +MafiaTalk1"}));
  EXPECT_EQ(t.talking->count, 19);  // a turn at 1 + 2.5k s and one at 2.5 + 2.5k s
  EXPECT_FALSE(t.markerArmed());
  EXPECT_TRUE(t.iconRemoved());
  EXPECT_EQ(t.stateOf("Mafia"), "Talking");
  // `mafia` was turned toward `gangster`.
  EXPECT_GT(glm::dot(t.at("Mafia").forward(), math::kForward), 0.99f);

  Timeline rest(t, kWatched);
  rest.run(3.2);
  EXPECT_EQ(rest.events, (Events{"0.10 -Cam2", "0.10 +Cam3", "0.10 -MafiaTalk1", "0.10 +Boys",
                                 "3.10 +Cam1", "3.10 -Cam3", "3.10 +UI", "3.10 +UI1"}));
  EXPECT_TRUE(t.gone());
  EXPECT_TRUE(t.youloeHolds());  // the task releases no win
  EXPECT_TRUE(t.errors().empty()) << t.errors().front();
}

TEST(Talking, ShootingModeReleasesTheFightAtSixSecondsAndRemovesItselfInThatFrame) {
  DialogueLevel t("ShootingMode");
  t.at("Fighter").getComponent<Animator>()->setBool("WeakAattack", true);
  const Events events = play(t, 8);
  EXPECT_EQ(t.logged("ShootingScen"), 1);
  // No bubble swaps in this scene; at 6 s both releases run in one frame, and the removal
  // at its end cuts `amfiaONfight` off before its second half: `Fight` stays up.
  EXPECT_EQ(events,
            (Events{"0.00 -Cam1", "0.00 +Cam2", "0.00 -UI", "6.00 +Cam1", "6.00 -Cam2", "6.00 +UI",
                    "6.00 +Fight", "6.00 -Enemy1", "6.00 +Colider", "6.00 +Sensor", "6.00 +Enmy1",
                    "6.00 +Enmy2", "6.00 +Enmy3", "6.02 +YouWon"}));
  EXPECT_TRUE(t.gone());
  EXPECT_FALSE(t.youloeHolds());
  EXPECT_EQ(t.boolOf("Fighter", "IsStrafing"), false);
  EXPECT_EQ(t.boolOf("Fighter", "Punch"), false);
  EXPECT_EQ(t.boolOf("Fighter", "WeakAattack"), false);  // cleared every frame
  EXPECT_TRUE(t.iconRemoved());
  EXPECT_TRUE(t.errors().empty()) << t.errors().front();
}

TEST(Talking, ShootingModeWithoutItsFirstEnemyFinishesTheFightHalfAsecondLater) {
  DialogueLevel t("ShootingMode", {.enmy1 = false});
  const Events events = play(t, 8);
  // `EnemyOpen` stops at the missing enemy, so `amfiaONfight` runs on: the fight's flash
  // goes at 6.5 s and the second wave, the play camera and the win come with it.
  EXPECT_EQ(events, (Events{"0.00 -Cam1", "0.00 +Cam2", "0.00 -UI", "6.00 +UI", "6.00 +Fight",
                            "6.00 -Enemy1", "6.00 +Colider", "6.00 +Sensor", "6.50 +Cam1",
                            "6.50 -Cam2", "6.50 -Fight", "6.50 +Enemy2", "6.50 +Enemy3",
                            "6.50 +Enemy4", "6.52 +YouWon"}));
  EXPECT_TRUE(t.gone());
  EXPECT_FALSE(t.youloeHolds());
  EXPECT_EQ(t.boolOf("Fighter", "IsStrafing"), true);
  EXPECT_EQ(t.boolOf("Fighter", "Punch"), true);
  ASSERT_EQ(t.errors().size(), 1u);
  EXPECT_NE(t.errors()[0].find("Talking.Enmy1"), std::string::npos) << t.errors()[0];
}

TEST(Talking, ArrivalFightingMainSwapsTheBubblesOnlyWhenTheClipEndsBeforeSixSeconds) {
  struct Case {
    double talkClip;
    Events events;
  };
  const Case cases[] = {
      // Turns at 1.2, 2.7, 3.9 and 5.4 s: none falls on the release.
      {1.2,
       {"0.00 -Cam1", "0.00 +Cam2", "0.00 -UI", "0.00 +MafiaTalk", "1.20 +UserTalk",
        "1.20 -MafiaTalk", "6.00 +Cam1", "6.00 -Cam2", "6.00 +UI", "6.00 -UserTalk", "6.00 +Enmy1",
        "6.00 +Enmy2", "6.00 +Enmy3", "6.02 +YouWon"}},
      // No swap: the gang's bubble stays up after the marker is gone.
      {7.0,
       {"0.00 -Cam1", "0.00 +Cam2", "0.00 -UI", "0.00 +MafiaTalk", "6.00 +Cam1", "6.00 -Cam2",
        "6.00 +UI", "6.00 +Enmy1", "6.00 +Enmy2", "6.00 +Enmy3", "6.02 +YouWon"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.talkClip);
    DialogueLevel t("ArrivalFightingMain", {.talkClip = c.talkClip});
    EXPECT_EQ(play(t, 9), c.events);
    EXPECT_TRUE(t.gone());
    EXPECT_FALSE(t.youloeHolds());
    EXPECT_EQ(t.boolOf("Gangster", "Talk"), c.talkClip < 6.0 ? false : true);
    EXPECT_EQ(t.stateOf("Mafia"), c.talkClip < 6.0 ? "Talking" : "Idle");
    EXPECT_TRUE(t.iconRemoved());
    EXPECT_TRUE(t.errors().empty()) << t.errors().front();
  }
}

TEST(Talking, TheMarkerStaysArmedForOtherTagsAndInOtherScenes) {
  struct Case {
    const char* scene;
    const char* tag;
  };
  const Case cases[] = {{"level4", "Enemy"},
                        {"ShootingMode", "Untagged"},
                        {"ArrivalFightingMain", "Destroy"},
                        {"level3", "Player"},
                        {"Level4", "Player"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " / " + c.tag);
    DialogueLevel t(c.scene);
    t.at("Player").setTag(c.tag);
    Timeline timeline(t, kWatched);
    t.enter();
    timeline.run(10);
    EXPECT_TRUE(timeline.events.empty()) << timeline.events.front();
    EXPECT_TRUE(t.markerArmed());
    EXPECT_FALSE(t.iconRemoved());
    EXPECT_FALSE(t.gone());
    EXPECT_TRUE(t.errors().empty()) << t.errors().front();
    if (std::string_view(c.tag) == "Player") continue;
    // The same marker still takes the player.
    t.at("Player").setPosition({0, 0, -6});
    t.frames(2);
    t.at("Player").setTag("Player");
    t.enter();
    EXPECT_FALSE(t.markerArmed());
  }
}

TEST(Talking, AMarkerWithoutAMinimapItemLeavesTheInterfaceUpButTalksOn) {
  struct Case {
    const char* scene;
    std::vector<std::string> stillShown;
  };
  const Case cases[] = {{"level4", {"UI", "UI1"}}, {"ShootingMode", {"UI"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    DialogueLevel t(c.scene, {.minimapItem = false});
    t.enter();
    for (const auto& path : c.stillShown) EXPECT_TRUE(t.shown(path)) << path;
    EXPECT_TRUE(t.shown("Cam2"));
    EXPECT_EQ(t.errors().size(), 1u);
    t.run(1);  // the sequences it started run on
    EXPECT_EQ(t.shown("MafiaTalk"), std::string_view(c.scene) == "level4");
    EXPECT_EQ(t.talking->count, std::string_view(c.scene) == "level4" ? 1 : 0);
  }
}

TEST(Talking, LeavingTheMarkersColliderStopsTheTalkingAnimationEvenMidDialogue) {
  DialogueLevel t("ArrivalFightingMain");
  t.at("Mafia").getComponent<Animator>()->setBool("Talk", true);
  t.enter();
  t.run(0.5);
  t.talking->onCollisionExit(Collision{});
  EXPECT_EQ(t.boolOf("Mafia", "Talk"), false);
  EXPECT_EQ(t.boolOf("Gangster", "Talk"), true);  // the dialogue goes on
}

TEST(Talking, FightStartedByNameEndsTheTalkAfterTenSecondsAndTheMarkerOneSecondLater) {
  DialogueLevel t("level3");  // a scene in which the entry does nothing
  t.at("Cam1").setActive(false);
  t.at("Cam2").setActive(true);
  t.at("Mafia").getComponent<Animator>()->setBool("Talk", true);
  t.rt.startSequence(*t.talking, "fight");
  t.run(9.98);
  EXPECT_TRUE(t.talking->fights);
  EXPECT_TRUE(t.shown("Cam2"));
  t.frames(1);
  EXPECT_FALSE(t.talking->fights);
  EXPECT_EQ(t.boolOf("Mafia", "Talk"), false);
  EXPECT_EQ(t.stateOf("Gangster"), "gansteranim");
  EXPECT_TRUE(t.shown("Cam1"));
  EXPECT_FALSE(t.shown("Cam2"));
  t.run(0.98);
  EXPECT_FALSE(t.gone());
  t.frames(1);
  EXPECT_TRUE(t.gone());
}

TEST(Talking, ReleasesNoWinWhereTheSceneHasNoYouloe) {
  for (const char* scene : {"ShootingMode", "ArrivalFightingMain"}) {
    SCOPED_TRACE(scene);
    DialogueLevel t(scene, {.youloe = false});
    t.enter();
    t.run(7);
    EXPECT_TRUE(t.gone());
    EXPECT_TRUE(t.shown("Enmy1"));
    EXPECT_TRUE(t.errors().empty()) << t.errors().front();
  }
}

}  // namespace
}  // namespace sf::test
