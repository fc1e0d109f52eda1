/*
 * Hides the listed objects on enable and again in each after-update step, as they may be shown in
 * between.
 */
#include "platform/ui/PanelCover.h"

namespace sf {

SF_DEFINE_COMPONENT(PanelCover)

void PanelCover::describe(TypeBuilder<PanelCover>& t) {
  t.summary("while its object is shown, keeps the objects it covers hidden (outcome panels)");
  t.field("covers", &PanelCover::covers);
}

void PanelCover::onEnable() { hideCovered(); }

void PanelCover::onAfterUpdate() { hideCovered(); }

void PanelCover::hideCovered() {
  for (Ref<SceneObject>& object : covers) {
    // An object already off is skipped, so steady frames make no setActive() calls.
    if (object->activeSelf()) object->setActive(false);
  }
}

}  // namespace sf
