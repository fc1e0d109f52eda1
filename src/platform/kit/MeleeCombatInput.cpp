/*
 * Drives a fighting character's controls in two passes. The physics step turns a strafing
 * character and orbits the follow camera; the pass after the frame's updates refreshes the attack
 * flag, reads the buttons, feeds the animator and chooses the camera state. The flag set at the
 * start of that late pass decides how much of the input handling runs. The late pass also looks up
 * the follow camera, so until one is set the physics step has no orbit to turn.
 */
#include "platform/kit/MeleeCombatInput.h"

#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/InputState.h"
#include "platform/kit/CharacterAnimatorLayer.h"
#include "platform/kit/FollowCamera.h"
#include "platform/kit/InputBindingField.h"
#include "platform/kit/MeleeManager.h"
#include "platform/services/Camera.h"

namespace sf {

SF_DEFINE_COMPONENT(MeleeCombatInput)

void MeleeCombatInput::describe(TypeBuilder<MeleeCombatInput>& t) {
  t.summary(
      "The kit's melee combat input: attacks, blocking, the camera input and the follow "
      "camera's states, read after the frame's updates.");
  t.field("weakAttackInput", &MeleeCombatInput::weakAttackInput);
  t.field("strongAttackInput", &MeleeCombatInput::strongAttackInput);
  t.field("blockInput", &MeleeCombatInput::blockInput);
  t.field("changeCameraState", &MeleeCombatInput::changeCameraState);
  t.field("customCameraState", &MeleeCombatInput::customCameraState);
  t.field("customlookAtPoint", &MeleeCombatInput::customlookAtPoint);
  t.field("smoothCameraState", &MeleeCombatInput::smoothCameraState);
  t.field("keepDirection", &MeleeCombatInput::keepDirection);
  t.field("onUpdateInput", &MeleeCombatInput::onUpdateInput);
  t.state("meleeManager", &MeleeCombatInput::meleeManager);
  t.state("tpCamera", &MeleeCombatInput::tpCamera);
  t.state("isAttacking", &MeleeCombatInput::isAttacking);
  t.state("isBlocking", &MeleeCombatInput::isBlocking);
  t.state("lockInventoryInput", &MeleeCombatInput::lockInventoryInput);
}

void MeleeCombatInput::onStart() {
  ThirdPersonInput::onStart();
  // The camera input turns the character while it strafes (RotateWithCamera).
  cc->strafeFacesCamera = false;
  meleeManager = getComponent<MeleeManager>();
}

Animator* MeleeCombatInput::characterAnimator() const {
  if (CharacterAnimatorLayer* c = cc.get())
    if (Animator* a = c->characterAnimator()) return a;
  return getComponent<Animator>();
}

FollowCamera* MeleeCombatInput::followCamera() {
  // A camera already set is returned untouched. Retargeting and `Init` happen only on a fresh
  // find, because `Init` puts the view behind the target at once and would undo the player's orbit
  // if it ran every frame.
  if (FollowCamera* cam = tpCamera.get()) return cam;
  FollowCamera* found = scene().findActiveComponent<FollowCamera>();
  if (!found) return nullptr;
  tpCamera = found;
  found->SetMainTarget(&sceneObject());
  found->Init();
  return found;
}

void MeleeCombatInput::onPhysicsStep() {
  stepTime_ = static_cast<float>(Runtime::kPhysicsStep);
  CameraInput();
}

void MeleeCombatInput::CameraInput() {
  Camera* main = Camera::main(scene());
  if (!main) return;
  if (!keepDirection) RotateWithCamera(main->sceneObject());
  if (FollowCamera* cam = tpCamera.get()) {
    const InputState& in = inputState();
    cam->RotateCamera(in.axis("Mouse X"), in.axis("Mouse Y"));
  }
}

void MeleeCombatInput::onAfterUpdate() {
  stepTime_ = static_cast<float>(runtime().deltaTime());
  // Runs before the checks below, so `isAttacking` stays current while the input is locked or the
  // game is paused, and `InputHandle` sees this frame's value.
  UpdateAttackBehaviour();
  if (cc.get() && !lockInput && runtime().timeScale() != 0.0) {
    InputHandle();
    UpdateCameraStates();
  } else if (cc.get() && lockInput) {
    // A locked input reads nothing; the character must not walk on with the last input.
    standStill();
  }
  onUpdateInput.invoke(runtime(), "MeleeCombatInput.onUpdateInput");
}

void MeleeCombatInput::UpdateAttackBehaviour() {
  CharacterAnimatorLayer* c = cc.get();
  isAttacking = c && c->isAnyLayerInTag("Attack");
  if (isAttacking) c->input = Vec3{0.0f};
}

bool MeleeCombatInput::lockInventory() const {
  const CharacterAnimatorLayer* c = cc.get();
  return isAttacking || (c && c->isDead);
}

bool MeleeCombatInput::MeleeAttackConditions() const {
  const CharacterAnimatorLayer* c = cc.get();
  return meleeManager.get() && c && !c->customAction && !c->isInCustomAction() &&
         !c->lockMovement && !c->isCrouching;
}

void MeleeCombatInput::WeakAttackInput() {
  // Only sets the trigger. `isAttacking` follows in a later pass, once the animator plays a state
  // tagged "Attack".
  if (weakAttackInput.pressed(inputState()))
    if (Animator* a = characterAnimator()) a->setTrigger("WeakAttack");
}

void MeleeCombatInput::StrongAttackInput() {
  if (strongAttackInput.pressed(inputState()))
    if (Animator* a = characterAnimator()) a->setTrigger("StrongAttack");
}

void MeleeCombatInput::BlockingInput() { isBlocking = blockInput.held(inputState()); }

void MeleeCombatInput::RotateWithCamera(SceneObject& cameraTransform) {
  CharacterAnimatorLayer& c = *cc;
  if (!c.isStrafing || c.isInAnAction() || c.lockMovement) return;
  // With no movement input the character keeps its facing, so the camera can orbit around it.
  if (glm::length(c.input) > 0.0f) c.RotateWithAnotherTransform(cameraTransform);
}

void MeleeCombatInput::UpdateMeleeAnimations() {
  Animator* a = characterAnimator();
  // Without a melee manager the animator's parameters keep their last values.
  if (!a || !meleeManager.get()) return;
  a->setInt("AttackID", meleeManager->GetAttackID());
  a->setInt("DefenseID", meleeManager->GetDefenseID());
  a->setBool("IsBlocking", isBlocking);
  a->setFloat("MoveSet_ID", static_cast<float>(meleeManager->GetMoveSetID()), 0.2f, stepTime());
}

void MeleeCombatInput::UpdateCameraStates() {
  FollowCamera* cam = followCamera();
  if (!cam) return;
  // Strafing wins over a custom request. The state is requested again each pass, which is harmless
  // because the camera ignores a change to the state it is in.
  if (changeCameraState && !cc->isStrafing) {
    cam->ChangeState(customCameraState, customlookAtPoint, smoothCameraState);
    return;
  }
  cam->ChangeState(cc->isStrafing ? "Strafing" : "Default", true);
}

void MeleeCombatInput::InputHandle() {
  CharacterAnimatorLayer& c = *cc;
  // Attack buttons are read before the `isAttacking` return below, so a press during one attack
  // can still set the trigger for the next.
  if (MeleeAttackConditions() && !lockInventoryInput) {
    WeakAttackInput();
    StrongAttackInput();
    BlockingInput();
  } else {
    isBlocking = false;
  }
  // Returning here also skips `UpdateMeleeAnimations`, so the animator holds its ids and blocking
  // flag until the attack state ends.
  if (isAttacking) {
    c.input = Vec3{0.0f};
    return;
  }
  ExitGameInput();
  // Locked movement skips only the movement controls. For example, when `lockMovement` comes on
  // during a block, `isBlocking` was cleared above and the call below still passes that false to
  // the animator.
  if (!c.lockMovement && !c.ragdolled) {
    MoveInput();
    SprintInput();
    CrouchInput();
    StrafeInput();
    JumpInput();
    RollInput();
  }
  UpdateMeleeAnimations();
}

}  // namespace sf
