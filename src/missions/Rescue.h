#pragma once
// The opening of a president level: the opening clip plays out, the dialogue box shows, and
// then the level is handed over to play: the dialogue and the opening camera go, the gameplay
// camera, the enemies and the controls come, and the player controller's `presidentbool` is
// cleared, which the "killthepresident" win waits for. The dialogue's button (bound to `oks`)
// hands over at once; otherwise `dilougeshow` does it 6 s after the dialogue showed. The
// button does not stop that timer, so the hand-over runs again then, changing nothing.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Camera;
class ClipAsset;

class Rescue : public Behaviour {
  SF_COMPONENT(Rescue, Behaviour)
 public:
  static void describe(TypeBuilder<Rescue>& t);

  // Authored.
  Ref<ClipAsset> anim;       // the opening animation: its length is the wait before the dialogue
  Ref<SceneObject> dilogue;  // the dialogue box; its button calls `oks`
  Ref<SceneObject> cam1;     // the opening camera object, hidden at the hand-over
  Ref<Camera> cam2;          // the gameplay camera, enabled at the hand-over
  Ref<SceneObject> Enemy;    // the enemies, shown at the hand-over
  Ref<SceneObject> ui;       // the on-screen controls, shown at the hand-over

  void onStart() override;

  /// The dialogue's button: hands the level over at once.
  void oks();

  Sequence GamePLayStart();
  Sequence dilougeshow();

 private:
  void handOver();
};

}  // namespace sf
