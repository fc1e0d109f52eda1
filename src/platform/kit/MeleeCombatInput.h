#pragma once
// The character kit's melee combat input: the third-person input with melee attacks and
// blocking, the camera input and the follow camera's states. It reads the controls after
// every frame's updates (not in the per-frame step):
//
//   1. the attack behaviour: `isAttacking` while a layer plays a state tagged "Attack"
//      (the character stands meanwhile);
//   2. unless the input is locked or the game is paused: `InputHandle`, then
//      `UpdateCameraStates`;
//   3. the input-updated event.
//
// Every physics step it runs the camera input: `RotateWithCamera` with the main camera's
// transform (unless `keepDirection`), then the follow camera turns by the "Mouse X" and
// "Mouse Y" virtual axes.
// Derived inputs (the shooter input) replace the virtual steps.

#include <string>

#include "platform/kit/ThirdPersonInput.h"

namespace sf {

class FollowCamera;
class MeleeManager;
class Animator;

class MeleeCombatInput : public ThirdPersonInput {
  SF_COMPONENT(MeleeCombatInput, ThirdPersonInput)
 public:
  static void describe(TypeBuilder<MeleeCombatInput>& t);

  // Authored bindings.
  InputBinding weakAttackInput{"Mouse0", "RB", "RB"};
  InputBinding strongAttackInput{"Alpha1", "RT", "RT", true};
  InputBinding blockInput{"Mouse1", "LB", "LB"};
  /// The custom camera request: while `changeCameraState` is set (and the character does not
  /// strafe) the follow camera is held in `customCameraState`, looking at `customlookAtPoint`.
  bool changeCameraState = false;
  std::string customCameraState;
  std::string customlookAtPoint;
  bool smoothCameraState = true;
  /// The camera input keeps the character's last direction instead of the camera's: a
  /// strafing character is not turned with the camera.
  bool keepDirection = false;
  /// Raised after each late input pass.
  Event onUpdateInput;

  // State.
  Ref<MeleeManager> meleeManager;
  Ref<FollowCamera> tpCamera;
  bool isAttacking = false;
  bool isBlocking = false;
  /// Set by the item manager to lock the input while its inventory is open.
  bool lockInventoryInput = false;

  void onStart() override;
  /// Nothing per frame: the controls are read after the frame's updates.
  void onUpdate() override {}
  void onPhysicsStep() override;
  void onAfterUpdate() override;

  /// True while attacking or dead.
  virtual bool lockInventory() const;
  /// A melee manager exists, no custom action runs, movement is not locked and the
  /// character does not crouch.
  bool MeleeAttackConditions() const;
  virtual void WeakAttackInput();
  virtual void StrongAttackInput();
  virtual void BlockingInput();
  virtual void ExitGameInput() {}
  /// Turns the character with the camera while it strafes (see the derived classes).
  virtual void RotateWithCamera(SceneObject& cameraTransform);
  /// Feeds the animator the melee manager's ids and the blocking flag.
  virtual void UpdateMeleeAnimations();
  /// "Strafing" while strafing, "Default" otherwise, unless the custom request holds.
  virtual void UpdateCameraStates();
  void InputHandle() override;

 protected:
  /// The controller's animator, or the one on this object.
  Animator* characterAnimator() const;
  /// The follow camera, found in the scene when none is set; a newly found one follows this
  /// character. Null when the scene has none.
  FollowCamera* followCamera();
  /// The attack behaviour of step 1.
  void UpdateAttackBehaviour();
  /// The camera input of the physics step.
  void CameraInput();
  /// The length of the step that runs: the physics step's in the physics step, the frame's
  /// in the late step (for damped animator parameters and fades).
  float stepTime() const { return stepTime_; }
  float stepTime_ = 0.0f;
};

}  // namespace sf
