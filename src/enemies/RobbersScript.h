#pragma once
// The robbers who chase the player once the bag of "level4" has been picked up (the
// player's controller enables this component). A catch within 0.1 switches cameras, hides
// the controls and starts `youlose`, which shows the you-lose panel 2 s later (scaled time).
// While the player stays caught, every frame starts another `youlose`.

#include "enemies/PlayerChaser.h"

namespace sf {

class RobbersScript : public PlayerChaser {
  SF_COMPONENT(RobbersScript, PlayerChaser)
 public:
  static void describe(TypeBuilder<RobbersScript>& t);

  Ref<SceneObject> YoulosePanel;  // the you-lose outcome panel

  /// Waits 2 s, then shows `YoulosePanel`.
  Sequence youlose();

 protected:
  void catchPlayer() override;
};

}  // namespace sf
