/*
 * Rotates a living character's spine bone on top of its animated pose after the frame's updates,
 * then tells listeners that the pass is done. The pose count kept between calls stops one pose
 * from being turned twice. The event still goes out on passes that skip the turn, as long as the
 * health and animator checks hold.
 */
#include "platform/kit/HeadTrack.h"

#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"
#include "platform/kit/CharacterBase.h"

namespace sf {

SF_DEFINE_COMPONENT(HeadTrack)

void HeadTrack::describe(TypeBuilder<HeadTrack>& t) {
  t.summary(
      "The kit's head track: turns the spine by its offset after the frame's updates, then "
      "raises its finished-update event; only while the character lives and its animator is "
      "enabled.");
  t.field("alwaysFollowCamera", &HeadTrack::alwaysFollowCamera);
  t.field("smooth", &HeadTrack::smooth);
  t.field("offsetSpine", &HeadTrack::offsetSpine);
  t.field("onFinishUpdate", &HeadTrack::onFinishUpdate);
}

void HeadTrack::onAfterUpdate() {
  const CharacterBase* character = getComponent<CharacterBase>();
  const Animator* animator = getComponent<Animator>();
  if (!character || character->currentHealth <= 0.0f || !animator || !animator->enabled()) return;
  turnSpine(*animator);
  onFinishUpdate.invoke(runtime(), "HeadTrack.onFinishUpdate");
}

void HeadTrack::turnSpine(const Animator& animator) {
  if (animator.poseCount() == turnedPose_) return;  // this pose is turned already
  // Recorded before the bone and offset checks, so an offset that becomes non-zero later takes
  // effect with the next pose.
  turnedPose_ = animator.poseCount();
  SceneObject* spine = animator.bone("Spine");
  if (!spine || (offsetSpine.x == 0.0f && offsetSpine.y == 0.0f)) return;
  const SceneObject& body = sceneObject();
  // Multiplying on the left turns the bone about the body's axes, not its own; the right-hand
  // factor acts first, so x is applied before y.
  spine->setRotation(math::angleAxis(offsetSpine.y, body.up()) *
                     math::angleAxis(offsetSpine.x, body.right()) * spine->rotation());
}

}  // namespace sf
