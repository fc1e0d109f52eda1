// The game flow's behaviour with scenes built in code: the level selection's unlock rule
// over many store states, the loading scene's two components, and the game controller's
// kit behaviour (spawn, respawn, body clean-up, single instance, the retry operations).

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "flow/Gamemanager.h"
#include "flow/LevelManager.h"
#include "flow/Loadinglevel.h"
#include "flow/Mainmenumanager.h"
#include "flow/Youloe.h"
#include "flow/loading_animation.h"
#include "flow/vGameController.h"
#include "platform/core/BuildSettings.h"
#include "platform/kit/CharacterAnimatorLayer.h"
#include "platform/kit/KitFixture.h"
#include "platform/services/AdvertisingService.h"

namespace sf::test {
namespace {

// The service belongs to the runtime passed in, so its counters start afresh with each fixture.
AdvertisingService& ads(Runtime& rt) { return rt.service<AdvertisingService>(); }

// ---------------------------------------------------------------------------------------
// Level selection.

struct UnlockCase {
  const char* name;
  std::map<std::string, int> ints;
  // When absent, the key is not written at all, and the test checks at the end that the manager
  // has not created it.
  std::optional<std::string> savelevel;
  int openUpTo;  // overlays 2..openUpTo hidden; 1: none
  std::map<std::string, int>
      storedAfter;  // every level key's value afterwards (absent: not listed)
};

// The highest level reached opens every level below it. With "level5" stored as 5 and savelevel
// "level3", overlays 2 to 5 go and "level3" is recorded as 3, while "level4" stays unwritten. A
// stored key counts only when it holds its own level's number.
TEST(LevelSelection, HidesTheOverlaysOfTheLevelsReachedAndRecordsTheOneJustReached) {
  const UnlockCase cases[] = {
      {"empty store", {}, std::nullopt, 1, {}},
      {"savelevel names level 4", {}, "level4", 4, {{"level4", 4}}},
      {"savelevel names level 2", {}, "level2", 2, {{"level2", 2}}},
      {"savelevel names level 6", {}, "level6", 6, {{"level6", 6}}},
      {"stored higher level wins over a lower savelevel",
       {{"level5", 5}},
       "level3",
       5,
       {{"level3", 3}, {"level5", 5}}},
      {"stored lower level and a higher savelevel",
       {{"level2", 2}},
       "level5",
       5,
       {{"level2", 2}, {"level5", 5}}},
      {"a key holding another number is locked", {{"level3", 7}}, "", 1, {{"level3", 7}}},
      {"a wrong number below an open level",
       {{"level3", 7}, {"level4", 4}},
       "",
       4,
       {{"level3", 7}, {"level4", 4}}},
      {"a key holding 0 is locked", {{"level6", 0}}, "", 1, {{"level6", 0}}},
      {"boss level", {}, "ShootingMode 2", 1, {}},
      {"traitor level", {}, "Traitorkillhim", 1, {}},
      {"menu scene", {}, "MainMenu", 1, {}},
      {"names compare exactly: case", {}, "Level4", 1, {}},
      {"names compare exactly: spaces", {}, "level4 ", 1, {}},
      {"no level 7 key or scene", {{"level7", 7}}, "level7", 1, {{"level7", 7}}},
  };
  for (const UnlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps one case's stored keys out of the next.
    KitFixture t;
    // The store is filled before the scene starts, so the manager finds these values on its first
    // read.
    for (const auto& [key, value] : c.ints) t.prefs().setInt(key, value);
    if (c.savelevel) t.prefs().setString("savelevel", *c.savelevel);
    t.addScene("Level_Seletion", [](Scene& s) {
      auto& lm = s.createObject("LevelManager").addComponent<LevelManager>();
      // Pointers to the fields let a loop wire them: overlay k belongs to index k - 2, so Lock2
      // goes to btn2 and Lock9 to btn9.
      Ref<SceneObject>* fields[] = {&lm.btn2, &lm.btn3, &lm.btn4, &lm.btn5,
                                    &lm.btn6, &lm.btn7, &lm.btn8, &lm.btn9};
      for (int k = 2; k <= 9; ++k) *fields[k - 2] = &s.createObject("Lock" + std::to_string(k));
    });
    t.start("Level_Seletion");
    // Several frames run so that a repeated update which changed the result would show up.
    t.frames(3);
    // With openUpTo 4, overlays 2 to 4 must be hidden and 5 to 9 shown. With 1, all eight stay
    // shown.
    for (int k = 2; k <= 9; ++k)
      EXPECT_EQ(t.at("Lock" + std::to_string(k)).activeSelf(), k > c.openUpTo) << "overlay " << k;
    // Keys missing from storedAfter must be missing from the store too, which catches stray
    // writes. The range goes up to 7 to cover the case with a "level7" key.
    for (int k = 2; k <= 7; ++k) {
      std::string key = "level" + std::to_string(k);
      auto expected = c.storedAfter.find(key);
      if (expected == c.storedAfter.end())
        EXPECT_FALSE(t.prefs().has(key)) << key;
      else
        EXPECT_EQ(t.prefs().getInt(key), expected->second) << key;
    }
    EXPECT_EQ(t.prefs().has("savelevel"), c.savelevel.has_value());
    EXPECT_TRUE(t.errors().empty());
  }
}

TEST(LevelSelection, FollowsSavelevelWhileItRunsAndNeverShowsAnOverlayAgain) {
  KitFixture t;
  t.prefs().setString("savelevel", "level3");
  t.addScene("Level_Seletion", [](Scene& s) {
    auto& lm = s.createObject("LevelManager").addComponent<LevelManager>();
    Ref<SceneObject>* fields[] = {&lm.btn2, &lm.btn3, &lm.btn4, &lm.btn5,
                                  &lm.btn6, &lm.btn7, &lm.btn8, &lm.btn9};
    for (int k = 2; k <= 9; ++k) *fields[k - 2] = &s.createObject("Lock" + std::to_string(k));
  });
  t.start("Level_Seletion");
  t.frames(1);
  // The reference stays good for the whole test because the scene is never switched.
  auto& lm = *t.at("LevelManager").getComponent<LevelManager>();
  EXPECT_EQ(lm.namelevel, "level3");
  EXPECT_FALSE(t.at("Lock3").activeSelf());

  // "savelevel" changes while the selection runs: the next frame reads and acts on it.
  t.prefs().setString("savelevel", "level5");
  t.frames(1);
  EXPECT_EQ(lm.namelevel, "level5");
  EXPECT_EQ(t.prefs().getInt("level5"), 5);
  EXPECT_FALSE(t.at("Lock5").activeSelf());

  // A lower or unnumbered value afterwards shows nothing again.
  t.prefs().setString("savelevel", "ShootingMode 2");
  // The new name opens no level, yet overlays 2 to 5 must stay hidden: hiding is one-way while the
  // selection runs.
  t.frames(2);
  for (int k = 2; k <= 5; ++k) EXPECT_FALSE(t.at("Lock" + std::to_string(k)).activeSelf()) << k;
  // Level 6 was never reached, so its overlay shows that the manager did not simply hide them all.
  EXPECT_TRUE(t.at("Lock6").activeSelf());
}

// ---------------------------------------------------------------------------------------
// Loading scene.

TEST(LoadingScene, EitherComponentLoadsTheStoredLevelAndOnlyTheLoadingScreenResetsTheTimeScale) {
  struct Case {
    const char* name;
    bool loader, screen;
  };
  // Running each component alone and then both together shows which one causes each effect, and
  // that a double load request does no harm.
  const Case cases[] = {{"Loadinglevel alone", true, false},
                        {"loading_animation alone", false, true},
                        {"both", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KitFixture t;
    t.addScene("loadinglevel", [&](Scene& s) {
      SceneObject& o = s.createObject("Loader");
      if (c.loader) o.addComponent<Loadinglevel>();
      if (c.screen) o.addComponent<loading_animation>();
    });
    // The target scene holds nothing that could change the time scale or the banner, so what is
    // measured there comes from the loading scene.
    t.addScene("level3", [](Scene& s) { s.createObject("Ground"); });
    t.prefs().setString("levelload", "level3");
    // Starting from a frozen game shows that loading does not wait on game time, and makes a reset
    // to 1 visible.
    t.rt.setTimeScale(0.0);
    t.start("loadinglevel");
    t.frames(1);
    EXPECT_EQ(t.rt.sceneName(), "level3");
    EXPECT_EQ(t.rt.timeScale(), c.screen ? 1.0 : 0.0);
    // With both components the banner is still hidden just once, since Loadinglevel has no part in
    // it.
    EXPECT_EQ(ads(t.rt).bannerHides(), c.screen ? 1 : 0);
    EXPECT_EQ(t.prefs().getString("levelload"), "level3");
  }
}

TEST(LoadingScene, TheLoadingScreenKeepsTheNameItRead) {
  KitFixture t;
  t.addScene("loadinglevel",
             [](Scene& s) { s.createObject("Loader").addComponent<loading_animation>(); });
  // No scene of this name is added, so the load fails and the loading scene keeps running with its
  // component still there to inspect.
  t.prefs().setString("levelload", "nowhere");
  t.start("loadinglevel");
  t.frames(2);
  EXPECT_EQ(t.rt.sceneName(), "loadinglevel");
  EXPECT_EQ(t.at("Loader").getComponent<loading_animation>()->level, "nowhere");
  // The assertion has to stop the test here, because calling front() on an empty list is
  // undefined.
  ASSERT_FALSE(t.errors().empty());
  EXPECT_NE(t.errors().front().find("'nowhere'"), std::string::npos);
}

TEST(LevelEntry, LoadingLevelStoresTheNameBeforeTheLoadingSceneStarts) {
  KitFixture t;
  std::string seenAtStart;
  t.addScene("menu",
             [](Scene& s) { s.createObject("GameController").addComponent<vGameController>(); });
  // The builder reads the store while the loading scene is being built, so it sees the name only
  // if LoadingLevel wrote it before the switch.
  t.addScene("loadinglevel", [&](Scene& s) {
    s.createObject("Loader").addComponent<loading_animation>();
    seenAtStart = std::string(t.prefs().getString("levelload"));
  });
  t.addScene("level4", [](Scene& s) { s.createObject("Ground"); });
  t.start("menu");
  t.frames(1);
  auto* gc = t.at("GameController").getComponent<vGameController>();
  gc->LoadingLevel("level4");
  // The switch waits for the end of the frame.
  EXPECT_EQ(t.rt.sceneName(), "menu");
  EXPECT_EQ(t.rt.pendingScene(), std::optional<std::string>("loadinglevel"));
  // The first frame ends with the switch to the loading scene. Its component gets to act in the
  // following frame, which then brings in "level4".
  t.frames(1);
  EXPECT_EQ(seenAtStart, "level4");
  EXPECT_EQ(t.rt.sceneName(), "loadinglevel");
  t.frames(1);
  EXPECT_EQ(t.rt.sceneName(), "level4");
}

// ---------------------------------------------------------------------------------------
// The game controller's kit behaviour.

/// A player character the game controller can take: tagged "Player", with a kit
/// controller, a body and a posed child bone.
SceneObject& makePlayer(Scene& s, SceneObject& o) {
  // The tag is what the tests count players by, so a leftover body that keeps it would be counted
  // as well.
  o.setTag("Player");
  characterBody(o);
  o.addComponent<CharacterAnimatorLayer>();
  // The bone gives the respawn test something to look for after the body has lost its components.
  placed(s, "Spine", {0, 1.2f, 0}, &o);
  return o;
}

struct ControllerTest : KitFixture {
  // Set by the scene builder, so a reload of "level" replaces it. After a switch to "other" it
  // must not be used.
  vGameController* gc = nullptr;
  /// A level with a game controller, a spawn point at (3, 0, 5) and, when asked, a player
  /// template and a placed player.
  void level(bool withTemplate, bool placedPlayer, bool destroyBody = false, float respawn = 4.0f) {
    // The parameters are captured by copy because ResetGame builds this scene a second time, long
    // after level() has returned.
    addScene("level", [=, this](Scene& s) {
      ground(s);
      // The spawn point lies well away from the placed player at (-2, 0, 0), so a position tells
      // which of the two a character came from.
      SceneObject& spawn = placed(s, "Spawn", {3, 0, 5});
      gc = &s.createObject("GameController").addComponent<vGameController>();
      gc->spawnPoint = &spawn;
      gc->respawnTimer = respawn;
      gc->destroyBodyAfterDead = destroyBody;
      if (withTemplate) gc->playerTemplate = &makePlayer(s, s.createTemplate("Hero"));
      if (placedPlayer) makePlayer(s, placed(s, "Player", {-2, 0, 0}));
    });
    addScene("other", [](Scene& s) { s.createObject("Ground"); });
    start("level");
    // The controller takes or spawns its player during this frame, so the tests can use
    // currentPlayer straight after level().
    frames(1);
  }
  // Needs a current player: it dereferences currentController, which would be null in a level with
  // neither template nor placed player.
  CharacterBase& live() { return *gc->currentController; }
  // Setting the health is not enough by itself. The frame lets the game controller notice the
  // death and record the body in oldPlayer.
  void kill(CharacterBase& c) {
    c.currentHealth = 0;
    frames(1);
  }
};

TEST(GameController, TakesTheScenesPlayerOrSpawnsOneFromTheTemplateAtTheSpawnPoint) {
  {
    ControllerTest t;
    t.level(/*withTemplate=*/true, /*placedPlayer=*/true);
    // The placed player takes precedence over the template, and the count of 1 below shows that no
    // second one was spawned.
    EXPECT_EQ(t.gc->currentPlayer.get(), &t.at("Player Instance"));
    EXPECT_EQ(t.scene().countActiveWithTag("Player"), 1);
  }
  {
    ControllerTest t;
    t.level(/*withTemplate=*/true, /*placedPlayer=*/false);
    SceneObject* p = t.gc->currentPlayer.get();
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(glm::distance(p->position(), Vec3(3, 0, 5)), 0.0f, 0.05f);
    EXPECT_EQ(t.gc->currentController.get(), p->getComponent<CharacterBase>());
  }
  {
    ControllerTest t;
    // With neither source the controller must carry on with no player and report no error.
    t.level(/*withTemplate=*/false, /*placedPlayer=*/false);
    EXPECT_EQ(t.gc->currentPlayer.get(), nullptr);
    EXPECT_EQ(t.scene().countActiveWithTag("Player"), 0);
    EXPECT_TRUE(t.errors().empty());
  }
}

TEST(GameController, RespawnsAfterTheDelayAndStripsTheBodyKeepingItsPose) {
  ControllerTest t;
  t.level(/*withTemplate=*/true, /*placedPlayer=*/true);
  SceneObject& body = t.at("Player Instance");
  // Moved off its starting place, so the later position check proves that the body stayed where it
  // died rather than being put back.
  body.setPosition({-2, 0, 1});
  t.kill(t.live());
  EXPECT_EQ(t.gc->oldPlayer.get(), &body);

  // The default delay is 4 s. At about 3.9 s the dead player is still the current one with its
  // components intact, and the next 0.2 s crosses the limit.
  t.run(3.9);
  EXPECT_EQ(t.gc->currentPlayer.get(), &body);
  EXPECT_NE(body.getComponent<CharacterBase>(), nullptr);

  t.run(0.2);
  SceneObject* fresh = t.gc->currentPlayer.get();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, &body);
  EXPECT_NEAR(glm::distance(fresh->position(), Vec3(3, 0, 5)), 0.0f, 0.05f);
  // The body stays where it fell, with its bones, but nothing on it moves or thinks.
  ASSERT_TRUE(t.scene().findPath("Player Instance") == &body);
  EXPECT_TRUE(body.components().empty());
  EXPECT_NEAR(glm::distance(body.position(), Vec3(-2, 0, 1)), 0.0f, 0.05f);
  EXPECT_NE(body.child("Spine"), nullptr);

  // The respawned player is watched in turn.
  t.kill(t.live());
  EXPECT_EQ(t.gc->oldPlayer.get(), fresh);
  EXPECT_TRUE(t.errors().empty());
}

TEST(GameController, TheRespawnDelayRunsInGameTimeAndCanDestroyTheBody) {
  ControllerTest t;
  t.level(/*withTemplate=*/true, /*placedPlayer=*/true, /*destroyBody=*/true, /*respawn=*/1.0f);
  SceneObject& body = t.at("Player Instance");
  t.kill(t.live());
  t.rt.setTimeScale(0.0);
  // 5 s of frames would far exceed the 1 s delay if it ran in real time. Once the time scale is
  // back at 1, 1.1 s is enough.
  t.run(5);
  EXPECT_EQ(t.gc->currentPlayer.get(), &body);
  t.rt.setTimeScale(1.0);
  t.run(1.1);
  EXPECT_EQ(t.scene().findPath("Player Instance"), nullptr);
  // The old body is gone by now, so the one player counted is the respawned one.
  EXPECT_EQ(t.scene().countActiveWithTag("Player"), 1);
}

TEST(GameController, WithoutATemplateADeathOnlyKeepsTheBody) {
  ControllerTest t;
  t.level(/*withTemplate=*/false, /*placedPlayer=*/true);
  SceneObject& body = t.at("Player Instance");
  t.kill(t.live());
  // 10 s is well past the 4 s delay, so a respawn, a stripped body or a scene change would have
  // happened by now.
  t.run(10);
  EXPECT_EQ(t.gc->oldPlayer.get(), &body);
  EXPECT_EQ(t.rt.sceneName(), "level");
  EXPECT_NE(body.getComponent<CharacterBase>(), nullptr);
  EXPECT_EQ(t.scene().countActiveWithTag("Player"), 1);
}

TEST(GameController, ResetSceneStripsTheBodyDestroysItWhenAskedAndShowsARewardedVideo) {
  struct Case {
    const char* name;
    bool dead, destroyBody, rewardedReady;
  };
  const Case cases[] = {{"no body", false, false, true},
                        {"body kept", true, false, true},
                        {"body destroyed", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerTest t;
    // Set before level(), because that starts the scene and the controller asks for a rewarded
    // video as it starts.
    ads(t.rt).setRewardedReadiness(c.rewardedReady ? AdReadiness::always() : AdReadiness::none());
    ads(t.rt).setInterstitialReadiness(AdReadiness::always());
    t.level(/*withTemplate=*/false, /*placedPlayer=*/true, c.destroyBody);
    SceneObject& body = t.at("Player Instance");
    if (c.dead) t.kill(t.live());

    t.gc->ResetScene("other");
    EXPECT_EQ(t.rt.pendingScene(), std::optional<std::string>("other"));
    // Destruction is deferred, so right after the call the components are still listed and only
    // marked. A living player must not be marked at all.
    for (const auto& comp : body.components())
      EXPECT_EQ(comp->destroying(), c.dead) << comp->type().name;
    EXPECT_EQ(body.destroying(), c.dead && c.destroyBody);
    EXPECT_EQ(ads(t.rt).rewardedShown(), c.rewardedReady ? 1 : 0);
    // An interstitial is ready in every case, so 0 shows that it does not stand in even when no
    // rewarded video is available.
    EXPECT_EQ(ads(t.rt).interstitialsShown(), 0);
    t.frames(1);
    EXPECT_EQ(t.rt.sceneName(), "other");
    EXPECT_TRUE(t.errors().empty());
  }
}

TEST(GameController, ResetGameReloadsTheRunningSceneWithoutAnAdvertisement) {
  ControllerTest t;
  ads(t.rt).setRewardedReadiness(AdReadiness::always());
  ads(t.rt).setInterstitialReadiness(AdReadiness::always());
  t.level(/*withTemplate=*/false, /*placedPlayer=*/true, /*destroyBody=*/true);
  SceneObject& body = t.at("Player Instance");
  t.kill(t.live());
  t.gc->ResetGame();
  EXPECT_EQ(t.rt.pendingScene(), std::optional<std::string>("level"));
  // Check this before the next frame: the reload removes the old scene, and the reference to the
  // body is dead after that.
  EXPECT_TRUE(body.destroying());
  // Both kinds are ready and neither count can be negative, so a sum of 0 means that neither was
  // shown.
  EXPECT_EQ(ads(t.rt).rewardedShown() + ads(t.rt).interstitialsShown(), 0);
  t.frames(2);
  EXPECT_EQ(t.rt.sceneName(), "level");
  // The reload ran the builder again, so this is a newly placed player and not the one that died.
  EXPECT_NE(t.scene().findPath("Player Instance"), nullptr);
}

TEST(GameController, ASecondControllerDestroysItsOwnObjectAndTheNextScenesControllerTakesOver) {
  KitFixture t;
  t.addScene("a", [](Scene& s) {
    s.createObject("First").addComponent<vGameController>();
    s.createObject("Second").addComponent<vGameController>();
  });
  t.addScene("b", [](Scene& s) { s.createObject("Next").addComponent<vGameController>(); });
  t.start("a");
  t.frames(1);
  EXPECT_EQ(vGameController::instance.get(), t.at("First").getComponent<vGameController>());
  // The whole object goes, not just the component, so nothing else placed on a duplicate
  // controller's object survives.
  EXPECT_EQ(t.scene().findPath("Second"), nullptr);
  // Each asks for a rewarded video before the kit's start-up decides which one stays.
  EXPECT_EQ(ads(t.rt).rewardedFetches(), 2);

  t.rt.loadScene("b");
  // After this frame the old scene is gone and the next controller has not started, so the
  // instance handle refers to a dead object for a moment.
  t.frames(1);
  EXPECT_FALSE(vGameController::instance.alive());
  t.frames(1);
  EXPECT_EQ(vGameController::instance.get(), t.at("Next").getComponent<vGameController>());
  // The next controller must see the dead handle as free. If it took it for a living instance, it
  // would destroy itself as a duplicate.
  EXPECT_NE(t.scene().findPath("Next"), nullptr);
  EXPECT_EQ(ads(t.rt).rewardedFetches(), 3);
}

// ---------------------------------------------------------------------------------------
// Game manager and Youloe.

TEST(Gamemanager, StartRequestsSixtyFramesAndARewardedVideoAndPauseTouchesOnlyItsPanel) {
  KitFixture t;
  t.addScene("level", [](Scene& s) {
    // Only the panel is wired and the other references stay empty, so Paused and Resume must work
    // without them.
    auto& gm = s.createObject("GameManager").addComponent<Gamemanager>();
    gm.pausepanel = &s.createObject("PausePanel");
    gm.pausepanel->setActive(false);
  });
  // A different rate beforehand makes sure that the 60 read later was set by the component's
  // start.
  t.rt.requestFrameRate(120);
  t.start("level");
  t.frames(1);
  EXPECT_EQ(t.rt.targetFrameRate(), 60);
  EXPECT_EQ(ads(t.rt).rewardedFetches(), 1);
  auto& gm = *t.at("GameManager").getComponent<Gamemanager>();
  gm.Paused();
  EXPECT_TRUE(t.at("PausePanel").activeSelf());
  EXPECT_EQ(t.rt.timeScale(), 0.0);
  gm.Resume();
  EXPECT_FALSE(t.at("PausePanel").activeSelf());
  EXPECT_EQ(t.rt.timeScale(), 1.0);
  // The operations that use no other field run without an error.
  EXPECT_TRUE(t.errors().empty());
}

TEST(MainMenu, StartsTheAdvertisingServiceWithTheBuildsPublisherIdAndNoOptions) {
  KitFixture t;
  t.rt.service<BuildSettings>().set("advertisingPublisherId", "0123456789abcdef0123456789abcdef");
  t.addScene("menu", [](Scene& s) { s.createObject("Menu").addComponent<Mainmenumanager>(); });
  t.start("menu");
  EXPECT_FALSE(ads(t.rt).started());  // when the component starts, not when it wakes
  // Three frames with a start count of 1 show that the service is started once and not again on
  // each update.
  t.frames(3);
  EXPECT_TRUE(ads(t.rt).started());
  EXPECT_EQ(ads(t.rt).publisherId(), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(ads(t.rt).startFlags(), 0u);
  EXPECT_EQ(ads(t.rt).startCount(), 1);
}

TEST(Youloe, TheFirstOfTheSceneIsTheInstanceAndTheNextScenesTakesOver) {
  KitFixture t;
  t.addScene("a", [](Scene& s) {
    SceneObject& panel = s.createObject("Won");
    panel.setActive(false);
    // Both components share one panel, so the panel alone cannot tell which of them showed it. The
    // flag of the second is checked for that.
    for (const char* name : {"First", "Second"})
      s.createObject(name).addComponent<Youloe>().youwonpanel = &panel;
  });
  t.addScene("b", [](Scene& s) { s.createObject("Next").addComponent<Youloe>(); });
  t.start("a");
  t.frames(1);
  Youloe* first = t.at("First").getComponent<Youloe>();
  ASSERT_EQ(Youloe::_instance.get(), first);

  // What a dialogue does when the fight begins: clear `lose` through the instance.
  Youloe::_instance->lose = false;
  t.frames(1);
  EXPECT_TRUE(t.at("Won").activeSelf());
  // The flag belongs to each component: clearing it through the instance leaves the second
  // untouched, so the first one showed the panel.
  EXPECT_TRUE(t.at("Second").getComponent<Youloe>()->lose);

  t.rt.loadScene("b");
  t.frames(2);
  EXPECT_EQ(Youloe::_instance.get(), t.at("Next").getComponent<Youloe>());
  // The cleared flag went with the first scene, and the new instance starts with its own flag set.
  EXPECT_TRUE(Youloe::_instance->lose);
}

}  // namespace
}  // namespace sf::test
