// Ray, sphere and line casts of the physics world. Triggers are kept out by the broadphase
// groups; layers are checked per collider, because the colliders of one body share a single
// Bullet object and may sit on different layers.

#include <algorithm>

#include "platform/physics/PhysicsWorldImpl.h"

namespace sf {

namespace {

/// Longest cast Bullet is asked for (m); keeps hit fractions precise.
constexpr float kMaxCastDistance = 1.0e5f;

// The slot is tested first so that -1 never indexes the colliders. Layer 3 with mask 8 passes,
// since 8 >> 3 is 1; with mask 4 it fails.
bool onLayer(const PhysicsWorld::Impl& w, int32_t slot, uint32_t layerMask) {
  return slot >= 0 && (layerMask >> w.colliders[slot].def.layer & 1u) != 0;
}

// Bullet's ray and sweep results name the hit object differently; this pair of overloads lets
// LayerProbe handle both.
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
  // Stays -1 until a collider on the mask is accepted; the casts test it to tell a hit from a
  // miss.
  int32_t hitSlot = -1;

  LayerProbe(const PhysicsWorld::Impl& world, const btVector3& from, const btVector3& to,
             uint32_t mask)
      : Base(from, to), w(world), layerMask(mask) {
    // Base is a template parameter, so its members are only found through `this->`.
    this->m_collisionFilterGroup = kGroupSolid;
    this->m_collisionFilterMask = kGroupSolid;
  }

  // Bullet continues with the returned fraction as its new limit. Returning the unchanged closest
  // fraction for a rejected collider lets the cast carry on to whatever lies behind it.
  btScalar addSingleResult(Result& r, bool normalInWorldSpace) override {
    // For a compound, the triangle index is the child's index.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int32_t slot = w.colliderOf(hitObject(r), child);
    // Farther hits are dropped as well, so hitSlot always belongs to the same hit as the point and
    // normal kept by Base.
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

// The slot must be a valid one: callers return before this when hitSlot is negative.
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
  // Written as negated comparisons so that NaN is rejected along with zero and negative values.
  if (!(length > 1e-6f) || !(distance > 0.0f)) return std::nullopt;
  const btVector3 from = toBt(origin);
  // The direction need not have unit length: (0, 0, 4) with a distance of 10 ends 10 m along z.
  const btVector3 to = toBt(origin + direction / length * distance);
  RayProbe probe(*impl_, from, to, layerMask);
  impl_->world->rayTest(from, to, probe);
  if (probe.hitSlot < 0) return std::nullopt;
  // The fraction runs over the capped distance, not the requested one: 0.25 of a 10 m cast is 2.5
  // m.
  return makeHit(*impl_, probe.hitSlot, probe.m_hitPointWorld, probe.m_hitNormalWorld,
                 probe.m_closestHitFraction * distance);
}

std::optional<CastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius,
                                                const Vec3& direction, float maxDistance,
                                                uint32_t layerMask) const {
  // A zero, negative or NaN radius gives no sphere to sweep, so the cast becomes a plain ray.
  if (!(radius > 0.0f)) return raycast(origin, direction, maxDistance, layerMask);
  const float length = glm::length(direction);
  const float distance = std::min(maxDistance, kMaxCastDistance);
  if (!(length > 1e-6f) || !(distance > 0.0f)) return std::nullopt;
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction / length * distance);
  btSphereShape sphere(radius);
  SweepProbe probe(*impl_, from, to, layerMask);
  // Both ends have the identity rotation, so the sweep is a pure translation.
  impl_->world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), to), probe);
  if (probe.hitSlot < 0) return std::nullopt;
  // The distance is how far the sphere's centre travels, not how far away the hit point is. A
  // sphere of radius 0.5 sent straight at a wall 5 m away reports about 4.5.
  return makeHit(*impl_, probe.hitSlot, probe.m_hitPointWorld, probe.m_hitNormalWorld,
                 probe.m_closestHitFraction * distance);
}

namespace {

/// Collects the colliders whose bounds touch a sphere, from the broadphase's candidates (a
/// body's candidate is its whole compound, tested child by child).
struct OverlapCollector {
  const PhysicsWorld::Impl& w;
  btVector3 center;
  float radiusSquared;
  uint32_t layerMask;
  bool includeTriggers;
  std::vector<ColliderId>& out;

  OverlapCollector(const PhysicsWorld::Impl& world, const btVector3& c, float radius, uint32_t mask,
                   bool triggers, std::vector<ColliderId>& o)
      : w(world),
        center(c),
        radiusSquared(radius * radius),
        layerMask(mask),
        includeTriggers(triggers),
        out(o) {}

  // Clamping the centre to the box gives the box's nearest point. For centre (3, 0, 0) and a box
  // from -1 to 1 that is (1, 0, 0), with squared distance 4, so a radius of 2 just touches. A
  // centre inside the box gives 0.
  bool touches(const btVector3& min, const btVector3& max) const {
    const btVector3 closest(std::clamp(center.x(), min.x(), max.x()),
                            std::clamp(center.y(), min.y(), max.y()),
                            std::clamp(center.z(), min.z(), max.z()));
    return (closest - center).length2() <= radiusSquared;
  }

  void consider(int32_t slot, const btCollisionShape& shape, const btTransform& pose) {
    if (!onLayer(w, slot, layerMask)) return;
    btVector3 min, max;
    // The bounds are aligned to the world axes, so a rotated or round shape can be reported when
    // the sphere reaches only an empty corner of its box.
    shape.getAabb(pose, min, max);
    if (touches(min, max)) out.push_back(w.colliderId(static_cast<uint32_t>(slot)));
  }

  bool process(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    switch (object->getUserIndex()) {
      case kKindBody: {
        const auto& compound = static_cast<const btCompoundShape&>(*object->getCollisionShape());
        // Each child is placed by the body's pose times its own local one, and its layer is
        // checked separately.
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
          consider(compound.getChildShape(i)->getUserIndex(), *compound.getChildShape(i),
                   object->getWorldTransform() * compound.getChildTransform(i));
        break;
      }
      case kKindTrigger:
        // No broadphase group filter applies on this path, so triggers are left out here by kind.
        // When wanted, they share the static case, as both keep their collider slot in the second
        // user index.
        if (!includeTriggers) break;
        [[fallthrough]];
      case kKindStatic:
        consider(object->getUserIndex2(), *object->getCollisionShape(),
                 object->getWorldTransform());
        break;
      default:
        break;
    }
    return true;
  }
};

}  // namespace

void PhysicsWorld::overlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                 std::vector<ColliderId>& out, bool includeTriggers) const {
  // Cleared before the radius test, so a negative or NaN radius leaves an empty list rather than
  // old results. A radius of 0 is allowed and tests a single point.
  out.clear();
  if (!(radius >= 0.0f)) return;
  const btVector3 c = toBt(center);
  const btVector3 extent(radius, radius, radius);
  OverlapCollector collector(*impl_, c, radius, layerMask, includeTriggers, out);
  // The broadphase's two trees (moving and still proxies), walked with a kept stack.
  struct Leaves : btDbvt::ICollide {
    OverlapCollector& collector;
    explicit Leaves(OverlapCollector& c) : collector(c) {}
    void Process(const btDbvtNode* leaf) override {
      collector.process(static_cast<const btBroadphaseProxy*>(leaf->data));
    }
  } leaves(collector);
  // The trees are searched with the cube around the sphere, which also lets in candidates near its
  // corners; the collector's own test then drops those the sphere does not reach.
  const btDbvtVolume bounds = btDbvtVolume::FromMM(c - extent, c + extent);
  // A proxy sits in just one of the trees at a time, so no collider is listed twice.
  for (const btDbvt& tree : impl_->broadphase->m_sets)
    tree.collideTVNoStackAlloc(tree.m_root, bounds, impl_->overlapStack, leaves);
}

std::optional<CastHit> PhysicsWorld::linecast(const Vec3& from, const Vec3& to,
                                              uint32_t layerMask) const {
  // If both ends coincide the length is 0 and raycast returns no hit. A segment longer than
  // kMaxCastDistance is tested only up to that length.
  return raycast(from, to - from, glm::length(to - from), layerMask);
}

}  // namespace sf
