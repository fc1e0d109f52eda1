// Input locks: the player stands while any object carrying a lock is shown (a cut-scene's
// camera, a dialogue, an outcome panel) and walks again once the last of them is hidden.

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "platform/kit/CharacterAnimatorLayer.h"
#include "platform/kit/InputLock.h"
#include "platform/kit/MeleeCombatInput.h"
#include "platform/kit/ThirdPersonInput.h"

namespace sf::test {
namespace {

struct LockTest : KitFixture {
  SceneObject* player = nullptr;
  SceneObject* camera = nullptr;
  SceneObject* panel = nullptr;
  ThirdPersonInput* in = nullptr;

  void begin(bool cameraShown, bool panelShown, bool melee = false) {
    addScene("s", [&](Scene& s) {
      ground(s);
      player = &placed(s, "Player", {0, 0, 0});
      characterBody(*player);
      player->addComponent<CharacterAnimatorLayer>();
      if (melee)
        in = &player->addComponent<MeleeCombatInput>();
      else
        in = &player->addComponent<ThirdPersonInput>();
      camera = &placed(s, "CutsceneCamera", {0, 2, -4});
      camera->addComponent<InputLock>().input = in;
      camera->setActive(cameraShown);
      panel = &placed(s, "Panel", {0, 0, 0});
      panel->addComponent<InputLock>().input = in;
      panel->setActive(panelShown);
    });
    start("s");
    frames(1);
    input().setVirtualAxis("Vertical", 1.0f);
  }
  /// Distance walked forward over half a second.
  float walked() {
    const float z = player->position().z;
    run(0.5);
    return player->position().z - z;
  }
};

TEST(InputLock, HoldsThePlayerWhileAnyLockIsShown) {
  LockTest t;
  t.begin(true, false);
  EXPECT_TRUE(t.in->lockInput);
  EXPECT_NEAR(t.walked(), 0.0f, 1e-4f);

  // A panel comes up while the cut-scene camera is still on; the camera then goes: the
  // panel's lock keeps the player standing from the very next frame.
  t.panel->setActive(true);
  t.camera->setActive(false);
  EXPECT_TRUE(t.in->lockInput);
  EXPECT_NEAR(t.walked(), 0.0f, 1e-4f);

  t.panel->setActive(false);
  EXPECT_FALSE(t.in->lockInput);
  EXPECT_GT(t.walked(), 1.0f);

  // Shown again, a lock holds again; hiding it twice over (a parent and itself) releases once.
  t.camera->setActive(true);
  EXPECT_TRUE(t.in->lockInput);
  t.camera->setActive(false);
  t.camera->setActive(false);
  EXPECT_EQ(t.in->heldLocks, 0);
  EXPECT_FALSE(t.in->lockInput);
}

TEST(InputLock, StopsAWalkingPlayerWhateverHisInput) {
  for (bool melee : {false, true}) {
    SCOPED_TRACE(melee ? "melee combat input" : "third-person input");
    LockTest t;
    t.begin(false, false, melee);
    EXPECT_GT(t.walked(), 1.0f);
    // A cut-scene starts while he walks, the stick still pushed: he stops at once.
    t.camera->setActive(true);
    EXPECT_NEAR(t.walked(), 0.0f, 0.05f);
    EXPECT_NEAR(t.walked(), 0.0f, 1e-4f);
    t.camera->setActive(false);
    EXPECT_GT(t.walked(), 1.0f);
  }
}

TEST(InputLock, SceneWithoutShownLocksLeavesTheInputFree) {
  LockTest t;
  t.begin(false, false);
  EXPECT_FALSE(t.in->lockInput);
  EXPECT_GT(t.walked(), 1.0f);
}

}  // namespace
}  // namespace sf::test
