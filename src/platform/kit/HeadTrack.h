#pragma once
// The character kit's head track, on a character's object: after every frame's updates it
// turns the head and spine (toward the camera's view while `alwaysFollowCamera` is set) and
// then raises its finished-update event, which the shooter input hears to run its aim pass.
// It does both only while the character's current health is above 0 and its animator is
// enabled, so a dead character neither aims nor fires. After-update steps run in component
// order, so the head track comes after the shooter input on the character's object (its
// pass then sees this frame's input).

#include "platform/core/TypeBuilder.h"

namespace sf {

class CharacterBase;

class HeadTrack : public Behaviour {
  SF_COMPONENT(HeadTrack, Behaviour)
 public:
  static void describe(TypeBuilder<HeadTrack>& t);

  /// The head and spine follow the camera's view.
  bool alwaysFollowCamera = false;
  /// Spine offset while aiming, degrees (pitch, yaw); set by the shooter.
  Vec2 offsetSpine{0.0f};
  /// Raised after each head-and-spine pass.
  Event onFinishUpdate;

  void onAfterUpdate() override;
};

}  // namespace sf
