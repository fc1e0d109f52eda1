/*
 * Feeds the motor's state to the animator and drives the whole character once per frame from a
 * sequence. Wake and enable both start that sequence; start sets up the motor and then competes
 * for the shared instance slot. Each pass moves, animates, checks for death and recovers health,
 * in that order, so the animator sees the inherited motor fields as they stand after this frame's
 * move.
 */
#include "platform/kit/CharacterAnimatorLayer.h"

#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/services/Application.h"

namespace sf {

SF_DEFINE_COMPONENT(CharacterAnimatorLayer)

void CharacterAnimatorLayer::describe(TypeBuilder<CharacterAnimatorLayer>& t) {
  t.summary(
      "The kit's animator layer: animator feed, state tags, single-instance slot, end-of-frame "
      "loop.");
  t.field("inputDampTime", &CharacterAnimatorLayer::inputDampTime);
  t.field("customActionTag", &CharacterAnimatorLayer::customActionTag);
  t.sequence("ControllerUpdateLoop", &CharacterAnimatorLayer::ControllerUpdateLoop);
}

bool CharacterAnimatorLayer::isAnyLayerInTag(std::string_view tag) const {
  Animator* anim = characterAnimator();
  return anim && anim->anyLayerInTag(tag);
}

bool CharacterAnimatorLayer::isInCustomAction() const {
  // An empty tag switches the tag test off instead of being searched for, which leaves the motor's
  // own answer.
  return ThirdPersonMotor::isInCustomAction() ||
         (!customActionTag.empty() && isAnyLayerInTag(customActionTag));
}

bool CharacterAnimatorLayer::hasState(std::string_view state) const {
  Animator* anim = characterAnimator();
  AnimatorPlayback* playback = anim ? anim->playback() : nullptr;
  if (!playback) return false;
  for (const AnimatorLayer& layer : playback->controller().layers)
    if (layer.findState(state)) return true;
  return false;
}

void CharacterAnimatorLayer::updateAnimator(double dt) {
  Animator* anim = characterAnimator();
  // Leaving here also skips the update of `wasRolling_`, so a roll already under way when the
  // playback appears still counts as new.
  if (!anim || !anim->playback()) return;
  float step = static_cast<float>(dt);
  // While strafing the character faces the view, so the input splits into ahead and aside;
  // in free locomotion it turns toward the move, so only the strength of the input counts.
  float vertical = input.z, horizontal = input.x;
  if (!isStrafing) {
    // The cap keeps a diagonal from counting as more than full input: (1, 1) has length 1.41 and
    // gives 1, while (0.3, 0.4) gives 0.5.
    vertical = std::min(1.0f, math::magnitude(Vec3{input.x, 0.0f, input.z}));
    horizontal = 0.0f;
  }
  // Zeroed before the sprint test below, which needs a positive value, so a locked or dead
  // character never gets the 1.5.
  if (lockMovement || isInCustomAction() || isDead) vertical = horizontal = 0.0f;
  if (isSprinting && vertical > 0.0f) vertical = 1.5f;  // the sprint blend lies beyond the run
  anim->setFloat("InputVertical", vertical, inputDampTime, step);
  anim->setFloat("InputHorizontal", horizontal, inputDampTime, step);
  if (anim->hasParameter("IsGrounded")) anim->setBool("IsGrounded", isGrounded);
  if (anim->hasParameter("IsStrafing")) anim->setBool("IsStrafing", isStrafing);
  if (anim->hasParameter("IsCrouching")) anim->setBool("IsCrouching", isCrouching);
  if (anim->hasParameter("IsSprinting")) anim->setBool("IsSprinting", isSprinting);
  if (anim->hasParameter("VerticalVelocity")) anim->setFloat("VerticalVelocity", verticalVelocity);
  // Plays only on the pass where the flag turns true; without the remembered value the roll would
  // restart every frame.
  if (isRolling && !wasRolling_ && hasState("Roll")) anim->play("Roll");
  wasRolling_ = isRolling;
}

// ---- the loop and the slot ----------------------------------------------------------

void CharacterAnimatorLayer::onWake() { startUpdateLoop(); }

void CharacterAnimatorLayer::onEnable() { startUpdateLoop(); }

void CharacterAnimatorLayer::onStart() {
  // Losing the slot destroys this object, so the claim comes last and its result needs no check.
  initMotor();
  claimInstanceSlot();
}

void CharacterAnimatorLayer::startUpdateLoop() {
  // Wake and enable both come through here, and a second loop would move the character twice a
  // frame. Once hiding has ended the sequence, the old handle no longer runs and a new loop
  // starts.
  if (loop_ && scene().sequences().running(loop_)) return;
  loop_ = startSequence(&CharacterAnimatorLayer::ControllerUpdateLoop);
}

bool CharacterAnimatorLayer::claimInstanceSlot() {
  CharacterAnimatorLayer* holder = instance.get();
  if (holder && holder != this) {
    scene().destroy(sceneObject());
    return false;
  }
  // A repeated call by the holder stops here, or the name would gain a second " Instance".
  if (holder == this) return true;
  instance.claim(this);
  sceneObject().setName(sceneObject().name() + " Instance");
  runtime().service<Application>().setCursorVisible(false);
  return true;
}

void CharacterAnimatorLayer::updatePass(double dt) {
  if (!isActiveAndEnabled()) return;
  // Each part stands alone: a failure in one is logged and the others still run.
  runtime().guard(this, [&] { updateMotor(dt); });
  runtime().guard(this, [&] { updateAnimator(dt); });
  // Death is checked before recovery: at health 0 with 10 per second and a 0.02 s frame,
  // recovering first would give 0.2 and the death would go unnoticed.
  runtime().guard(this, [&] { checkDeath(); });
  runtime().guard(this, [&] { recoverHealth(dt); });
}

Sequence CharacterAnimatorLayer::ControllerUpdateLoop() {
  for (;;) {
    co_await endOfFrame();
    updatePass(runtime().deltaTime());
  }
}

}  // namespace sf
