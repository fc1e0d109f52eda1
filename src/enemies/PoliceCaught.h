#pragma once
// A police officer who walks after the player over the navigation mesh. Within 0.1 of the
// player he catches him: the agent stops, "Closing" plays, the catch camera replaces the
// gameplay camera, the controls disappear and the you-lose panel shows at once. The catch
// has no latch: it repeats every frame while the player is still that close.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Animator;
class NavAgent;

class PoliceCaught : public Behaviour {
  SF_COMPONENT(PoliceCaught, Behaviour)
 public:
  static void describe(TypeBuilder<PoliceCaught>& t);

  // Authored.
  Ref<SceneObject> player;
  Ref<SceneObject> youlose;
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
};

}  // namespace sf
