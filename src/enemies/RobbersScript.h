#pragma once
// The robbers of "level4", who chase the player once he has picked up the bag (the
// player's controller enables this component, which the scene leaves disabled). Within 0.1
// of the player they catch him: the agent stops, "Closing" plays, the catch camera replaces
// the gameplay camera, the controls disappear and, 2 s of scaled time later, the you-lose
// panel shows. Every frame of the catch starts another such wait.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Animator;
class NavAgent;

class RobbersScript : public Behaviour {
  SF_COMPONENT(RobbersScript, Behaviour)
 public:
  static void describe(TypeBuilder<RobbersScript>& t);

  // Authored.
  Ref<SceneObject> player;
  Ref<SceneObject> YoulosePanel;
  Ref<SceneObject> UI;
  Ref<SceneObject> cam1;
  Ref<SceneObject> cam2;
  /// Kept for the scene data; the chase does not depend on it.
  float speed = 0.0f;

  // Set by the code.
  float distance = 0.0f;  // to the player, measured in the last frame
  Ref<NavAgent> nav;
  Ref<Animator> anim;

  void onStart() override;
  void onUpdate() override;

  /// Waits 2 s, then shows the you-lose panel.
  Sequence youlose();
};

}  // namespace sf
