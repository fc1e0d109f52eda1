#pragma once
// Pulls its object toward the active object named "Target" by at most 0.05 units a frame
// (per frame, not per second), stopping exactly on it. The target is looked up each time the
// component is enabled; with none found the object stays where it is.

#include "platform/core/TypeBuilder.h"

namespace sf {

class BulletTarget : public Behaviour {
  SF_COMPONENT(BulletTarget, Behaviour)
 public:
  static void describe(TypeBuilder<BulletTarget>& t);

  Ref<SceneObject> Target;

  void onEnable() override;
  void onUpdate() override;
};

}  // namespace sf
