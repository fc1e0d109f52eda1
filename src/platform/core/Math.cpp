/*
 * Builds, reads and blends rotations as quaternions, and steps values towards a target by a
 * bounded amount. Callers give and get degrees; the trigonometry runs in radians. euler and
 * toEuler share one axis order and must change together. Directions that normalize to zero yield
 * the identity rotation.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace sf::math {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;
}  // namespace

Quat euler(const Vec3& d) {
  Quat qx = glm::angleAxis(d.x * kDegToRad, kRight);
  Quat qy = glm::angleAxis(d.y * kDegToRad, kUp);
  Quat qz = glm::angleAxis(d.z * kDegToRad, kForward);
  // The rightmost factor acts first: a vector turns about kForward, then kRight, then kUp.
  return qy * qx * qz;
}

Vec3 toEuler(const Quat& q) {
  // R = Ry * Rx * Rz; glm matrices are column-major, so R(row, col) = m[col][row].
  Mat3 m = glm::mat3_cast(glm::normalize(q));
  // The middle row of R is (cos x sin z, cos x cos z, -sin x), so this entry depends on x alone.
  // Rounding can push it past 1, where asin would give NaN, hence the clamp.
  float r12 = m[2][1];
  float sx = std::clamp(-r12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: z and y turn about the same axis; put it all in y.
    z = 0.0f;
    // At x = 90 only y - z can be recovered: angles (90, 50, 20) read back as (90, 30, 0).
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return Vec3{x, y, z} * kRadToDeg;
}

Quat angleAxis(float degrees, const Vec3& axis) {
  Vec3 n = normalized(axis);
  if (n == Vec3{0.0f}) return kIdentity;
  return glm::angleAxis(degrees * kDegToRad, n);
}

Quat lookRotation(const Vec3& forwardDir, const Vec3& upDir) {
  Vec3 f = normalized(forwardDir);
  if (f == Vec3{0.0f}) return kIdentity;
  Vec3 r = glm::cross(upDir, f);
  // An up direction parallel to f leaves no right axis, so the shortest turn is used and upDir no
  // longer sets the roll.
  if (glm::length(r) < 1e-5f) return fromToRotation(kForward, f);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  Mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = normalized(from), b = normalized(to);
  if (a == Vec3{0.0f} || b == Vec3{0.0f}) return kIdentity;
  float d = glm::dot(a, b);
  if (d < -0.999999f) {
    // Opposite directions: turn half way round any axis perpendicular to `a`.
    Vec3 axis = glm::cross(kRight, a);
    if (glm::length(axis) < 1e-5f) axis = glm::cross(kUp, a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  Vec3 c = glm::cross(a, b);
  // With w = 1 + cos and a vector part of length sin, normalizing leaves the half-angle form. From
  // x to y, d = 0 and c = (0, 0, 1), giving (0.707, 0, 0, 0.707), a quarter turn about z. Near
  // opposite directions both parts vanish, hence the branch above.
  return glm::normalize(Quat{1.0f + d, c.x, c.y, c.z});
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

Quat nlerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  // q and -q are the same rotation; flipping the sign blends along the shorter arc.
  Quat end = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(Quat{a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t,
                             a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t});
}

float angle(const Quat& a, const Quat& b) {
  // The dot product is the cosine of half the angle: 0.707 gives 45, doubled to 90. abs treats q
  // and -q as equal, and min keeps acos in its domain.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float total = angle(from, to);
  if (total <= 1e-4f) return to;
  // For a total of 90 and a limit of 30, t is 1/3; the cap at 1 prevents overshoot.
  return slerp(from, to, std::min(1.0f, maxDegrees / total));
}

float angle(const Vec3& a, const Vec3& b) {
  float den = glm::length(a) * glm::length(b);
  if (den < 1e-12f) return 0.0f;
  return std::acos(std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f)) * kRadToDeg;
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 delta = target - current;
  float dist = glm::length(delta);
  // Returning the target itself avoids overshoot, and the second test avoids dividing by a zero
  // distance.
  if (dist <= maxDelta || dist < 1e-12f) return target;
  return current + delta / dist * maxDelta;
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 rotateAround(const Vec3& v, const Vec3& pivot, const Vec3& axis, float degrees) {
  return pivot + angleAxis(degrees, axis) * (v - pivot);
}

}  // namespace sf::math
