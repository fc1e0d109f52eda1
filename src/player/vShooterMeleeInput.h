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
// `UpdateLeftIK`, `UpdateAimPosition`, `UpdateAimHud`, `ShotInput`. So the arm and hand
// corrections use the aim point and aim conditions of the previous pass.
//
// Arm, hand and head corrections. Each overwrites what the animator posed for the frame:
// the head track's spine offset moves toward the gun's standing or crouched offset while
// aiming (toward 0 otherwise); the right upper arm and then the right hand turn so that the
// gun's aim reference points at the aim point, blended against a recoil pose `recoilUp`
// degrees higher while a shot's lock-out lasts, and smoothed; the left hand is put on the
// gun's grip by a two-bone IK whose weight fades in and out with what the player does. The
// smoothed arm and hand rotations follow only while the view is within the weapon manager's
// `maxHandAngle` of the muzzle-to-aim line (always in the scope camera mode); otherwise they
// hold. They start as all-zero quaternions: a smoothing step from a rotation of no length
// turns straight to its target, and a stored rotation that is not a usable rotation (no
// length, or a component that is not a number) is never written to the bone.
//
// Controls shared with the melee bindings: melee attacks and blocking are read only while
// the player neither aims nor reloads, blocking only without a gun, and the strafe binding
// is off while a gun is held. A press of the shot binding is kept until the next aim pass
// that runs (so a press in a frame without a physics step still fires a semi-automatic gun).
//
// "In an action" here means a roll or a custom action (a jump is not an action of its own).
// While the scene has no main camera (a cut-scene's camera is on instead) the aim checks,
// the aim point and the scope camera keep their last state, and the right arm and hand keep
// their animated pose.

#include <optional>

#include "platform/kit/MeleeCombatInput.h"
#include "platform/kit/TwoBoneIK.h"

namespace sf {

class AimCanvas;
class Camera;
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
  /// The left hand's IK solver, made on first use from the animator's left-hand goal.
  std::optional<TwoBoneIK> leftIK;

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
  virtual void SetHeadTrackOffSet();
  virtual void UpdateLeftIK();
  virtual void CheckAimCondiction();
  virtual void RotateRightArm();
  virtual void RotateRightHand();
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
  /// Where the arm and hand aim: the point ahead of the main camera at the last aim
  /// distance in scope view, else `aimPosition`.
  Vec3 armAimPoint(const Camera& main);
  /// Moves `rightRotationWeight` toward 0 during a shot's lock-out with rounds left, else
  /// toward `aimWeight`.
  void updateRightRotationWeight(vShooterWeapon& gun);
  /// `bone`'s world rotation turned by the shortest turn of the aim reference's forward onto
  /// `toAim`, blended from the recoil pose (`recoilUp` degrees higher) by
  /// `rightRotationWeight`.
  Quat aimedRotation(const SceneObject& bone, const SceneObject& reference, float recoilUp,
                     const Vec3& toAim) const;
  /// Whether the arm and hand may follow the aim: the view is within the weapon manager's
  /// `maxHandAngle` of the muzzle-to-aim line, or the scope camera mode is on.
  bool handFollowsAim(vShooterWeapon& gun, const Camera& main);
  /// Spherical interpolation of a stored rotation toward `to` by the hand smoothing.
  Quat smoothedHandRotation(const Quat& stored, const Quat& to) const;
  Ref<AimCanvas> aimCanvas_;
  bool shotPressed_ = false;  // a press of the shot binding not yet seen by an aim pass
  bool strafeUsable_ = true;  // the strafe binding works (no gun in hand)
};

}  // namespace sf
