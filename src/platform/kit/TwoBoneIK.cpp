#include "platform/kit/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"

namespace sf {

namespace {

constexpr float kMinLength = 1e-5f;
// How close to full reach the solver bends: a chain pulled perfectly straight has no bend
// plane left for the next frame's solve.
constexpr float kReachMargin = 1e-4f;

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite(const Quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

/// A unit vector perpendicular to `u` (unit), as near to `hint` as can be.
Vec3 perpendicular(const Vec3& u, const Vec3& hint) {
  Vec3 p = hint - u * glm::dot(hint, u);
  if (glm::length(p) > kMinLength) return glm::normalize(p);
  p = glm::cross(u, math::kUp);
  if (glm::length(p) < kMinLength) p = glm::cross(u, math::kRight);
  return glm::normalize(p);
}

}  // namespace

TwoBoneIK::TwoBoneIK(SceneObject* upper, SceneObject* middle, SceneObject* end)
    : upper_(upper), middle_(middle), end_(end) {}

TwoBoneIK::TwoBoneIK(const Animator& animator, IKGoal goal) {
  std::string_view names[3];
  boneNames(goal, names);
  upper_ = animator.bone(names[0]);
  middle_ = animator.bone(names[1]);
  end_ = animator.bone(names[2]);
}

void TwoBoneIK::boneNames(IKGoal goal, std::string_view (&names)[3]) {
  switch (goal) {
    case IKGoal::LeftHand:
      names[0] = "LeftUpperArm", names[1] = "LeftLowerArm", names[2] = "LeftHand";
      break;
    case IKGoal::RightHand:
      names[0] = "RightUpperArm", names[1] = "RightLowerArm", names[2] = "RightHand";
      break;
    case IKGoal::LeftFoot:
      names[0] = "LeftUpperLeg", names[1] = "LeftLowerLeg", names[2] = "LeftFoot";
      break;
    case IKGoal::RightFoot:
      names[0] = "RightUpperLeg", names[1] = "RightLowerLeg", names[2] = "RightFoot";
      break;
  }
}

bool TwoBoneIK::valid() const { return upper_.alive() && middle_.alive() && end_.alive(); }

void TwoBoneIK::setWeight(float weight) { weight_ = math::clamp01(weight); }

void TwoBoneIK::setGoalPosition(const Vec3& goal) {
  if (weight_ <= 0.0f || !valid() || !finite(goal)) return;
  SceneObject& upper = *upper_.get();
  SceneObject& middle = *middle_.get();
  SceneObject& end = *end_.get();

  const Vec3 a = upper.position(), b = middle.position(), c = end.position();
  const float l1 = glm::length(b - a), l2 = glm::length(c - b);
  if (l1 < kMinLength || l2 < kMinLength) return;

  // The weight blends the goal itself: the chain is solved exactly for a point between the
  // end's animated position and the goal.
  const Vec3 target = math::lerp(c, goal, weight_);
  Vec3 toTarget = target - a;
  float distance = glm::length(toTarget);
  const Vec3 u = distance > kMinLength ? toTarget / distance : glm::normalize(c - a);
  const float reach = l1 + l2;
  distance = std::clamp(distance, std::abs(l1 - l2) + kReachMargin, reach - kReachMargin);

  // Middle joint: along u by x, out of line by h, keeping the plane the chain is bent in now
  // (its normal is (b - a) x (c - b)), so an elbow never flips to the other side.
  const float x = (l1 * l1 - l2 * l2 + distance * distance) / (2.0f * distance);
  const float h = std::sqrt(std::max(l1 * l1 - x * x, 0.0f));
  const Vec3 bendNormal = glm::cross(b - a, c - b);
  Vec3 side = glm::cross(u, bendNormal);
  side = glm::length(side) > kMinLength * l1 * l2 ? glm::normalize(side) : perpendicular(u, b - a);
  const Vec3 joint = a + u * x + side * h;
  const Vec3 reached = a + u * distance;

  upper.setRotation(math::fromToRotation(b - a, joint - a) * upper.rotation());
  const Vec3 endNow = end.position();
  const Vec3 jointNow = middle.position();
  middle.setRotation(math::fromToRotation(endNow - jointNow, reached - jointNow) *
                     middle.rotation());
}

void TwoBoneIK::setGoalRotation(const Quat& goal) {
  if (weight_ <= 0.0f || !end_.alive() || !finite(goal) || glm::length(goal) < kMinLength) return;
  SceneObject& end = *end_.get();
  end.setRotation(math::slerp(end.rotation(), glm::normalize(goal), weight_));
}

}  // namespace sf
