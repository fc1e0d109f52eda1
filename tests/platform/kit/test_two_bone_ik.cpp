// The two-bone IK solver on a small arm: reaching, stretching, weights and bad goals.

#include <gtest/gtest.h>

#include <cmath>

#include "KitFixture.h"
#include "platform/kit/TwoBoneIK.h"

namespace sf::test {
namespace {

/// Shoulder at the origin, elbow 0.3 out along x and a little down, hand 0.3 further and a
/// little up: bent in the x-y plane with the elbow below the line.
struct Arm {
  Scene scene;
  SceneObject* upper;
  SceneObject* middle;
  SceneObject* end;
  // Each bone is parented to the one before, so the local offsets add up: the elbow is at (0.3,
  // -0.05, 0) and the hand at (0.6, 0, 0). Turning a parent moves the bones below it without
  // changing their lengths.
  explicit Arm(Runtime& rt) : scene(rt, "arm") {
    upper = &scene.createObject("UpperArm");
    middle = &scene.createObject("Forearm", upper);
    middle->setLocalPosition({0.3f, -0.05f, 0.0f});
    end = &scene.createObject("Hand", middle);
    end->setLocalPosition({0.3f, 0.05f, 0.0f});
  }
  float upperLength() const { return glm::length(middle->position() - upper->position()); }
  float lowerLength() const { return glm::length(end->position() - middle->position()); }
};

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(TwoBoneIK, ReachesStretchesAndBlendsByWeight) {
  struct Case {
    const char* what;
    Vec3 goal;
    float weight;
    Vec3 expected;  // where the hand ends up
  };
  // Both bones measure about 0.304, so the straight arm reaches about 0.608, a little beyond the
  // hand's resting 0.6. The goal at x = 2 must therefore end at this length.
  const float reach = 2.0f * std::sqrt(0.3f * 0.3f + 0.05f * 0.05f);
  const Case cases[] = {
      {"reachable goal", {0.3f, 0.2f, 0.2f}, 1.0f, {0.3f, 0.2f, 0.2f}},
      {"goal close to the shoulder", {0.1f, 0.0f, 0.05f}, 1.0f, {0.1f, 0.0f, 0.05f}},
      {"out of reach: straight toward it", {2.0f, 0.0f, 0.0f}, 1.0f, {reach, 0.0f, 0.0f}},
      {"weight 0 leaves the pose", {0.3f, 0.2f, 0.2f}, 0.0f, {0.6f, 0.0f, 0.0f}},
      {"half weight: half way", {0.4f, 0.2f, 0.0f}, 0.5f, {0.5f, 0.1f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    Arm arm(rt);
    // The lengths are taken before the solve, to compare with the pose after it.
    const float l1 = arm.upperLength(), l2 = arm.lowerLength();
    TwoBoneIK ik(arm.upper, arm.middle, arm.end);
    ASSERT_TRUE(ik.valid());
    ik.setWeight(c.weight);
    // The pose is read right after this call with no frame in between, so setting the goal does
    // the solving and the weight has to be set first. At weight 0.5 the hand goes from (0.6, 0, 0)
    // half way to (0.4, 0.2, 0), which is (0.5, 0.1, 0).
    ik.setGoalPosition(c.goal);
    EXPECT_TRUE(finite(arm.end->position()));
    EXPECT_LT(glm::length(arm.end->position() - c.expected), 2e-3f);
    EXPECT_NEAR(arm.upperLength(), l1, 1e-4f);  // bones keep their lengths
    EXPECT_NEAR(arm.lowerLength(), l2, 1e-4f);
  }
}

TEST(TwoBoneIK, TheElbowKeepsItsSide) {
  Runtime rt;
  Arm arm(rt);
  TwoBoneIK ik(arm.upper, arm.middle, arm.end);
  ik.setWeight(1.0f);
  // The goals move in along the shoulder's own axis and each solve starts from the pose the last
  // one left, so a flip of the elbow at one step would carry into the next.
  for (float x : {0.5f, 0.3f, 0.2f}) {
    ik.setGoalPosition({x, 0.0f, 0.0f});
    EXPECT_LT(arm.middle->position().y, 0.0f) << x;  // still bent downward
  }
}

TEST(TwoBoneIK, BadGoalsAndBrokenChainsLeaveThePose) {
  Runtime rt;
  Arm arm(rt);
  const Vec3 before = arm.end->position();
  TwoBoneIK ik(arm.upper, arm.middle, arm.end);
  ik.setWeight(1.0f);
  const float nan = std::nanf("");
  ik.setGoalPosition({nan, 0.0f, 0.0f});
  ik.setGoalRotation(Quat{0.0f, 0.0f, 0.0f, 0.0f});  // not a rotation
  ik.setGoalPosition({0.0f, 0.0f, 0.0f});            // at the shoulder: folds, stays finite
  // This one check follows all three bad goals, so a NaN let into the pose by an earlier one would
  // show here as well.
  EXPECT_TRUE(finite(arm.end->position()));
  EXPECT_FALSE(TwoBoneIK(arm.upper, nullptr, arm.end).valid());
  TwoBoneIK broken(arm.upper, nullptr, arm.end);
  broken.setWeight(1.0f);
  broken.setGoalPosition(before);  // does nothing, does not throw
}

TEST(TwoBoneIK, GoalRotationTurnsTheHandByTheWeight) {
  Runtime rt;
  Arm arm(rt);
  TwoBoneIK ik(arm.upper, arm.middle, arm.end);
  const Quat goal = math::euler({0, 90, 0});
  ik.setWeight(0.5f);
  ik.setGoalRotation(goal);
  // Half of the 90 degree turn is applied, leaving 45 degrees to the goal.
  EXPECT_NEAR(math::angle(arm.end->rotation(), goal), 45.0f, 0.1f);
  ik.setWeight(1.0f);
  // This solve starts from the half-turned hand; at full weight the starting rotation no longer
  // matters and the hand lands on the goal.
  ik.setGoalRotation(goal);
  EXPECT_NEAR(math::angle(arm.end->rotation(), goal), 0.0f, 0.1f);
}

TEST(TwoBoneIK, MadeFromTheAnimatorsBoneMap) {
  Runtime rt;
  Arm arm(rt);
  SceneObject& body = arm.scene.createObject("Body");
  Animator& a = body.addComponent<Animator>();
  // Just the left arm is mapped, so the same animator gives a valid left chain and an invalid
  // right one.
  a.bones["LeftUpperArm"] = arm.upper;
  a.bones["LeftLowerArm"] = arm.middle;
  a.bones["LeftHand"] = arm.end;
  EXPECT_TRUE(TwoBoneIK(a, IKGoal::LeftHand).valid());
  EXPECT_FALSE(TwoBoneIK(a, IKGoal::RightHand).valid());
}

}  // namespace
}  // namespace sf::test
