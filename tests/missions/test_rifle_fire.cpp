// Enemy rifle fire (held until the player comes near, a shot every maxtime / 2.5 s for 3
// health, every "Enemy" playing its rifle shot) and the spinning wheels.

#include <gtest/gtest.h>

#include "missions/LookAt.h"
#include "missions/WheenRotate.h"
#include "platform/kit/AIFixture.h"
#include "platform/services/MeshRenderer.h"
#include "player/PlayerFixture.h"

namespace sf::test {
namespace {

/// A street with the player at the origin and riflemen (tagged "Enemy", with an animator)
/// at the given positions; `extra` adds more.
struct RifleLevel : PlayerLevel {
  explicit RifleLevel(std::vector<Vec3> riflemen, double fps = 40,
                      std::function<void(Scene&)> extra = {}) {
    rt.fixFrameRate(fps);  // 2.5 x 1/40 s = 1/16: the countdown runs in exact steps
    auto* enemyCtrl =
        static_cast<AnimatorControllerAsset*>(&rt.assets().add(AILevel::makeEnemyController()));
    auto* shot = static_cast<AudioClipAsset*>(
        &rt.assets().add(std::make_unique<AudioClipAsset>("shot", 0.2)));
    addLevel("street", 0, 0, [=](Scene& s, vThirdPersonController&) {
      for (size_t i = 0; i < riflemen.size(); ++i) {
        SceneObject& r = placed(s, "Rifleman" + std::to_string(i), riflemen[i]);
        r.setTag("Enemy");
        r.addComponent<Animator>().controller = enemyCtrl;
        r.addComponent<AudioSource>().clip = shot;
        SceneObject& flash = placed(s, "Flash", {0, 1, 0.5f}, &r);
        auto& look = r.addComponent<LookAt>();
        look.player = s.findPath("Player");
        look.aud = r.getComponent<AudioSource>();
        look.rend = &flash.addComponent<MeshRenderer>();
      }
      if (extra) extra(s);
    });
    begin("street");
  }
  LookAt& rifle(int i = 0) { return *at("Rifleman" + std::to_string(i)).getComponent<LookAt>(); }
  int shots(int i = 0) {
    return at("Rifleman" + std::to_string(i)).getComponent<AudioSource>()->playCount();
  }
  std::string_view state(std::string_view path) {
    return at(path).getComponent<Animator>()->currentStateName(0);
  }
  bool flash(int i = 0) {
    return at("Rifleman" + std::to_string(i) + "/Flash").getComponent<MeshRenderer>()->enabled();
  }
};

TEST(LookAt, HoldsFireUntilThePlayerIsCloserThanThreeThenFiresAtAnyDistance) {
  struct Case {
    float distance;
    bool fires;
  };
  for (Case c : {Case{3.0f, false}, Case{2.99f, true}, Case{0.5f, true}, Case{10.0f, false}}) {
    SCOPED_TRACE(c.distance);
    RifleLevel t({{0, 0, c.distance}});
    t.frames(80);  // 2 s
    EXPECT_EQ(!t.rifle().enemyfire, c.fires);
    EXPECT_EQ(t.shots() > 0, c.fires);
    EXPECT_FLOAT_EQ(t.player->currentHealth, 100.0f - 3.0f * static_cast<float>(t.shots()));
    if (!c.fires) continue;
    // Released for good: the player walks far away and the shots go on.
    t.at("Player Instance").setPosition({0, 0, -15});
    const int before = t.shots();  // 2 shots, at frames 32 and 64 after the release
    t.frames(64);
    EXPECT_EQ(t.shots(), before + 2);
    EXPECT_NEAR(t.rifle().dis, 15.0f + c.distance, 1e-3f);
  }
}

TEST(LookAt, FiresEveryMaxtimeOverTwoAndAHalfSecondsWithAOneFrameFlash) {
  RifleLevel t({{0, 0, 2}});  // released in the first frame
  // Released in the scene's first frame (which advances no time): the first shot comes
  // 0.8 s (32 frames of 1/40 s) later, then one every 0.8 s.
  int firstShot = -1;
  std::vector<int> shotFrames;
  for (int f = 1; f <= 100; ++f) {
    const int before = t.shots();
    t.frames(1);
    if (t.shots() > before) shotFrames.push_back(f);
    EXPECT_EQ(t.flash(), t.shots() > before) << "frame " << f;
  }
  ASSERT_GE(shotFrames.size(), 3u);
  firstShot = shotFrames[0];
  EXPECT_EQ(firstShot, 32);
  EXPECT_EQ(shotFrames[1] - shotFrames[0], 32);
  EXPECT_EQ(shotFrames[2] - shotFrames[1], 32);
  EXPECT_FLOAT_EQ(t.player->currentHealth, 100.0f - 3.0f * 3.0f);
}

TEST(LookAt, AnOvershootingCountdownRestartsAtMaxtime) {
  RifleLevel t({{0, 0, 2}});
  t.rifle().maxtime = 0.1f;  // 1/16 a frame: 0.1 -> 0.0375 -> -0.025 (shot), then again
  t.rifle().time = 0.1f;
  std::string pattern;
  for (int f = 0; f < 6; ++f) {
    const int before = t.shots();
    t.frames(1);
    pattern += t.shots() > before ? 'S' : '.';
  }
  EXPECT_EQ(pattern, ".S.S.S");
}

TEST(LookAt, AtTimeScaleZeroTheCountdownStopsButTheRiflemanStillTurns) {
  RifleLevel t({{0, 0, 2}});
  t.rt.setTimeScale(0);
  const float time = t.rifle().time;
  t.at("Player Instance").setPosition({2, 0, 2});
  t.frames(100);
  EXPECT_EQ(t.shots(), 0);
  EXPECT_FLOAT_EQ(t.rifle().time, time);
  EXPECT_NEAR(glm::dot(t.at("Rifleman0").forward(), math::kRight), 1.0f, 1e-4f);
}

TEST(LookAt, EveryShotOfAnyRiflemanMakesEveryEnemyPlayItsRifleShot) {
  // Rifleman 0 is released, rifleman 1 holds fire far away.
  RifleLevel t({{0, 0, 2}, {0, 0, 30}});
  t.frames(32);
  ASSERT_EQ(t.shots(0), 1);
  EXPECT_EQ(t.shots(1), 0);
  EXPECT_EQ(t.state("Rifleman0"), "Rifle_Shoot");
  EXPECT_EQ(t.state("Rifleman1"), "Rifle_Shoot");
  EXPECT_EQ(t.rifle(0).enemy.size(), 2u);
}

TEST(LookAt, EachShotFindsTheEnemiesActiveAtThatMoment) {
  // Rifleman 0 fires every 32 frames; the others hold fire far away.
  RifleLevel t({{0, 0, 2}, {0, 0, 30}, {0, 0, 40}});
  t.frames(32);
  ASSERT_EQ(t.shots(0), 1);
  EXPECT_EQ(t.rifle(0).enemy.size(), 3u);
  t.frames(32);
  ASSERT_EQ(t.shots(0), 2);
  EXPECT_EQ(t.rifle(0).enemy.size(), 3u);  // not the first shot's three again
  // One rifleman hidden, one destroyed: the next shot sees only rifleman 0 and touches
  // nothing that is gone.
  t.at("Rifleman1").setActive(false);
  t.rt.scene()->destroy(t.at("Rifleman2"));
  t.frames(32);
  ASSERT_EQ(t.shots(0), 3);
  ASSERT_EQ(t.rifle(0).enemy.size(), 1u);
  EXPECT_EQ(t.rifle(0).enemy[0].get(), &t.at("Rifleman0"));
}

TEST(LookAt, AnEnemyWithoutAnAnimatorEndsTheShotAfterTheHealthWasTaken) {
  RifleLevel t({{0, 0, 2}}, 40, [](Scene& s) { placed(s, "Bare", {5, 0, 5}).setTag("Enemy"); });
  t.frames(32);
  EXPECT_EQ(t.shots(), 1);
  EXPECT_FLOAT_EQ(t.player->currentHealth, 97.0f);
  EXPECT_NE(t.rt.log().entries().back().text.find("Animator"), std::string::npos);
}

TEST(LookAt, ADeadRiflemanStopsFiring) {
  RifleLevel t({{0, 0, 2}}, 40,
               [](Scene& s) { s.findPath("Rifleman0")->addComponent<CharacterBase>(); });
  t.frames(32);
  ASSERT_EQ(t.shots(), 1);
  t.at("Rifleman0").getComponent<CharacterBase>()->currentHealth = 0;
  t.frames(100);
  EXPECT_EQ(t.shots(), 1);
  EXPECT_FLOAT_EQ(t.player->currentHealth, 97.0f);
}

TEST(LookAt, ARiflemanKilledInTheFrameOfHisShotDoesNotKeepHisFlashLit) {
  RifleLevel t({{0, 0, 2}}, 40,
               [](Scene& s) { s.findPath("Rifleman0")->addComponent<CharacterBase>(); });
  t.frames(32);
  ASSERT_EQ(t.shots(), 1);
  ASSERT_TRUE(t.flash());
  t.at("Rifleman0").getComponent<CharacterBase>()->currentHealth = 0;
  t.frames(1);
  EXPECT_FALSE(t.flash());
}

TEST(WheenRotate, SpinsAboutItsOwnXAxisAtItsSpeed) {
  for (float speed : {90.0f, -90.0f, 0.0f}) {
    SCOPED_TRACE(speed);
    KitFixture t;
    t.addScene("s", [speed](Scene& s) {
      SceneObject& wheel = placed(s, "Wheel", {0, 0, 0});
      wheel.setLocalRotation(math::euler({0, 90, 0}));  // its own x axis is the world's -z
      wheel.addComponent<WheenRotate>().speed = speed;
    });
    t.start("s");
    t.frames(51);  // the first frame advances no time: 1 s
    const Quat expected = math::euler({0, 90, 0}) * math::euler({speed, 0, 0});
    EXPECT_NEAR(std::abs(glm::dot(t.at("Wheel").rotation(), expected)), 1.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace sf::test
