#pragma once
// Shows the you-won panel once no active object tagged "Destroy1" is left, but only after
// a dialogue has cleared `lose` (through `_instance`). Repeats every frame while it holds.

#include "platform/core/Singleton.h"
#include "platform/core/TypeBuilder.h"

namespace sf {

class Youloe : public Behaviour {
  SF_COMPONENT(Youloe, Behaviour)
 public:
  static void describe(TypeBuilder<Youloe>& t);

  /// The Youloe of the running scene.
  static inline SingletonRef<Youloe> _instance{"Youloe", "_instance"};

  Ref<SceneObject> youwonpanel;
  /// Active objects tagged "Destroy1" counted in the last frame.
  int enemy = 0;
  /// While true the won panel is held back.
  bool lose = true;

  void onStart() override;
  void onUpdate() override;
};

}  // namespace sf
