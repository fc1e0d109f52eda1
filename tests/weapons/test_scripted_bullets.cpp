// The scripted bullets: the per-frame step, its growth and cap, the lifetime in seconds, and
// the pull toward the object named "Target".

#include <gtest/gtest.h>

#include "platform/kit/KitFixture.h"
#include "weapons/BulletTarget.h"
#include "weapons/bulletMoveJs.h"

using namespace sf;
using namespace sf::test;

// Speed is in units per frame and is raised before the move, so the default bullet at 1000 covers
// 2000 on its first frame. Growth depends on the speed before it is added: 9500 is still under
// 10000, so it becomes 10500 and stays there uncut.
TEST(bulletMoveJs, StepsGrowPerFrameUntilTheTopSpeed) {
  struct Case {
    const char* what;
    float speed, speedMax, speedMulti;
    std::vector<float> steps;
  };
  const Case cases[] = {
      {"defaults",
       1000,
       10000,
       1000,
       {2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 10000}},
      {"the last growth passes the top", 9500, 10000, 1000, {10500, 10500, 10500}},
      {"at the top from the start", 10000, 10000, 1000, {10000, 10000}},
      {"above the top from the start", 12000, 10000, 1000, {12000}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    KitFixture f;
    bulletMoveJs* bullet = nullptr;
    f.addScene("s", [&](Scene& s) {
      SceneObject& o = placed(s, "Bullet", {0, 0, 0});
      o.setLocalRotation(math::euler({0, 90, 0}));  // flies along +x
      bullet = &o.addComponent<bulletMoveJs>();
      bullet->speed = k.speed;
      bullet->speedMax = k.speedMax;
      bullet->speedMulti = k.speedMulti;
    });
    f.start("s");
    float x = 0;
    for (float step : k.steps) {
      f.frames(1);
      x += step;
      // The tolerance is 1% of the distance so far. After the ten default steps that is 640 of
      // 64000, still less than one growth of 1000.
      EXPECT_NEAR(f.at("Bullet").position().x, x, 1e-2f * x);
    }
  }
}

TEST(bulletMoveJs, LivesItsLifetimeInSecondsAtAnyFrameRate) {
  for (double fps : {30.0, 120.0}) {
    SCOPED_TRACE(fps);
    KitFixture f(fps);
    f.addScene("s", [](Scene& s) {
      auto& b = placed(s, "Bullet", {0, 0, 0}).addComponent<bulletMoveJs>();
      b.lifetime = 1.0f;
      // Starting at the top speed rules out growth, so the bullet moves one unit a frame and its z
      // counts the frames.
      b.speed = b.speedMax = 1.0f;
    });
    f.start("s");
    // 27 frames at 30 fps or 108 at 120, both 0.9 s into the 1 s life.
    f.frames(static_cast<int>(fps * 0.9));
    ASSERT_NE(f.scene().findPath("Bullet"), nullptr);
    // More frames, more distance: the step is per frame.
    EXPECT_NEAR(f.at("Bullet").position().z, static_cast<float>(static_cast<int>(fps * 0.9)), 1.5f);
    // 6 or 24 more frames bring the age to 1.1 s, past the lifetime.
    f.frames(static_cast<int>(fps * 0.2));
    EXPECT_EQ(f.scene().findPath("Bullet"), nullptr);
  }
}

TEST(BulletTarget, MovesTowardTheTargetWithoutOvershootAndStaysWithoutOne) {
  // The target is found when the marker is enabled, wherever either stands in the scene.
  for (bool markerFirst : {false, true}) {
    SCOPED_TRACE(markerFirst ? "marker listed before the target" : "target listed first");
    KitFixture f;
    f.addScene("s", [markerFirst](Scene& s) {
      if (markerFirst) placed(s, "Marker", {0, 0, 0}).addComponent<BulletTarget>();
      placed(s, "Target", {0.12f, 0, 0});
      if (!markerFirst) placed(s, "Marker", {0, 0, 0}).addComponent<BulletTarget>();
    });
    f.start("s");
    // The pull is 0.05 a frame; the third frame has only 0.02 left and covers just that, and the
    // fourth stays put.
    const float expected[] = {0.05f, 0.10f, 0.12f, 0.12f};
    for (float x : expected) {
      f.frames(1);
      EXPECT_NEAR(f.at("Marker").position().x, x, 1e-5f);
    }
  }

  // With no target the marker must not move; starting at x = 1 would expose a drift toward the
  // origin.
  KitFixture g;
  g.addScene("s", [](Scene& s) { placed(s, "Marker", {1, 0, 0}).addComponent<BulletTarget>(); });
  g.start("s");
  g.frames(5);
  EXPECT_EQ(g.at("Marker").position(), (Vec3{1, 0, 0}));
}
