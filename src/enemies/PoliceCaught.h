#pragma once
// A police officer who walks after the player over the navigation mesh. Within 0.1 of the
// player he catches him: the agent stops, "Closing" plays, the catch camera replaces the
// gameplay camera, the controls disappear and the you-lose panel shows at once.

#include "enemies/PlayerChaser.h"

namespace sf {

class PoliceCaught : public PlayerChaser {
  SF_COMPONENT(PoliceCaught, PlayerChaser)
 public:
  static void describe(TypeBuilder<PoliceCaught>& t);

  Ref<SceneObject> youlose;  // the you-lose outcome panel

 protected:
  void catchPlayer() override;
};

}  // namespace sf
