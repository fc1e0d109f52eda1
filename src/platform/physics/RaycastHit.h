#pragma once
// The closest hit of a ray, sphere or line cast through the scene's colliders.

#include "platform/core/Math.h"

namespace sf {

class Collider;
class SceneObject;

struct RaycastHit {
  Vec3 point{0.0f};       ///< world point on the hit surface
  Vec3 normal{0.0f};      ///< unit surface normal at the hit, pointing out of the collider
  float distance = 0.0f;  ///< m from the cast's origin (for a sphere: travelled by its centre)
  SceneObject* object = nullptr;  ///< the hit collider's object
  Collider* collider = nullptr;   ///< the hit collider
};

}  // namespace sf
