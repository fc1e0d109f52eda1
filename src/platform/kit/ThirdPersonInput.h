#pragma once
// The character kit's third-person input: the component on the player's object that turns
// the controls into the controller's movement and movement actions, once per frame.
//
// Movement reads the "Horizontal" and "Vertical" axes (InputState::axis: W/A/S/D and the
// arrows on the keyboard, the left stick on the gamepad, and any virtual axis of those
// names, such as an on-screen stick or a scenario's `axis` step). Sprint is held; crouch,
// strafe, jump and roll act when their control goes down. While `lockInput` is set nothing
// is read and the character stands.
//
// Derived inputs (the shooter input) replace `InputHandle` or single input steps; each step
// is virtual and reads like its name.

#include "platform/core/TypeBuilder.h"
#include "platform/input/InputBinding.h"

namespace sf {

class CharacterAnimatorLayer;
class InputState;

class ThirdPersonInput : public Behaviour {
  SF_COMPONENT(ThirdPersonInput, Behaviour)
 public:
  static void describe(TypeBuilder<ThirdPersonInput>& t);

  // Authored bindings (keyboard, gamepad, touch).
  std::string horizontalInput = "Horizontal";
  std::string verticalInput = "Vertical";
  InputBinding sprintInput{"LeftShift", "LeftStickClick", "Sprint"};
  InputBinding crouchInput{"C", "GamepadY", "Crouch"};
  InputBinding strafeInput{"Tab", "RightStickClick", "RightStickClick"};
  InputBinding jumpInput{"Space", "GamepadX", "Jump"};
  InputBinding rollInput{"Q", "GamepadB", "Roll"};

  /// The controller on the same object, found at start.
  Ref<CharacterAnimatorLayer> cc;
  /// Ignore the controls (cut-scenes, menus).
  bool lockInput = false;
  /// Input locks (InputLock) shown now: the last one hidden releases `lockInput`.
  int heldLocks = 0;

  /// Finds the controller and runs its set-up.
  void onStart() override;
  void onUpdate() override;

  /// One frame of input: movement, then the movement actions.
  virtual void InputHandle();
  virtual void MoveInput();
  virtual void SprintInput();
  virtual void CrouchInput();
  virtual void StrafeInput();
  virtual void JumpInput();
  virtual void RollInput();

 protected:
  InputState& inputState() const;
  /// The character stands: no movement, no sprint (while the input is locked).
  void standStill();
};

}  // namespace sf
