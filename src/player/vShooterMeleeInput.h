#pragma once
// The player's input component: the kit's melee combat input (walking, melee attacks,
// blocking) with the firearm modes on top: aiming, firing, reloading, the camera shoulder and
// the scope view; and the aim point, aim conditions, reticle, camera states and animator
// parameters that the rest of the shooter code reads.
//
// Drive order. Every physics step: the camera input (turning with the camera while
// strafing), `UpdateMeleeAnimations`, then `updateIK` is set. After every frame's updates:
// the melee attack behaviour, `InputHandle` and `UpdateCameraStates` (unless the input is
// locked or the game paused). Then the head track's finished-update event runs
// `UpdateAimBehaviour`, which does nothing unless a physics step ran since its last pass:
// `SetHeadTrackOffSet`, `RotateRightArm`, `RotateRightHand`, `CheckAimCondiction`,
// `UpdateLeftIK`, `UpdateAimPosition`, `UpdateAimHud`, `ShotInput`. The four arm, hand and
// head corrections are left empty here, to be filled by the arm and hand corrections.
//
// Controls shared with the melee bindings: melee attacks and blocking are read only while
// the player neither aims nor reloads, blocking only without a gun, and the strafe binding
// is off while a gun is held. A press of the shot binding is kept until the next aim pass
// that runs (so a press in a frame without a physics step still fires a semi-automatic gun).
//
// "In an action" here means a roll or a custom action (a jump is not an action of its own).
// While the scene has no main camera (a cut-scene's camera is on instead) the aim checks,
// the aim point and the scope camera keep their last state.

#include "platform/kit/MeleeCombatInput.h"

namespace sf {

class AimCanvas;
class HeadTrack;
class WeaponManager;
class vShooterWeapon;

class vShooterMeleeInput : public MeleeCombatInput {
  SF_COMPONENT(vShooterMeleeInput, MeleeCombatInput)
 public:
  static void describe(TypeBuilder<vShooterMeleeInput>& t);

  // Authored bindings (keyboard and mouse, gamepad, touch).
  InputBinding aimInput{"Mouse1", "LT", "LT", true};
  InputBinding shotInput{"Mouse0", "RT", "RT", true};
  InputBinding reloadInput{"R", "LB", "LB"};
  InputBinding switchCameraSideInput{"Tab", "RightStickClick", "RightStickClick"};
  InputBinding switchScopeViewInput{"Z", "RB", "RB"};

  // Filled at start.
  Ref<WeaponManager> shooterManager;
  Ref<SceneObject> rightHand;
  Ref<SceneObject> rightUpperArm;
  int onlyArmsLayer = -1;
  Ref<HeadTrack> headTrack;

  // State.
  bool isAiming = false;
  bool aimConditions = false;
  bool isUsingScopeView = false;
  bool isCameraRightSwitched = false;
  bool isReloading = false;
  bool isEquipping = false;
  bool updateIK = false;
  Vec3 aimPosition{0.0f};
  float lastAimDistance = 0.0f;
  float aimWeight = 0.0f;
  float onlyArmsLayerWeight = 0.0f;
  float rightRotationWeight = 0.0f;
  float lIKWeight = 0.0f;
  Quat upperArmRotation{0.0f, 0.0f, 0.0f, 0.0f};
  Quat handRotation{0.0f, 0.0f, 0.0f, 0.0f};

  // Engine-driven steps.
  void onStart() override;
  void onPhysicsStep() override;

  // The late step's input.
  void InputHandle() override;
  bool lockInventory() const override;
  void BlockingInput() override;
  void StrafeInput() override;
  void AimInput();
  void ShotInput();
  void ReloadInput();
  void SwitchCameraSide();
  void SwitchScopeViewInput();

  // Aiming, camera states and animator sync.
  virtual void UpdateShooterAnimations();
  virtual void UpdateAimPosition();
  /// The aim's pitch and yaw relative to the character, degrees (0, 0 without a gun).
  virtual Vec2 AimDirection();
  virtual void UpdateAimBehaviour();
  virtual void SetHeadTrackOffSet() {}
  virtual void UpdateLeftIK() {}
  virtual void CheckAimCondiction();
  virtual void RotateRightArm() {}
  virtual void RotateRightHand() {}
  virtual void UpdateAimHud();
  void RotateWithCamera(SceneObject& cameraTransform) override;
  void UpdateMeleeAnimations() override;
  void UpdateCameraStates() override;

  /// The aim canvas: the cached one while it exists, else the first in the scene.
  AimCanvas* aimCanvas();
  /// The controller's animator, or the one on this object.
  Animator* animator();
  /// The same, for the steps that cannot go on without it: a missing one is a missing
  /// reference.
  Animator& requireAnimator();

 private:
  /// The weapon manager's current gun as the game's gun, or null.
  vShooterWeapon* weapon() const;
  bool hasWeapon() const;
  bool inAction() const;
  Ref<AimCanvas> aimCanvas_;
  bool shotPressed_ = false;  // a press of the shot binding not yet seen by an aim pass
  bool strafeUsable_ = true;  // the strafe binding works (no gun in hand)
};

}  // namespace sf
