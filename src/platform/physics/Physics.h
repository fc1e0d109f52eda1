#pragma once
// Casts and gravity of a scene's physics, in a form that reads well in game code:
//
//   if (auto hit = Physics::raycast(scene(), eye, forward, 50.0f, LayerMask::of(8)))
//     hit->object->...;
//
// Triggers are never hit. A distance left out is unlimited.

#include <limits>
#include <optional>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace sf {

class Collider;
class Scene;

class Physics {
 public:
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

  /// Closest hit of the ray from `origin` along `direction` within `maxDistance` m.
  static std::optional<RaycastHit> raycast(Scene& scene, const Vec3& origin, const Vec3& direction,
                                           float maxDistance = kUnlimited,
                                           LayerMask mask = LayerMask::all());
  /// Closest hit of a sphere of `radius` m swept from `origin` along `direction`.
  static std::optional<RaycastHit> sphereCast(Scene& scene, const Vec3& origin, float radius,
                                              const Vec3& direction, float maxDistance = kUnlimited,
                                              LayerMask mask = LayerMask::all());
  /// Closest hit on the segment from `from` to `to`.
  static std::optional<RaycastHit> linecast(Scene& scene, const Vec3& from, const Vec3& to,
                                            LayerMask mask = LayerMask::all());

  /// Every enabled collider on the mask's layers whose bounds touch the sphere of `radius`
  /// m around `center`, into `out` (cleared first); triggers only when `includeTriggers`.
  static void overlapSphere(Scene& scene, const Vec3& center, float radius,
                            std::vector<Collider*>& out, LayerMask mask = LayerMask::all(),
                            bool includeTriggers = false);

  /// The scene's gravity, m/s^2 (default (0, -9.81, 0)).
  static Vec3 gravity(Scene& scene);
  static void setGravity(Scene& scene, const Vec3& gravity);
};

}  // namespace sf
