/*
 * Chains two timed sequences, the clip's length and then the dialogue's 6 s, into handOver, which
 * the dialogue's button can also reach directly through oks.
 */
#include "missions/Rescue.h"

#include "platform/anim/ClipAsset.h"
#include "platform/services/Camera.h"
#include "player/vThirdPersonController.h"

namespace sf {

SF_DEFINE_COMPONENT(Rescue)

void Rescue::describe(TypeBuilder<Rescue>& t) {
  t.summary("A president level's opening: clip, dialogue, then the level is handed to play.");
  t.field("anim", &Rescue::anim);
  t.field("dilogue", &Rescue::dilogue);
  t.field("cam1", &Rescue::cam1);
  t.field("cam2", &Rescue::cam2);
  t.field("Enemy", &Rescue::Enemy);
  t.field("ui", &Rescue::ui);
  t.op("oks", &Rescue::oks);
  t.sequence("GamePLayStart", &Rescue::GamePLayStart);
  t.sequence("dilougeshow", &Rescue::dilougeshow);
}

void Rescue::onStart() { startSequence(&Rescue::GamePLayStart); }

Sequence Rescue::GamePLayStart() {
  co_await waitLength(anim);
  dilogue->setActive(true);
  startSequence(&Rescue::dilougeshow);
}

Sequence Rescue::dilougeshow() {
  co_await waitSeconds(6);
  handOver();
}

void Rescue::oks() { handOver(); }

// Each step sets a fixed state and toggles nothing, so the button at 2 s and the timer at 6 s can
// both run it.
void Rescue::handOver() {
  dilogue->setActive(false);
  vThirdPersonController::_instance->presidentbool = false;
  cam1->setActive(false);
  // Only the camera component is switched on; the active state of its object stays as it was.
  cam2->setEnabled(true);
  Enemy->setActive(true);
  ui->setActive(true);
}

}  // namespace sf
