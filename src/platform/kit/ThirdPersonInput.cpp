/*
 * Polls the controls each frame and passes them to the controller on the same object: axes are
 * written into its input vector, buttons become calls to its actions. The controller decides
 * whether an action is allowed, so the steps here test only the controls.
 */
#include "platform/kit/ThirdPersonInput.h"

#include "platform/core/Runtime.h"
#include "platform/input/InputState.h"
#include "platform/kit/CharacterAnimatorLayer.h"
#include "platform/kit/InputBindingField.h"

namespace sf {

SF_DEFINE_COMPONENT(ThirdPersonInput)

void ThirdPersonInput::describe(TypeBuilder<ThirdPersonInput>& t) {
  t.summary(
      "The kit's third-person input: move axes, sprint, crouch, strafe, jump and roll bindings.");
  t.field("horizontalInput", &ThirdPersonInput::horizontalInput);
  t.field("verticalInput", &ThirdPersonInput::verticalInput);
  t.field("sprintInput", &ThirdPersonInput::sprintInput);
  t.field("crouchInput", &ThirdPersonInput::crouchInput);
  t.field("strafeInput", &ThirdPersonInput::strafeInput);
  t.field("jumpInput", &ThirdPersonInput::jumpInput);
  t.field("rollInput", &ThirdPersonInput::rollInput);
  t.state("cc", &ThirdPersonInput::cc);
  t.state("lockInput", &ThirdPersonInput::lockInput);
}

InputState& ThirdPersonInput::inputState() const { return runtime().service<InputState>(); }

void ThirdPersonInput::onStart() {
  cc = getComponent<CharacterAnimatorLayer>();
  // The controller is used without a null test here and in the steps, so the object must carry
  // one.
  cc->initMotor();
}

void ThirdPersonInput::onUpdate() { InputHandle(); }

void ThirdPersonInput::InputHandle() {
  if (lockInput) {
    standStill();
    return;
  }
  // The order settles presses in the same frame: crouch and strafe come after sprint and can
  // cancel it, and an accepted jump makes the roll after it refuse.
  MoveInput();
  SprintInput();
  CrouchInput();
  StrafeInput();
  JumpInput();
  RollInput();
}

void ThirdPersonInput::standStill() {
  // The input vector keeps its last value, so without this reset a locked character would walk on.
  cc->input = Vec3{0.0f};
  cc->Sprint(false);
}

void ThirdPersonInput::MoveInput() {
  const InputState& in = inputState();
  cc->input = Vec3{in.axis(horizontalInput), 0.0f, in.axis(verticalInput)};
}

// Passed on every frame, false included, so that releasing the control ends the sprint and the
// controller tests its conditions again.
void ThirdPersonInput::SprintInput() { cc->Sprint(sprintInput.held(inputState())); }

void ThirdPersonInput::CrouchInput() {
  // Reacts to the press alone, since Crouch is a toggle and a held control would flip it every
  // frame.
  if (crouchInput.pressed(inputState())) cc->Crouch();
}

void ThirdPersonInput::StrafeInput() {
  if (strafeInput.pressed(inputState())) cc->Strafe();
}

void ThirdPersonInput::JumpInput() {
  if (jumpInput.pressed(inputState())) cc->Jump();
}

void ThirdPersonInput::RollInput() {
  if (rollInput.pressed(inputState())) cc->Roll();
}

}  // namespace sf
