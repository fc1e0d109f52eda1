#pragma once
// A character who walks after the player over the navigation mesh and catches him within
// 0.1 world units (the straight-line distance between the two positions). Every frame it
// measures the distance; at a catch it runs `catchPlayer` and nothing else that frame,
// otherwise it turns to face the player and sets the agent's destination to him. The catch
// has no latch: it repeats every frame while the player is still that close. The code never
// enables the agent: whether it moves from the start is scene data.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Animator;
class NavAgent;

class PlayerChaser : public Behaviour {
  SF_COMPONENT(PlayerChaser, Behaviour)
 public:
  static void describe(TypeBuilder<PlayerChaser>& t);

  // Authored.
  Ref<SceneObject> player;
  Ref<SceneObject> UI;    // the in-game controls, hidden at the catch
  Ref<SceneObject> cam1;  // the gameplay camera, hidden at the catch
  Ref<SceneObject> cam2;  // the camera that shows the catch
  /// Kept for the scene data; the chase does not depend on it.
  float speed = 0.0f;

  // Set by the code.
  float distance = 0.0f;  // to the player, measured in the last frame
  Ref<NavAgent> nav;
  Ref<Animator> anim;

  void onStart() override;
  void onUpdate() override;

 protected:
  /// What the chaser does at a catch.
  virtual void catchPlayer() = 0;
  /// The catch's common first steps: the agent stops, "Closing" plays, the catch camera
  /// replaces the gameplay camera and the controls disappear.
  void beginCatch();
};

}  // namespace sf
