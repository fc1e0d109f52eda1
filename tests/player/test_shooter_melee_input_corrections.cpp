// The shooter input's arm, hand and head corrections on the shooter range: the right arm and
// hand putting the gun on the aim point (and holding beyond the hand-angle limit, except in
// the scope camera mode), the recoil pose, the spine offset by stance, and the left hand on
// the grip with its weight fading by what the player does.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../weapons/ShooterFixture.h"
#include "platform/input/InputState.h"
#include "support/AllocationCounter.h"

using namespace sf;
using namespace sf::test;

namespace {

// Set-ups see the player as "Player"; once he has taken the kit's single-instance slot he is
// "Player Instance".
constexpr const char* kPistol = "Player/RightUpperArm/RightHand/Pistol";
constexpr const char* kArm = "Player Instance/RightUpperArm";
constexpr const char* kHand = "Player Instance/RightUpperArm/RightHand";
constexpr const char* kGun = "Player Instance/RightUpperArm/RightHand/Pistol";
constexpr const char* kLeftArm = "Player Instance/Spine/LeftUpperArm";
constexpr const char* kLeftForearm = "Player Instance/Spine/LeftUpperArm/LeftLowerArm";
constexpr const char* kLeftHand = "Player Instance/Spine/LeftUpperArm/LeftLowerArm/LeftHand";
constexpr float kRadToDeg = 57.2957795f;

/// Degrees between the gun's line and the line from the gun to the aim point.
float offAim(ShooterRange& r) {
  const SceneObject& pistol = r.at(kGun);
  return math::angle(pistol.forward(), r.shooter->aimPosition - pistol.position());
}

/// Degrees by which the gun's line points above (+) the line from the gun to the aim point.
float aboveAim(ShooterRange& r) {
  const SceneObject& pistol = r.at(kGun);
  const Vec3 toAim = glm::normalize(r.shooter->aimPosition - pistol.position());
  return (std::asin(pistol.forward().y) - std::asin(toAim.y)) * kRadToDeg;
}

/// Aims and holds the aim long enough for the aim weight and the smoothing to settle.
void settleAim(ShooterRange& r) {
  r.aim();
  r.run(5);
}

/// A thin wall just behind the player on his right, in front of the aiming camera on its
/// shoulder: the view ray stops there, so the muzzle-to-aim line points back toward the
/// camera, far beyond the limit. The camera's way from the player's head passes left of it,
/// so the camera stays where it is.
SceneObject& wallBehindThePlayer(Scene& s) {
  return solidBox(s, "CloseWall", {1.69f, 1.5f, -0.3f}, {2.8f, 3, 0.05f});
}

TEST(vShooterMeleeInputCorrections, TheArmAndHandPutTheGunOnTheAimPoint) {
  struct Case {
    const char* what;
    bool alignArm, alignHand;
  };
  const Case cases[] = {
      {"arm and hand", true, true},
      {"hand only", false, true},
      {"arm only", true, false},
      {"neither", false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShooterRange r;
    r.open([&](Scene& s, ShooterRange&) {
      auto* gun = s.findPath(kPistol)->getComponent<vShooterWeapon>();
      gun->alignRightUpperArmToAim = k.alignArm;
      gun->alignRightHandToAim = k.alignHand;
    });
    r.camera->mouseY = -15;  // look up: the aim point is well off the gun's animated line
    settleAim(r);
    const SceneObject& arm = r.at(kArm);
    const SceneObject& hand = r.at(kHand);
    const float armTurn = math::angle(arm.rotation(), math::kIdentity);  // bind pose: identity
    const float handTurn = math::angle(hand.localRotation(), math::kIdentity);
    if (k.alignHand) {
      EXPECT_LT(offAim(r), 0.3f);
      // The hand step keeps the recoil blend up to date even when the arm step does not run.
      EXPECT_GT(r.shooter->rightRotationWeight, 0.95f);
    }
    if (k.alignArm) {
      EXPECT_GT(armTurn, 5.0f);
    } else {
      EXPECT_LT(armTurn, 0.01f);  // the arm keeps its animated pose
    }
    if (k.alignArm && !k.alignHand) {
      // The arm alone lines the gun up with the shoulder-to-aim line; the hand is not turned.
      EXPECT_LT(math::angle(r.at(kGun).forward(), r.shooter->aimPosition - arm.position()), 0.3f);
      EXPECT_LT(handTurn, 0.01f);
    }
    if (!k.alignArm && !k.alignHand) {
      EXPECT_GT(offAim(r), 10.0f);
      EXPECT_EQ(r.shooter->rightRotationWeight, 0.0f);
    }
  }
}

TEST(vShooterMeleeInputCorrections, BeyondTheHandAngleTheArmAndHandHoldExceptInScopeView) {
  struct Case {
    const char* what;
    bool wall, scope;
    float limit;  // the weapon manager's max hand angle once the aim has settled
    bool follows;
  };
  const Case cases[] = {
      {"within the limit they follow", false, false, 60, true},
      {"beyond the limit they hold", true, false, 60, false},
      {"a limit no view meets holds them too", false, false, 0, false},
      {"in the scope camera mode there is no limit", false, true, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShooterRange r;
    r.open([](Scene& s, ShooterRange&) {
      SceneObject* pistol = s.findPath(kPistol);
      pistol->getComponent<vShooterWeapon>()->scopeTarget =
          &placed(s, "Scope", {0, 0.1f, 0}, pistol);
      wallBehindThePlayer(s).setActive(false);
    });
    settleAim(r);
    if (k.scope) {
      r.press("Z");
      r.frames(2);
      ASSERT_TRUE(r.canvas->isScopeCameraActive);
    }
    // The corrections use the aim point of the pass before: one pass to see the wall.
    r.at("CloseWall").setActive(k.wall);
    r.frames(2);
    r.manager->maxHandAngle = k.limit;
    const Quat arm = r.shooter->upperArmRotation, hand = r.shooter->handRotation;
    r.camera->mouseY = -20;  // the aim moves up
    r.run(1);
    const float armMoved = math::angle(r.shooter->upperArmRotation, arm);
    const float handMoved = math::angle(r.shooter->handRotation, hand);
    if (k.follows) {
      EXPECT_GT(armMoved, 5.0f);
      EXPECT_GT(handMoved, 5.0f);
    } else {
      EXPECT_EQ(r.shooter->upperArmRotation, arm);
      EXPECT_EQ(r.shooter->handRotation, hand);
    }
    // Held or not, the stored rotations are what the bones show.
    EXPECT_LT(math::angle(r.at(kArm).rotation(), r.shooter->upperArmRotation), 0.01f);
    EXPECT_LT(math::angle(r.at(kHand).rotation(), r.shooter->handRotation), 0.01f);
  }
}

TEST(vShooterMeleeInputCorrections, AStoredRotationThatIsNoRotationIsNeverWrittenToTheBone) {
  // A first aim beyond the limit keeps the smoothed rotations at their start; written to the
  // bones they would throw the arm out of its pose. The arm keeps its animated pose instead,
  // and follows the aim as soon as the view is back within the limit.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Quat start;
  };
  const Case cases[] = {
      {"the all-zero start", Quat{0, 0, 0, 0}},
      {"not a number", Quat{nan, 0, 0, 0}},
  };
  const Quat armPose = math::euler({0, 0, 25}), handPose = math::euler({10, 0, 0});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShooterRange r;
    r.open([&](Scene& s, ShooterRange&) {
      s.findPath("Player/RightUpperArm")->setLocalRotation(armPose);
      s.findPath("Player/RightUpperArm/RightHand")->setLocalRotation(handPose);
      wallBehindThePlayer(s);
    });
    r.shooter->upperArmRotation = k.start;
    r.shooter->handRotation = k.start;
    r.aim();
    r.run(1);
    ASSERT_TRUE(r.shooter->isAiming);
    ASSERT_TRUE(r.shooter->aimConditions);
    EXPECT_LT(math::angle(r.at(kArm).rotation(), armPose), 0.01f);
    EXPECT_LT(math::angle(r.at(kHand).localRotation(), handPose), 0.01f);

    r.at("CloseWall").setActive(false);
    r.run(5);
    EXPECT_LT(offAim(r), 0.3f);
  }
}

TEST(vShooterMeleeInputCorrections, ARoundFiredKicksTheGunUpAndAnEmptyClickDoesNot) {
  struct Case {
    const char* what;
    int rounds;
    bool kicks;
  };
  const Case cases[] = {
      {"a round fired", 12, true},
      {"an empty click", 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShooterRange r;
    r.open([&](Scene& s, ShooterRange&) {
      auto* gun = s.findPath(kPistol)->getComponent<vShooterWeapon>();
      gun->recoilUp = 8;
      gun->shootFrequency = 0.5f;
      gun->ammo = k.rounds;
    });
    r.manager->applyRecoilToCamera = false;  // the aim point stays where it was
    settleAim(r);
    EXPECT_NEAR(aboveAim(r), 0.0f, 0.3f);
    r.press("Mouse0");
    r.run(0.2);
    ASSERT_TRUE(r.manager->isShooting);  // the lock-out is on in both cases
    if (k.kicks) {
      EXPECT_GT(aboveAim(r), 4.0f);  // toward the recoil line, 8 degrees above the aim
      EXPECT_LT(aboveAim(r), 8.5f);
      EXPECT_LT(r.shooter->rightRotationWeight, 0.3f);
    } else {
      EXPECT_NEAR(aboveAim(r), 0.0f, 0.3f);
      EXPECT_GT(r.shooter->rightRotationWeight, 0.95f);
    }
    r.run(1.5);  // the lock-out is over: back on the aim
    EXPECT_NEAR(aboveAim(r), 0.0f, 0.3f);
  }
}

TEST(vShooterMeleeInputCorrections, TheSpineOffsetFollowsTheStanceWhileAiming) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    auto* gun = s.findPath(kPistol)->getComponent<vShooterWeapon>();
    gun->headTrackOffset = {10, 20};
    gun->headTrackOffsetCrouch = {25, -10};
  });
  HeadTrack& head = *r.player->getComponent<HeadTrack>();
  const SceneObject& spine = r.at("Player Instance/Spine");
  ASSERT_FLOAT_EQ(head.smooth, 10.0f);

  // The first pass closes smoothing x frame time (10 x 0.02) of the gap.
  r.hold("Mouse1");
  r.frames(1);
  ASSERT_TRUE(r.shooter->isAiming);
  EXPECT_NEAR(head.offsetSpine.x, 10.0f * 0.2f, 1e-4f);
  EXPECT_NEAR(head.offsetSpine.y, 20.0f * 0.2f, 1e-4f);

  struct Step {
    const char* what;
    bool aim, crouch;
    Vec2 target;
  };
  const Step steps[] = {
      {"aiming standing", true, false, {10, 20}},
      {"crouching while aiming", true, true, {25, -10}},
      {"standing up while aiming", true, false, {10, 20}},
      {"letting go of the aim", false, false, {0, 0}},
  };
  for (const Step& k : steps) {
    SCOPED_TRACE(k.what);
    if (k.aim)
      r.hold("Mouse1");
    else
      r.release("Mouse1");
    r.player->isCrouching = k.crouch;
    r.run(3);
    EXPECT_NEAR(head.offsetSpine.x, k.target.x, 1e-3f);
    EXPECT_NEAR(head.offsetSpine.y, k.target.y, 1e-3f);
    // The spine is bent by the offset: x down about the character's right, y to its right.
    const Quat relative = glm::inverse(r.player->sceneObject().rotation()) * spine.rotation();
    EXPECT_LT(math::angle(relative, math::euler({k.target.x, k.target.y, 0})), 0.05f);
  }
}

TEST(vShooterMeleeInputCorrections, TheLeftHandHoldsTheGripUnlessWhatThePlayerDoesForbidsIt) {
  struct Case {
    const char* what;
    std::function<void(Scene&, ShooterRange&)> setUp;
    std::function<void(ShooterRange&)> act;
    bool holds;
    Vec3 offset{0.0f};  // the weapon manager's IK position offset
    Vec3 turn{0.0f};    // and rotation offset
  };
  auto gun = [](Scene& s) { return s.findPath(kPistol)->getComponent<vShooterWeapon>(); };
  auto nothing = [](ShooterRange&) {};
  auto aim = [](ShooterRange& r) { r.aim(); };
  auto walk = [](ShooterRange& r) { r.hold("W"); };
  auto strafe = [](ShooterRange& r) {
    r.aim();
    r.hold("W");
  };
  auto high = [](Scene& s, ShooterRange&) { s.findPath("Player")->setLocalPosition({0, 40, 0}); };
  const Case cases[] = {
      {"standing with the gun", {}, nothing, true},
      {"aiming", {}, aim, true},
      {"aiming, with the hand's offsets",
       [](Scene& s, ShooterRange&) {
         auto* m = s.findPath("Player")->getComponent<WeaponManager>();
         m->ikPositionOffset = {0.02f, 0.01f, -0.03f};
         m->ikRotationOffset = {0, 0, 20};
       },
       aim,
       true,
       {0.02f, 0.01f, -0.03f},
       {0, 0, 20}},
      {"standing still, no grip when idle",
       [=](Scene& s, ShooterRange&) { gun(s)->useIkOnIdle = false; }, nothing, false},
      {"walking freely", {}, walk, true},
      {"walking freely, no grip when free",
       [=](Scene& s, ShooterRange&) { gun(s)->useIkOnFree = false; }, walk, false},
      {"strafing, no grip when strafing",
       [=](Scene& s, ShooterRange&) { gun(s)->useIkOnStrafe = false; }, strafe, false},
      {"movement locked", {}, [](ShooterRange& r) { r.player->lockMovement = true; }, false},
      {"in the air", high, nothing, false},
      {"in the air, aiming", high, aim, true},
      {"a gun without a grip", [=](Scene& s, ShooterRange&) { gun(s)->handIKTarget = nullptr; },
       aim, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShooterRange r;
    r.open(k.setUp);
    k.act(r);
    r.run(1.5);
    const SceneObject& hand = r.at(kLeftHand);
    if (k.holds) {
      EXPECT_GT(r.shooter->lIKWeight, 0.999f);
      const SceneObject& grip = r.at(std::string(kGun) + "/Grip");
      const Vec3 goal = grip.position() + grip.right() * k.offset.x + grip.up() * k.offset.y +
                        grip.forward() * k.offset.z;
      EXPECT_LT(math::distance(hand.position(), goal), 2e-3f);
      EXPECT_LT(math::angle(hand.rotation(), grip.rotation() * math::euler(k.turn)), 0.5f);
    } else {
      EXPECT_LT(r.shooter->lIKWeight, 1e-3f);
      EXPECT_LT(math::angle(hand.localRotation(), math::kIdentity), 0.1f);  // its animated pose
    }
  }
}

TEST(vShooterMeleeInputCorrections, TheGripIsLetGoDuringAReloadOrAnEquipAndTakenAgainAfter) {
  const std::pair<const char*, std::function<void(ShooterRange&)>> cases[] = {
      {"reload",
       [](ShooterRange& r) {
         r.gun->ammo = 3;
         r.press("R");
       }},
      {"equip", [](ShooterRange& r) { r.player->getComponent<Animator>()->play("Equip"); }},
  };
  for (const auto& [what, start] : cases) {
    SCOPED_TRACE(what);
    ShooterRange r;
    r.open();
    r.run(1.5);
    ASSERT_GT(r.shooter->lIKWeight, 0.999f);
    start(r);
    r.run(0.9);  // the one-second animation still plays
    EXPECT_TRUE(r.shooter->isReloading || r.shooter->isEquipping);
    EXPECT_LT(r.shooter->lIKWeight, 1e-3f);
    r.run(1.6);
    EXPECT_FALSE(r.shooter->isReloading || r.shooter->isEquipping);
    EXPECT_GT(r.shooter->lIKWeight, 0.999f);
  }
}

TEST(vShooterMeleeInputCorrections, WithTheLeftIKOffTheSolverLeavesTheLeftArmAlone) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    s.findPath("Player")->getComponent<WeaponManager>()->useLeftIK = false;
  });
  r.aim();
  r.run(1.5);
  EXPECT_EQ(r.shooter->lIKWeight, 0.0f);
  EXPECT_FALSE(r.shooter->leftIK.has_value());  // not even made
  for (const char* bone : {kLeftArm, kLeftForearm, kLeftHand})
    EXPECT_EQ(r.at(bone).localRotation(), math::kIdentity) << bone;
}

TEST(vShooterMeleeInputCorrections, TheCorrectionsAllocateNothing) {
  ShooterRange r;
  r.open();
  settleAim(r);  // aiming, the left hand on the grip: all four at work
  ASSERT_GT(r.shooter->lIKWeight, 0.999f);
  CountAllocations count;
  for (int i = 0; i < 50; ++i) {
    r.shooter->SetHeadTrackOffSet();
    r.shooter->RotateRightArm();
    r.shooter->RotateRightHand();
    r.shooter->UpdateLeftIK();
  }
  EXPECT_EQ(count.count(), 0u);
}

}  // namespace
