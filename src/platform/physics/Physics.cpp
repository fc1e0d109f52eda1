/*
 * Forwards each call to the PhysicsSystem of the given scene and keeps no state of its own. Casts
 * and overlaps go to the system itself, while gravity is read from and written to its world. A
 * cast that finds nothing returns an empty optional.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"

namespace sf {

std::optional<RaycastHit> Physics::raycast(Scene& scene, const Vec3& origin, const Vec3& direction,
                                           float maxDistance, LayerMask mask) {
  return scene.system<PhysicsSystem>().raycast(origin, direction, maxDistance, mask);
}

std::optional<RaycastHit> Physics::sphereCast(Scene& scene, const Vec3& origin, float radius,
                                              const Vec3& direction, float maxDistance,
                                              LayerMask mask) {
  return scene.system<PhysicsSystem>().sphereCast(origin, radius, direction, maxDistance, mask);
}

std::optional<RaycastHit> Physics::linecast(Scene& scene, const Vec3& from, const Vec3& to,
                                            LayerMask mask) {
  return scene.system<PhysicsSystem>().linecast(from, to, mask);
}

void Physics::overlapSphere(Scene& scene, const Vec3& center, float radius,
                            std::vector<Collider*>& out, LayerMask mask, bool includeTriggers) {
  // The system takes the mask ahead of the output vector, unlike this function's own parameter
  // order.
  scene.system<PhysicsSystem>().overlapSphere(center, radius, mask, out, includeTriggers);
}

Vec3 Physics::gravity(Scene& scene) { return scene.system<PhysicsSystem>().world().gravity(); }

void Physics::setGravity(Scene& scene, const Vec3& gravity) {
  // Changes the value for the whole scene, and gravity() reads it back from the same world.
  scene.system<PhysicsSystem>().world().setGravity(gravity);
}

}  // namespace sf
