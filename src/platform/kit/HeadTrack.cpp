#include "platform/kit/HeadTrack.h"

#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"
#include "platform/kit/CharacterBase.h"

namespace sf {

SF_DEFINE_COMPONENT(HeadTrack)

void HeadTrack::describe(TypeBuilder<HeadTrack>& t) {
  t.summary(
      "The kit's head track: turns head and spine after the frame's updates, then raises its "
      "finished-update event; only while the character lives and its animator is enabled.");
  t.field("alwaysFollowCamera", &HeadTrack::alwaysFollowCamera);
  t.field("offsetSpine", &HeadTrack::offsetSpine);
  t.field("onFinishUpdate", &HeadTrack::onFinishUpdate);
}

void HeadTrack::onAfterUpdate() {
  const CharacterBase* character = getComponent<CharacterBase>();
  const Animator* animator = getComponent<Animator>();
  if (!character || character->currentHealth <= 0.0f || !animator || !animator->enabled()) return;
  onFinishUpdate.invoke(runtime(), "HeadTrack.onFinishUpdate");
}

}  // namespace sf
