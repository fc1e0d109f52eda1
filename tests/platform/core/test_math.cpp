/*
 * Pins down the conventions of the math helpers: angles in degrees, left-handed axes with y up,
 * and defined results for degenerate input. Rotations are compared by what they do to a vector or
 * by the angle between them, because q and -q are the same rotation with different components.
 */
#include <gtest/gtest.h>

#include "platform/core/Math.h"

using namespace sf;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, LeftHandedYUpRotations) {
  // +90 about y turns forward (+z) to the right (+x); +90 about x turns forward down.
  expectNear(math::euler({0, 90, 0}) * math::kForward, {1, 0, 0});
  expectNear(math::euler({90, 0, 0}) * math::kForward, {0, -1, 0});
  expectNear(math::euler({0, 0, 90}) * math::kRight, {0, 1, 0});
}

TEST(Math, EulerAppliesZThenXThenY) {
  Vec3 angles{30, 45, 60};
  Quat q = math::euler(angles);
  // A product applies its rightmost factor first, so this turns about z, then x, then y.
  Quat manual = math::angleAxis(45, math::kUp) * math::angleAxis(30, math::kRight) *
                math::angleAxis(60, math::kForward);
  EXPECT_LT(math::angle(q, manual), 1e-3f);
  expectNear(math::toEuler(q), angles, 1e-3f);
}

TEST(Math, EulerRoundTripTable) {
  const Vec3 cases[] = {{0, 0, 0}, {10, -170, 5}, {-89, 20, 0}, {45, 180, -90}, {0, -90, 179}};
  for (const Vec3& c : cases) {
    Quat q = math::euler(c);
    // Compares rotations, not angles, since one rotation has several Euler forms: a y of -170
    // equals 190.
    EXPECT_LT(math::angle(q, math::euler(math::toEuler(q))), 1e-2f)
        << c.x << "," << c.y << "," << c.z;
  }
}

TEST(Math, LookAndFromTo) {
  Vec3 dir = glm::normalize(Vec3{1, 1, 1});
  expectNear(math::lookRotation(dir) * math::kForward, dir);
  EXPECT_NEAR((math::lookRotation(dir) * math::kUp).y > 0 ? 1 : 0, 1, 0);
  expectNear(math::lookRotation({0, 0, 0}) * math::kForward, math::kForward);
  expectNear(math::fromToRotation({1, 0, 0}, {0, 0, 1}) * Vec3{1, 0, 0}, {0, 0, 1});
  // Opposite vectors have a zero cross product, so the turn axis must be chosen some other way.
  expectNear(math::fromToRotation({1, 0, 0}, {-1, 0, 0}) * Vec3{1, 0, 0}, {-1, 0, 0});
  // Looking straight up still gives a valid rotation.
  expectNear(math::lookRotation({0, 1, 0}) * math::kForward, {0, 1, 0});
}

TEST(Math, InterpolationClampsAndMoves) {
  EXPECT_FLOAT_EQ(math::lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(math::lerp(0.0f, 10.0f, -1.0f), 0.0f);
  expectNear(math::moveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  // The step of 3 exceeds the remaining distance of 1, so the move stops at the target.
  expectNear(math::moveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
  EXPECT_NEAR(math::angle(Vec3{1, 0, 0}, Vec3{0, 0, 1}), 90.0f, 1e-4f);
  Quat a = math::euler({0, 0, 0}), b = math::euler({0, 90, 0});
  EXPECT_NEAR(math::angle(math::slerp(a, b, 0.5f), math::euler({0, 45, 0})), 0.0f, 1e-2f);
  EXPECT_NEAR(math::angle(math::nlerp(a, b, 5.0f), b), 0.0f, 1e-2f);
  expectNear(math::rotateAround({1, 0, 0}, {0, 0, 0}, math::kUp, -90), {0, 0, 1});
}
