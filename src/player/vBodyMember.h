#pragma once
// A plain record of one body part of a fighter: its bone, its humanoid name (such as
// "RightLowerArm" or "LeftLowerArm") and the kit's melee hit object on it. The melee
// manager's attack windows switch the hit object on and off through `SetActiveDamage`.

#include <string>

#include "platform/core/Ref.h"

namespace sf {

class MeleeHitObject;
class SceneObject;

struct vBodyMember {
  Ref<SceneObject> transform;
  std::string bodyPart;
  Ref<MeleeHitObject> attackObject;
  bool isHuman = false;

  /// The hit object starts (true) or stops dealing hits.
  void SetActiveDamage(bool value);
};

}  // namespace sf
