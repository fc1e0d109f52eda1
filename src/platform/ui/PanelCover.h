#pragma once
// A panel that covers others: while its own object is shown, the objects it lists stay
// hidden. An outcome panel lists the in-level controls and the dialogues, so that nothing
// shown later in the frame (a cut-scene that hands the controls back, a dialogue that opens)
// is left over it. It hides in the after-update step, after the frame's sequences, so a
// covered object is never shown for a whole frame; it shows nothing again when it goes.

#include <vector>

#include "platform/core/TypeBuilder.h"

namespace sf {

class PanelCover : public Behaviour {
  SF_COMPONENT(PanelCover, Behaviour)
 public:
  static void describe(TypeBuilder<PanelCover>& t);

  /// Objects kept hidden while this panel is shown.
  std::vector<Ref<SceneObject>> covers;

  void onEnable() override;
  void onAfterUpdate() override;

 private:
  void hideCovered();
};

}  // namespace sf
