#pragma once
// Vector and rotation math on GLM with the engine's conventions: left-handed axes, y up,
// z forward, x right. Euler angles are degrees, applied z first, then x, then y. A product
// a * b of rotations is b followed by a. Distances are world units.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

namespace math {

inline constexpr float kEpsilon = 1e-6f;

inline const Vec3 kForward{0.0f, 0.0f, 1.0f};
inline const Vec3 kUp{0.0f, 1.0f, 0.0f};
inline const Vec3 kRight{1.0f, 0.0f, 0.0f};
inline const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

/// Rotation from Euler angles in degrees (z applied first, then x, then y).
Quat euler(const Vec3& degrees);
/// Euler angles in degrees of a rotation, each in (-180, 180]; x in [-90, 90].
Vec3 toEuler(const Quat& q);

/// Rotation of `degrees` about `axis` (need not be normalised; positive turns +z toward +x about
/// +y).
Quat angleAxis(float degrees, const Vec3& axis);
/// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
/// A zero `forward` gives the identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Shortest rotation taking direction `from` to direction `to`.
Quat fromToRotation(const Vec3& from, const Vec3& to);
/// Spherical interpolation; `t` is clamped to 0..1.
Quat slerp(const Quat& a, const Quat& b, float t);
/// Normalised linear interpolation along the shorter arc; `t` is clamped to 0..1.
Quat nlerp(const Quat& a, const Quat& b, float t);
/// Angle in degrees between two rotations (0..180).
float angle(const Quat& a, const Quat& b);
/// Rotation `from` turned toward `to` by at most `maxDegrees`.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);

/// Angle in degrees between two vectors (0..180); 0 when either is zero.
float angle(const Vec3& a, const Vec3& b);
/// Moves `current` toward `target` by at most `maxDelta` without overshooting.
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float moveTowards(float current, float target, float maxDelta);
/// Rotates `v` about `axis` through `pivot` by `degrees`.
Vec3 rotateAround(const Vec3& v, const Vec3& pivot, const Vec3& axis, float degrees);

inline float clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
/// Linear interpolation with `t` clamped to 0..1.
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
inline float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
inline float magnitude(const Vec3& v) { return glm::length(v); }
/// Unit vector along `v`, or zero for a (near) zero vector.
inline Vec3 normalized(const Vec3& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3{0.0f};
}
inline Vec3 forward(const Quat& q) { return q * kForward; }
inline Vec3 up(const Quat& q) { return q * kUp; }
inline Vec3 right(const Quat& q) { return q * kRight; }

}  // namespace math
}  // namespace sf
