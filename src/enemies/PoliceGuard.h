#pragma once
// The scripted opening of the police level: the guard's opening animation ends (an
// animation event calls `EndAnimaion`), the view cuts to the shooting camera and he fires;
// 6 s later the two gangsters fall, 1.5 s after that the start dialogue shows, and 3 s
// later (or at once when its button calls `ok`) play begins: the gameplay camera, the
// controls, the running gangster and the destination show.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Animator;

class PoliceGuard : public Behaviour {
  SF_COMPONENT(PoliceGuard, Behaviour)
 public:
  static void describe(TypeBuilder<PoliceGuard>& t);

  // Set by the code.
  Ref<Animator> anim;
  // Authored.
  Ref<Animator> mafiaanim1;
  Ref<Animator> mafiaanim2;
  Ref<SceneObject> cam1;
  Ref<SceneObject> cam2;
  Ref<SceneObject> cam3;
  Ref<SceneObject> StartDilouge;
  Ref<SceneObject> ui;
  Ref<SceneObject> mafiarun;
  Ref<SceneObject> destination;

  void onStart() override;

  /// Called by the animation event at the end of the opening animation: starts the shooting.
  void EndAnimaion();
  /// The start dialogue's button: begins play at once.
  void ok();

  Sequence MafiaDie();
  Sequence playerOn();

 private:
  /// Begin play: dialogue and shooting camera away, gameplay camera, controls, runner and
  /// destination shown. Doing it twice changes nothing.
  void beginPlay();
};

}  // namespace sf
