// Ray, sphere and line casts of the physics world. Triggers are kept out by the broadphase
// groups; layers are checked per collider, because the colliders of one body share a single
// Bullet object and may sit on different layers.

#include "platform/physics/PhysicsWorldImpl.h"

namespace sf {

namespace {

/// Longest cast Bullet is asked for (m); keeps hit fractions precise.
constexpr float kMaxCastDistance = 1.0e5f;

bool onLayer(const PhysicsWorld::Impl& w, int32_t slot, uint32_t layerMask) {
  return slot >= 0 && (layerMask >> w.colliders[slot].def.layer & 1u) != 0;
}

const btCollisionObject* hitObject(const btCollisionWorld::LocalRayResult& r) {
  return r.m_collisionObject;
}
const btCollisionObject* hitObject(const btCollisionWorld::LocalConvexResult& r) {
  return r.m_hitCollisionObject;
}

/// Bullet's closest-hit callback of a ray (`Base` = ClosestRayResultCallback) or a sweep
/// (ClosestConvexResultCallback), keeping only solid colliders on the mask's layers.
template <class Base, class Result>
struct LayerProbe : Base {
  const PhysicsWorld::Impl& w;
  uint32_t layerMask;
  int32_t hitSlot = -1;

  LayerProbe(const PhysicsWorld::Impl& world, const btVector3& from, const btVector3& to,
             uint32_t mask)
      : Base(from, to), w(world), layerMask(mask) {
    this->m_collisionFilterGroup = kGroupSolid;
    this->m_collisionFilterMask = kGroupSolid;
  }

  btScalar addSingleResult(Result& r, bool normalInWorldSpace) override {
    // For a compound, the triangle index is the child's index.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int32_t slot = w.colliderOf(hitObject(r), child);
    if (!onLayer(w, slot, layerMask) || r.m_hitFraction > this->m_closestHitFraction)
      return this->m_closestHitFraction;
    hitSlot = slot;
    return Base::addSingleResult(r, normalInWorldSpace);
  }
};

using RayProbe =
    LayerProbe<btCollisionWorld::ClosestRayResultCallback, btCollisionWorld::LocalRayResult>;
using SweepProbe =
    LayerProbe<btCollisionWorld::ClosestConvexResultCallback, btCollisionWorld::LocalConvexResult>;

CastHit makeHit(const PhysicsWorld::Impl& w, int32_t slot, const btVector3& point,
                const btVector3& normal, float distance) {
  CastHit hit;
  hit.point = fromBt(point);
  hit.normal = math::normalized(fromBt(normal));
  hit.distance = distance;
  hit.collider = w.colliderId(static_cast<uint32_t>(slot));
  hit.userValue = w.colliders[slot].def.userValue;
  return hit;
}

}  // namespace

std::optional<CastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction,
                                             float maxDistance, uint32_t layerMask) const {
  const float length = glm::length(direction);
  const float distance = std::min(maxDistance, kMaxCastDistance);
  if (!(length > 1e-6f) || !(distance > 0.0f)) return std::nullopt;
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction / length * distance);
  RayProbe probe(*impl_, from, to, layerMask);
  impl_->world->rayTest(from, to, probe);
  if (probe.hitSlot < 0) return std::nullopt;
  return makeHit(*impl_, probe.hitSlot, probe.m_hitPointWorld, probe.m_hitNormalWorld,
                 probe.m_closestHitFraction * distance);
}

std::optional<CastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius,
                                                const Vec3& direction, float maxDistance,
                                                uint32_t layerMask) const {
  if (!(radius > 0.0f)) return raycast(origin, direction, maxDistance, layerMask);
  const float length = glm::length(direction);
  const float distance = std::min(maxDistance, kMaxCastDistance);
  if (!(length > 1e-6f) || !(distance > 0.0f)) return std::nullopt;
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction / length * distance);
  btSphereShape sphere(radius);
  SweepProbe probe(*impl_, from, to, layerMask);
  impl_->world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), to), probe);
  if (probe.hitSlot < 0) return std::nullopt;
  return makeHit(*impl_, probe.hitSlot, probe.m_hitPointWorld, probe.m_hitNormalWorld,
                 probe.m_closestHitFraction * distance);
}

std::optional<CastHit> PhysicsWorld::linecast(const Vec3& from, const Vec3& to,
                                              uint32_t layerMask) const {
  return raycast(from, to - from, glm::length(to - from), layerMask);
}

}  // namespace sf
