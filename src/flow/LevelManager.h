#pragma once
// The level selection: hides the lock overlays of the levels reached so far and records a
// newly reached numbered level, every frame, by the unlock rule:
//   1. for K = 2..6: if the integer under level K's key equals K, hide overlays 2..K;
//   2. if "savelevel" names level K's scene, store K under its key and hide overlays 2..K.
// Overlays are only ever hidden. `btn7` to `btn9` are never touched.

#include "platform/core/TypeBuilder.h"

namespace sf {

class LevelManager : public Behaviour {
  SF_COMPONENT(LevelManager, Behaviour)
 public:
  static void describe(TypeBuilder<LevelManager>& t);

  Ref<SceneObject> btn2, btn3, btn4, btn5, btn6, btn7, btn8, btn9;
  /// The value of "savelevel" read last.
  std::string namelevel;

  void onStart() override;
  void onUpdate() override;

 private:
  /// Hides the overlays of levels 2 to `k`, in order; a missing one ends the step there.
  void hideOverlaysUpTo(int k);
};

}  // namespace sf
