#pragma once
// A scripted explosion when the scene starts: the time scale goes back to 1, the authored clip
// plays out, the blast sounds, the first effect shows 0.1 s later and 0.8 s after that the
// view cuts to the second camera with the second effect and the first story panel. The
// second panel follows 11 s after the cut and the button that leads on 24 s after it.
//
// The panel buttons `ok` (to the second panel) and `ok1` (to the button) only move panels;
// they do not stop `sceneload`, whose steps still come at their times. `exploed` needs two
// entries: with fewer the sequence ends where the missing one is needed, so with none it ends
// after the blast sound, and with one after the cut and the first panel, before `sceneload`.

#include <vector>

#include "platform/core/TypeBuilder.h"

namespace sf {

class AudioSource;
class ClipAsset;

class Explosion : public Behaviour {
  SF_COMPONENT(Explosion, Behaviour)
 public:
  static void describe(TypeBuilder<Explosion>& t);

  // Authored.
  Ref<SceneObject> firstpanel;
  Ref<SceneObject> secondpanel;
  Ref<SceneObject> btn;                   // the button that leads on, shown at the end
  std::vector<Ref<SceneObject>> exploed;  // the explosion effects; entries 0 and 1 are used
  Ref<SceneObject> cam1;                  // the camera before the blast
  Ref<SceneObject> cam2;                  // the camera after it
  Ref<ClipAsset> animation;               // its length is the wait before the blast
  Ref<AudioSource> aud;                   // the blast sound

  void onStart() override;

  /// First panel away, second panel shown.
  void ok();
  /// Both panels away, the button shown.
  void ok1();

  Sequence ExplosionOn();
  Sequence sceneload();

 private:
  /// Entry `index` of `exploed`; a missing entry is a missing reference.
  SceneObject& effect(std::size_t index) const;
};

}  // namespace sf
