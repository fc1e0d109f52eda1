#pragma once
// The kit's two-bone IK solver: bends an upper bone, a middle bone and an end bone (upper
// arm, forearm, hand) so that the end bone reaches a goal, solved analytically.
//
// The solver works on the bones' world placement as it stands when it is called (the
// animated pose of the frame) and overwrites their world rotations:
//   - `setGoalPosition` solves the chain at once: the middle joint stays in the plane it is
//     already bent in (the elbow keeps its side), the end reaches the goal when it is in
//     reach and stretches straight toward it when it is not;
//   - `setGoalRotation` turns the end bone toward the goal rotation;
// each blended by the weight (0 leaves the pose alone, 1 reaches the goal). A goal that
// is not finite, or a chain with a bone of no length, leaves the pose as it is.

#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace sf {

class Animator;
class SceneObject;

/// Which humanoid chain a solver is made for.
enum class IKGoal { LeftHand, RightHand, LeftFoot, RightFoot };

class TwoBoneIK {
 public:
  TwoBoneIK() = default;
  TwoBoneIK(SceneObject* upper, SceneObject* middle, SceneObject* end);
  /// The solver for `goal` on the animator's bone map ("LeftUpperArm", "LeftLowerArm",
  /// "LeftHand" for the left hand, and so on). A chain with an unmapped bone does nothing.
  TwoBoneIK(const Animator& animator, IKGoal goal);

  /// Whether all three bones exist.
  bool valid() const;
  float weight() const { return weight_; }
  /// Sets the weight, clamped to 0..1.
  void setWeight(float weight);
  /// Solves the chain toward `goal` (world position), blended by the weight.
  void setGoalPosition(const Vec3& goal);
  /// Turns the end bone toward `goal` (world rotation), blended by the weight.
  void setGoalRotation(const Quat& goal);

  /// The humanoid bone names of a goal's chain, upper to end.
  static void boneNames(IKGoal goal, std::string_view (&names)[3]);

 private:
  Ref<SceneObject> upper_, middle_, end_;
  float weight_ = 0.0f;
};

}  // namespace sf
