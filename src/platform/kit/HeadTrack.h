#pragma once
// The character kit's head track, on a character's object: after every frame's updates it
// turns the spine by its spine offset and then raises its finished-update event, which the
// shooter input hears to run its aim pass. It does both only while the character's current
// health is above 0 and its animator is enabled, so a dead character neither aims nor fires.
// After-update steps run in component order, so the head track comes after the shooter
// input on the character's object (its pass then sees this frame's input).
//
// The spine is the animator's "Spine" bone. Its turn is added to the animated pose once per
// pose (a frame in which the animator did not pose the bones keeps the last turn, it does
// not turn the spine twice): `offsetSpine.x` degrees about the character's right axis
// (positive bends it forward and down), then `offsetSpine.y` degrees about the character's
// up axis (positive turns it to the right). The head keeps its animated pose and there are
// no look angles toward a target to add: the offset is the spine's whole turn.

#include <cstdint>

#include "platform/core/TypeBuilder.h"

namespace sf {

class Animator;
class CharacterBase;

class HeadTrack : public Behaviour {
  SF_COMPONENT(HeadTrack, Behaviour)
 public:
  static void describe(TypeBuilder<HeadTrack>& t);

  /// Set by the shooter while aiming: the head and spine are to follow the camera's view.
  /// Kept for whoever reads it; the turn itself adds no look angles (see the file comment).
  bool alwaysFollowCamera = false;
  /// How fast the spine offset follows its target: each pass of whoever sets it closes
  /// this many times the frame time of the gap (all of it once the product reaches 1).
  float smooth = 10.0f;
  /// Spine offset, degrees (x up-down, y left-right; see the file comment); set by the
  /// shooter while aiming.
  Vec2 offsetSpine{0.0f};
  /// Raised after each head-and-spine pass.
  Event onFinishUpdate;

  void onAfterUpdate() override;

 private:
  /// Turns the spine bone by `offsetSpine`, once per pose of `animator`.
  void turnSpine(const Animator& animator);
  std::uint64_t turnedPose_ = 0;  // the pose count the spine was last turned for
};

}  // namespace sf
