// The shooter input: aiming and its conditions, the aim point and its freeze in scope view,
// the reticle, camera states by stance, the camera shoulder, the animator parameters, the
// shot binding's press across frames without a physics step, and the on-screen joystick.

#include <gtest/gtest.h>

#include "../weapons/ShooterFixture.h"
#include "platform/input/InputState.h"
#include "platform/kit/MeleeManager.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/TouchButton.h"
#include "player/OnScreenJoystick.h"

using namespace sf;
using namespace sf::test;

namespace {

TEST(vShooterMeleeInput, AimingStrafesShowsTheReticleAndTurnsOnTheGunsAim) {
  {
    ShooterRange r;
    r.open();
    EXPECT_FALSE(r.shooter->isAiming);
    EXPECT_FALSE(r.player->isStrafing);
    r.aim();
    EXPECT_TRUE(r.shooter->isAiming);
    EXPECT_TRUE(r.player->isStrafing);  // free with strafe: aiming strafes
    EXPECT_TRUE(r.canvas->isAimActive);
    EXPECT_TRUE(r.at("Canvas/Aim/Reticle").activeSelf());
    EXPECT_TRUE(r.gun->isAiming);
    EXPECT_TRUE(r.player->getComponent<HeadTrack>()->alwaysFollowCamera);
    r.release("Mouse1");
    r.frames(2);
    EXPECT_FALSE(r.shooter->isAiming);
    EXPECT_FALSE(r.player->isStrafing);  // toggled back exactly once
    EXPECT_FALSE(r.canvas->isAimActive);
    EXPECT_FALSE(r.gun->isAiming);
  }
  // Only strafe: the strafing flag is never touched.
  ShooterRange only;
  only.open([](Scene& s, ShooterRange&) {
    s.findPath("Player")->getComponent<vThirdPersonController>()->locomotionType =
        LocomotionType::OnlyStrafe;
  });
  const bool strafing = only.player->isStrafing;
  only.aim();
  only.release("Mouse1");
  only.frames(2);
  EXPECT_EQ(only.player->isStrafing, strafing);
}

TEST(vShooterMeleeInput, EachDeviceDrivesTheShooterThroughItsColumnOfBindings) {
  struct Case {
    InputDevice device;
    const char *aim, *shot, *reload, *side, *scope;
  };
  const Case cases[] = {
      {InputDevice::Keyboard, "Mouse1", "Mouse0", "R", "Tab", "Z"},
      {InputDevice::Gamepad, "LT", "RT", "LB", "RightStickClick", "RB"},
      {InputDevice::Touch, "LT", "RT", "LB", "RightStickClick", "RB"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.aim);
    ShooterRange r;
    r.open([](Scene& s, ShooterRange&) {
      SceneObject* pistol = s.findPath("Player/RightUpperArm/RightHand/Pistol");
      pistol->getComponent<vShooterWeapon>()->scopeTarget =
          &placed(s, "Scope", {0, 0.1f, 0}, pistol);
    });
    r.input().setDevice(k.device);
    r.gun->ammo = 5;
    r.hold(k.aim);
    r.frames(3);
    EXPECT_TRUE(r.shooter->isAiming);
    // A held trigger fires a semi-automatic gun once.
    r.hold(k.shot);
    r.frames(10);
    r.release(k.shot);
    r.frames(2);
    EXPECT_EQ(r.shots(), 1);
    r.press(k.scope);
    r.frames(2);
    EXPECT_TRUE(r.shooter->isUsingScopeView);
    r.press(k.side);
    r.frames(2);
    EXPECT_TRUE(r.shooter->isCameraRightSwitched);
    r.release(k.aim);
    r.frames(2);
    EXPECT_FALSE(r.shooter->isAiming);
    EXPECT_FALSE(r.shooter->isUsingScopeView);
    // With a gun in hand the reload control reloads and never blocks.
    r.hold(k.reload);
    r.frames(2);
    EXPECT_EQ(r.gun->ammo, 12);
    EXPECT_FALSE(r.shooter->isBlocking);
    r.release(k.reload);
  }
}

TEST(vShooterMeleeInput, OnTouchTheMeleeControlsGiveWayToTheGunWhileAiming) {
  // A melee fighter with a gun: "RT" is the strong attack while he does not aim and the
  // trigger while he aims; "LB" reloads and never blocks while the gun is in hand.
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) { s.findPath("Player")->addComponent<MeleeManager>(); });
  r.input().setDevice(InputDevice::Touch);
  AnimatorPlayback& anim = *r.player->getComponent<Animator>()->playback();
  r.press("RT");
  r.frames(2);
  EXPECT_EQ(anim.isTriggerSet("StrongAttack"), true);
  EXPECT_EQ(r.shots(), 0);
  anim.resetTrigger("StrongAttack");

  r.hold("LT");
  r.frames(3);
  r.press("RT");
  r.frames(2);
  EXPECT_EQ(r.shots(), 1);
  EXPECT_EQ(anim.isTriggerSet("StrongAttack"), false);

  r.release("LT");
  r.frames(2);
  r.hold("LB");
  r.frames(3);
  EXPECT_FALSE(r.shooter->isBlocking);
  EXPECT_EQ(r.gun->ammo, 12);  // the shot round is back: "LB" reloaded
}

TEST(vShooterMeleeInput, AimingInActionsAndJumps) {
  struct Case {
    const char* what;
    bool aimHeld, rolling, customAction, jumping, reloading;
    bool aiming;
  };
  const Case cases[] = {
      {"the binding aims", true, false, false, false, false, true},
      {"a plain jump follows the binding", true, false, false, true, false, true},
      {"a plain jump without the binding", false, false, false, true, false, false},
      {"a roll stops the aim", true, true, false, false, false, false},
      {"a custom action stops the aim", true, false, true, false, false, false},
      {"a jump inside an action aims without the binding", false, true, false, true, false, true},
      {"a reload stops the aim", true, false, false, false, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShooterRange r;
    r.open();
    if (k.aimHeld) r.hold("Mouse1");
    r.frames(1);
    r.player->isRolling = k.rolling;
    r.player->customAction = k.customAction;
    r.player->isJumping = k.jumping;
    r.shooter->isReloading = k.reloading;
    r.shooter->AimInput();
    EXPECT_EQ(r.shooter->isAiming, k.aiming);
  }
}

TEST(vShooterMeleeInput, OnlyFreeLocomotionLogsAndDoesNotAim) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    s.findPath("Player")->getComponent<vThirdPersonController>()->locomotionType =
        LocomotionType::OnlyFree;
  });
  r.aim();
  EXPECT_FALSE(r.shooter->isAiming);
  EXPECT_GE(r.logged("Shooter behaviour needs to be OnlyStrafe or Free with Strafe. \n Please "
                     "change the Locomotion Type."),
            3);
}

TEST(vShooterMeleeInput, AWallCloseInFrontBlocksTheAim) {
  {
    ShooterRange r;
    r.open([](Scene& s, ShooterRange&) { solidBox(s, "Wall", {0, 1.5f, 0.8f}, {4, 3, 0.2f}); });
    r.aim();
    r.press("Mouse0");
    r.frames(2);
    EXPECT_FALSE(r.shooter->aimConditions);
    EXPECT_FALSE(r.canvas->isValid);
    EXPECT_FALSE(r.canvas->onWorldPosition);  // at the screen centre
    EXPECT_EQ(r.player->getComponent<Animator>()->getBool("CanAim"), false);
    EXPECT_FALSE(r.gun->isAiming);  // aiming, but not with clear conditions
    EXPECT_EQ(r.bullets(), 0);
    EXPECT_LT(r.shooter->aimWeight, 0.1f);
  }
  ShooterRange clear;
  clear.open();
  clear.aim();
  EXPECT_TRUE(clear.shooter->aimConditions);
  EXPECT_TRUE(clear.canvas->isValid);
  EXPECT_TRUE(clear.canvas->onWorldPosition);
  EXPECT_EQ(clear.player->getComponent<Animator>()->getBool("CanAim"), true);
}

TEST(vShooterMeleeInput, TheReticleShowsWhereTheMuzzlesLineIsStopped) {
  // A rail below the camera's line of sight but across the line from the muzzle to the aim
  // point: the aim point stays on the target, the reticle goes onto the rail.
  ShooterRange r;
  r.open();
  r.aim();
  const Vec3 aimPoint = r.shooter->aimPosition;
  EXPECT_TRUE(r.canvas->onWorldPosition);
  EXPECT_NEAR(math::distance(r.canvas->aimWorldPosition, aimPoint), 0.0f, 1e-3f);
  const Vec3 middle = (r.gun->muzzle->position() + aimPoint) * 0.5f;
  solidBox(r.scene(), "Rail", middle, {1, 0.1f, 0.1f});
  r.frames(3);
  EXPECT_TRUE(r.shooter->aimConditions);
  EXPECT_NEAR(math::distance(r.shooter->aimPosition, aimPoint), 0.0f, 1e-3f);
  EXPECT_TRUE(r.canvas->isValid);
  EXPECT_NEAR(r.canvas->aimWorldPosition.z, middle.z - 0.05f, 0.05f);
}

TEST(vShooterMeleeInput, TheAimPointFollowsTheViewAndItsDistanceFreezesInScopeView) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    SceneObject* pistol = s.findPath("Player/RightUpperArm/RightHand/Pistol");
    pistol->getComponent<vShooterWeapon>()->scopeTarget = &placed(s, "Scope", {0, 0.1f, 0}, pistol);
  });
  r.aim();
  const SceneObject& cam = r.at("Main Camera");
  // The target's capsule stands 10 units ahead.
  EXPECT_NEAR(r.shooter->aimPosition.z, 9.65f, 0.02f);  // the capsule's rounded top
  EXPECT_NEAR(r.shooter->lastAimDistance, math::distance(cam.position(), r.shooter->aimPosition),
              1e-3f);
  const float before = r.shooter->lastAimDistance;

  r.press("Z");
  r.frames(2);
  ASSERT_TRUE(r.shooter->isUsingScopeView);
  EXPECT_TRUE(r.canvas->isScopeCameraActive);
  EXPECT_TRUE(r.at("ScopeCamera").activeSelf());
  r.at("Target").setActive(false);  // the view now reaches nothing
  r.frames(3);
  EXPECT_FLOAT_EQ(r.shooter->lastAimDistance, before);
  EXPECT_FLOAT_EQ(r.at("ScopeCamera").getComponent<Camera>()->fieldOfView, 1.0f);  // zoom 60
  r.press("Z");
  r.frames(2);
  EXPECT_FALSE(r.shooter->isUsingScopeView);
  EXPECT_FLOAT_EQ(r.shooter->lastAimDistance, 100.0f);

  // Without the gun's ray option the point is 100 units straight ahead of the camera.
  r.at("Target").setActive(true);
  r.gun->raycastAimTarget = false;
  r.frames(2);
  EXPECT_NEAR(math::distance(r.shooter->aimPosition, cam.position()), 100.0f, 1e-3f);
}

TEST(vShooterMeleeInput, TheScopeViewNeedsAimingAndClearConditions) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    SceneObject* pistol = s.findPath("Player/RightUpperArm/RightHand/Pistol");
    pistol->getComponent<vShooterWeapon>()->scopeTarget = &placed(s, "Scope", {0, 0.1f, 0}, pistol);
  });
  r.press("Z");
  r.frames(2);
  EXPECT_FALSE(r.shooter->isUsingScopeView);  // not aiming
  r.aim();
  r.press("Z");
  r.frames(2);
  EXPECT_TRUE(r.shooter->isUsingScopeView);
  EXPECT_TRUE(r.gun->usingScope);
  solidBox(r.scene(), "Wall", {0, 1.5f, 0.8f}, {4, 3, 0.2f});
  r.frames(3);
  EXPECT_FALSE(r.shooter->isUsingScopeView);  // the aim conditions failed
  EXPECT_FALSE(r.canvas->isScopeCameraActive);
}

TEST(vShooterMeleeInput, CameraStatesByStance) {
  struct Case {
    const char* what;
    bool gun, aim, crouch, strafe, custom;
    const char* state;
  };
  const Case cases[] = {
      {"armed, standing", true, false, false, false, false, "Default"},
      {"armed, aiming", true, true, false, false, false, "Aiming"},
      {"crouching wins over aiming", true, true, true, false, false, "Crouch"},
      {"unarmed, strafing", false, false, false, true, false, "Strafing"},
      {"the custom request wins", true, false, false, false, true, "Cutscene"},
      {"but not while strafing", true, true, false, false, true, "Aiming"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShooterRange r;
    r.open([&](Scene& s, ShooterRange&) {
      if (!k.gun) s.findPath("Player/RightUpperArm/RightHand/Pistol")->setParent(nullptr);
      auto* in = s.findPath("Player")->getComponent<vShooterMeleeInput>();
      in->changeCameraState = k.custom;
      in->customCameraState = "Cutscene";
      in->customlookAtPoint = "Head";
    });
    if (k.aim) r.aim();
    if (k.crouch) r.player->isCrouching = true;
    if (k.strafe) r.player->isStrafing = true;
    r.frames(2);
    EXPECT_EQ(r.camera->currentStateName, k.state);
  }
}

TEST(vShooterMeleeInput, TheCameraSideFlipsAndFlipsBack) {
  ShooterRange r;
  r.open();
  r.press("Tab");
  r.frames(2);
  EXPECT_TRUE(r.shooter->isCameraRightSwitched);
  EXPECT_EQ(r.camera->switchRight, -1.0f);
  EXPECT_LT(r.at("Main Camera").position().x, 0.0f);  // over the other shoulder
  EXPECT_FALSE(r.player->isStrafing);  // with a gun in hand Tab is not the strafe toggle
  r.press("Tab");
  r.frames(2);
  EXPECT_FALSE(r.shooter->isCameraRightSwitched);
  EXPECT_EQ(r.camera->switchRight, 1.0f);
}

TEST(vShooterMeleeInput, AnimatorParametersFollowTheGunAndTheAim) {
  ShooterRange r;
  r.open();
  Animator& anim = *r.player->getComponent<Animator>();
  const int arms = anim.layerIndex("OnlyArms");
  r.frames(100);
  // Holding the gun without aiming: the arms layer fades in, the move set rests at 0.
  EXPECT_GT(anim.layerWeight(arms), 0.95f);
  EXPECT_NEAR(*anim.getFloat("MoveSet_ID"), 0.0f, 1e-3f);
  EXPECT_NEAR(*anim.getFloat("UpperBody_ID"), 1.0f, 1e-2f);  // 1.2 truncated
  EXPECT_EQ(*anim.getBool("IsAiming"), false);
  r.aim();
  r.frames(100);
  EXPECT_LT(anim.layerWeight(arms), 0.05f);
  EXPECT_NEAR(*anim.getFloat("MoveSet_ID"), 2.0f, 1e-2f);  // 2.7 truncated
  EXPECT_EQ(*anim.getInt("AttackID"), 3);                  // 3.9 truncated
  EXPECT_EQ(*anim.getBool("IsAiming"), true);
}

TEST(vShooterMeleeInput, AMeleeFightersAttackIdGivesWayToTheGunsWhileAiming) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    s.findPath("Player")->addComponent<MeleeManager>().attackID = 7;
  });
  Animator& anim = *r.player->getComponent<Animator>();
  r.frames(2);
  EXPECT_EQ(*anim.getInt("AttackID"), 7);  // the melee manager's while not aiming
  r.aim();
  EXPECT_EQ(*anim.getInt("AttackID"), 3);  // the gun's 3.9, truncated
  r.release("Mouse1");
  r.frames(2);
  EXPECT_EQ(*anim.getInt("AttackID"), 7);
}

TEST(vShooterMeleeInput, AReloadKeepsTheAimOffUntilItsAnimationEnds) {
  ShooterRange r;
  r.open();
  r.gun->ammo = 3;
  r.hold("Mouse1");
  r.press("R");
  r.frames(3);
  EXPECT_TRUE(r.shooter->isReloading);
  EXPECT_FALSE(r.shooter->isAiming);
  EXPECT_TRUE(r.shooter->lockInventory());
  r.run(0.8);
  EXPECT_FALSE(r.shooter->isAiming);
  r.run(0.4);  // the one-second reload is over
  EXPECT_FALSE(r.shooter->isReloading);
  EXPECT_TRUE(r.shooter->isAiming);
}

TEST(vShooterMeleeInput, APressKeptUntilTheNextAimPassFiresAtAnyFrameRate) {
  // At 120 frames per second most frames run no physics step and skip the aim pass; every
  // tap of a semi-automatic gun still fires once.
  ShooterRange r(120);
  r.open();
  r.gun->shootFrequency = 0.0f;
  r.gun->ammo = 100;
  r.hold("Mouse1");
  r.frames(10);
  for (int i = 0; i < 12; ++i) {
    r.press("Mouse0");
    r.frames(3);
  }
  EXPECT_EQ(r.shots(), 12);
}

TEST(vShooterMeleeInput, ADeadPlayerNeitherAimsNorFires) {
  ShooterRange r;
  r.open();
  r.aim();
  r.player->currentHealth = 0;
  r.hold("Mouse0");
  r.press("Mouse0");
  r.frames(5);
  EXPECT_EQ(r.shots(), 0);
}

TEST(vShooterMeleeInput, WithoutAMainCameraNoShotLeaves) {
  // A cut-scene camera is on: the aim point has no view to follow, so a press fires nothing,
  // quietly, and is not kept for when the main camera comes back.
  ShooterRange r;
  r.open();
  r.gun->ammo = 5;
  r.aim();
  const size_t logged = r.rt.log().entries().size();
  r.at("Main Camera").setActive(false);
  r.press("Mouse0");
  r.frames(10);
  EXPECT_EQ(r.shots(), 0);
  EXPECT_EQ(r.bullets(), 0);
  EXPECT_EQ(r.rt.log().entries().size(), logged);
  r.at("Main Camera").setActive(true);
  r.frames(5);
  EXPECT_EQ(r.shots(), 0);
  r.press("Mouse0");
  r.frames(5);
  EXPECT_EQ(r.shots(), 1);
}

TEST(vShooterMeleeInput, WithoutAnAimCanvasItWarnsAndStillFires) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) { s.findPath("Canvas/Aim")->setActive(false); });
  EXPECT_EQ(r.rt.log().count("Don't exist a AimCanvas in current scene", LogLevel::Warning), 1);
  r.aim();
  r.press("Mouse0");
  r.frames(2);
  EXPECT_EQ(r.bullets(), 1);
}

TEST(vShooterMeleeInput, APlayerWithoutAnAnimatorLogsTheMissingReferenceAndRunsOn) {
  // A player authored without an animator: the start and the animator steps end at the
  // missing animator, which is logged; the frames go on.
  KitFixture f;
  f.addScene("s", [](Scene& s) {
    ground(s);
    mainCamera(s);
    SceneObject& o = placed(s, "Player", {0, 0, 0});
    o.setTag("Player");
    characterBody(o);
    o.addComponent<vThirdPersonController>();
    o.addComponent<vShooterMeleeInput>();
    o.addComponent<WeaponManager>();
    o.addComponent<HeadTrack>();
  });
  f.start("s");
  f.frames(5);
  auto* shooter = &*f.scene().findActiveComponent<vShooterMeleeInput>();
  f.rt.guard(shooter, [&] { shooter->UpdateAimBehaviour(); });
  f.rt.guard(shooter, [&] { shooter->UpdateShooterAnimations(); });
  ASSERT_FALSE(f.errors().empty());
  for (const std::string& e : f.errors())
    EXPECT_NE(e.find("missing reference"), std::string::npos) << e;
}

TEST(vShooterMeleeInput, AStrafingPlayerTurnsWithTheCameraOnlyWhenMovingOrAiming) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    s.findPath("Player/RightUpperArm/RightHand/Pistol")->setParent(nullptr);  // unarmed
  });
  r.player->isStrafing = true;
  r.input().setVirtualAxis("Mouse X", 1.0f);  // the camera orbits
  r.frames(10);
  EXPECT_NEAR(r.player->sceneObject().eulerAngles().y, 0.0f,
              1e-3f);  // standing still: keeps facing
  r.input().setVirtualAxis("Vertical", 1.0f);
  r.frames(2);
  r.input().setVirtualAxis("Vertical", 0.0f);
  EXPECT_NEAR(r.player->sceneObject().eulerAngles().y, r.camera->mouseX, 3.5f);
}

TEST(vShooterMeleeInput, WithKeepDirectionTheCameraInputLeavesTheHeadingAlone) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    ShooterRange r;
    r.open([keep](Scene& s, ShooterRange&) {
      s.findPath("Player/RightUpperArm/RightHand/Pistol")->setParent(nullptr);  // unarmed
      s.findPath("Player")->getComponent<vShooterMeleeInput>()->keepDirection = keep;
    });
    r.player->isStrafing = true;
    r.input().setVirtualAxis("Mouse X", 1.0f);  // the camera orbits
    r.input().setVirtualAxis("Vertical", 1.0f);
    r.frames(10);
    ASSERT_GT(std::abs(r.camera->mouseX), 10.0f);
    const float heading = r.player->sceneObject().eulerAngles().y;
    if (keep)
      EXPECT_NEAR(heading, 0.0f, 1e-3f);
    else
      EXPECT_NEAR(heading, r.camera->mouseX, 3.5f);
  }
}

TEST(vShooterMeleeInput, TheAimDirectionIsPitchAndYawRelativeToTheCharacter) {
  ShooterRange r;
  r.open();
  struct Case {
    Vec3 aim;  // relative to the right upper arm at (0.3, 1.4, 0)
    Vec2 direction;
  };
  for (Case k : {Case{{0, 0, 10}, {0, 0}}, Case{{10, 0, 10}, {0, 45}}, Case{{-10, 0, 10}, {0, -45}},
                 Case{{0, -10, 10}, {45, 0}}}) {
    r.shooter->aimPosition = Vec3{0.3f, 1.4f, 0} + k.aim;
    const Vec2 d = r.shooter->AimDirection();
    EXPECT_NEAR(d.x, k.direction.x, 0.01f);
    EXPECT_NEAR(d.y, k.direction.y, 0.01f);
  }
}

TEST(OnScreenJoystick, ScalesAndClampsTheDragAndWorksAfterBeingSwitchedOffAndOn) {
  KitFixture f;
  installPointerInput(f.rt);
  f.addScene("s", [](Scene& s) {
    SceneObject& knob = placed(s, "Knob", {200, 100, 0});
    knob.addComponent<OnScreenJoystick>();
  });
  f.start("s");
  f.frames(1);
  SceneObject& knob = f.at("Knob");
  InputState& in = f.input();
  auto drag = [&](Vec2 offset) {
    f.rt.service<PointerInput>().drag(knob, offset);
    f.frames(1);
  };
  struct Case {
    Vec2 offset;
    Vec2 axes;
  };
  const Case cases[] = {
      {{40, 0}, {0.4f, 0}},       {{-30.7f, 20.9f}, {-0.3f, 0.2f}},  // cut to whole units
      {{300, 0}, {1, 0}},                                            // clamped to the range
      {{60, 80}, {0.6f, 0.8f}},                                      // exactly the range
      {{120, 160}, {0.6f, 0.8f}},                                    // clamped along its direction
  };
  for (const Case& k : cases) {
    drag(k.offset);
    EXPECT_NEAR(in.axis("Horizontal"), k.axes.x, 1e-4f);
    EXPECT_NEAR(in.axis("Vertical"), k.axes.y, 1e-4f);
    EXPECT_NEAR(knob.localPosition().x, 200 + k.axes.x * 100, 1e-3f);
  }
  f.rt.service<PointerInput>().drop(knob);
  f.frames(1);
  EXPECT_EQ(in.axis("Horizontal"), 0.0f);
  EXPECT_EQ(knob.localPosition(), (Vec3{200, 100, 0}));

  // A cut-scene hides the controls and shows them again: the stick still feeds the axes.
  knob.setActive(false);
  f.frames(1);
  knob.setActive(true);
  f.frames(1);
  drag({50, 0});
  EXPECT_NEAR(in.axis("Horizontal"), 0.5f, 1e-4f);
  f.rt.service<PointerInput>().drop(knob);
  f.frames(1);

  // Only one direction in use: the other stays 0.
  knob.getComponent<OnScreenJoystick>()->setEnabled(false);
  knob.getComponent<OnScreenJoystick>()->axesToUse = AxisOption::OnlyVertical;
  knob.getComponent<OnScreenJoystick>()->setEnabled(true);
  drag({50, 50});
  EXPECT_EQ(in.axis("Horizontal"), 0.0f);
  EXPECT_NEAR(in.axis("Vertical"), 0.5f, 1e-4f);
}

TEST(OnScreenJoystick, ARangeOfZeroOrLessKeepsTheKnobAtRestAndTheAxesAtZero) {
  for (int range : {0, -50}) {
    SCOPED_TRACE(range);
    KitFixture f;
    installPointerInput(f.rt);
    f.addScene("s", [range](Scene& s) {
      placed(s, "Knob", {200, 100, 0}).addComponent<OnScreenJoystick>().MovementRange = range;
    });
    f.start("s");
    f.frames(1);
    f.rt.service<PointerInput>().drag(f.at("Knob"), {40, -30});
    f.frames(1);
    EXPECT_EQ(f.input().axis("Horizontal"), 0.0f);
    EXPECT_EQ(f.input().axis("Vertical"), 0.0f);
    EXPECT_EQ(f.at("Knob").localPosition(), (Vec3{200, 100, 0}));
  }
}

TEST(OnScreenJoystick, AReloadedSceneHasAWorkingStickAndNoComplaint) {
  KitFixture f;
  installPointerInput(f.rt);
  f.addScene("s", [](Scene& s) {
    placed(s, "Knob", {200, 100, 0}).addComponent<OnScreenJoystick>();
  });
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    f.start("s");
    f.frames(1);
    f.rt.service<PointerInput>().drag(f.at("Knob"), {50, 0});
    f.frames(1);
    EXPECT_NEAR(f.input().axis("Horizontal"), 0.5f, 1e-4f);
  }
  for (const auto& e : f.rt.log().entries())
    EXPECT_EQ(e.text.find("already registered"), std::string::npos) << e.text;
}

/// A scene with one on-screen touch button, "Fire", holding the virtual "RT", on the touch
/// device, one frame in.
struct FireButtonFixture : KitFixture {
  FireButtonFixture() {
    installPointerInput(rt);
    addScene("s", [](Scene& s) {
      placed(s, "Fire", {1800, 200, 0}).addComponent<TouchButton>().buttonName = "RT";
    });
    start("s");
    frames(1);
    input().setDevice(InputDevice::Touch);
  }
  const InputBinding shot{"Mouse0", "RT", "RT", true};
};

TEST(TouchButton, HoldsItsVirtualButtonWhilePressedAndOnlyWhileShown) {
  FireButtonFixture f;
  InputState& in = f.input();
  const InputBinding& shot = f.shot;
  SceneObject& fire = f.at("Fire");
  // Virtual buttons change at the next frame's start, as the physical controls do.
  f.rt.service<PointerInput>().press(fire);
  f.frames(2);
  EXPECT_TRUE(shot.pressed(in));
  f.frames(1);
  EXPECT_TRUE(shot.held(in));
  EXPECT_FALSE(shot.pressed(in));
  f.rt.service<PointerInput>().drop(fire);
  f.frames(2);
  EXPECT_FALSE(shot.held(in));
  // Hidden with the controls, the button lets its name go; shown again it works.
  fire.setActive(false);
  f.frames(1);
  EXPECT_TRUE(in.virtualInput().registerButton("RT"));  // free for another control
  in.virtualInput().unregisterButton("RT");
  fire.setActive(true);
  f.frames(1);
  f.rt.service<PointerInput>().press(fire);
  f.frames(2);
  EXPECT_TRUE(shot.held(in));
}

TEST(TouchButton, AClickIsATapThatTheGameSeesForOneFrame) {
  FireButtonFixture f;
  InputState& in = f.input();
  const InputBinding& shot = f.shot;
  // Pressed in the frame the click is delivered and lifted in the next; the virtual
  // button reads each change one frame later, so the press is seen in the second frame.
  std::vector<bool> pressed, held;
  f.rt.service<PointerInput>().click(f.at("Fire"));
  for (int i = 0; i < 4; ++i) {
    f.frames(1);
    pressed.push_back(shot.pressed(in));
    held.push_back(shot.held(in));
  }
  EXPECT_EQ(pressed, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(held, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(f.rt.log().count("click on 'Fire': nothing there hears a click", LogLevel::Warning), 0);
}

}  // namespace
