// Trigger and collision tracking of the physics world. After each step the overlapping and
// touching pairs are found afresh and compared with the last step's sorted lists; the
// differences are the Enter, Stay and Exit events.

#include <algorithm>
#include <tuple>

#include "platform/physics/PhysicsWorldImpl.h"

namespace sf {

namespace {

/// A manifold point at most this far apart counts as touching (m).
constexpr float kTouchDistance = 0.001f;

/// Exact overlap test of one trigger against the world. The pair filter runs on the
/// broadphase candidates; only points with negative distance mean the shapes overlap.
struct TriggerProbe : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl& w;
  const btCollisionObject* self;
  uint32_t slot;
  // Body slot of the probing trigger, negative when it belongs to no body.
  int32_t selfBody;
  // Shared by the probes of one updateTriggers pass, so the same pair can arrive from two
  // triggers.
  std::vector<SlotPair>& out;

  TriggerProbe(const PhysicsWorld::Impl& world, uint32_t s, std::vector<SlotPair>& o)
      : w(world),
        self(world.colliders[s].object.get()),
        slot(s),
        selfBody(world.colliders[s].bodySlot),
        out(o) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A trigger must not report itself.
    if (object == self) return false;
    switch (object->getUserIndex()) {
      case kKindBody:
        // A body holding only its placeholder has group 0: nothing to report.
        return object->getUserIndex2() != selfBody && proxy->m_collisionFilterGroup != 0;
      case kKindStatic:
      case kKindTrigger: {
        const int32_t otherBody = w.colliders[object->getUserIndex2()].bodySlot;
        // Colliders of one body never trigger each other.
        if (otherBody >= 0 && otherBody == selfBody) return false;
        // At least one side must belong to a body. With selfBody -1 and otherBody -1 the pair is
        // skipped, so two fixed objects raise no events; with 3 and -1 it is tested.
        return selfBody >= 0 || otherBody >= 0;
      }
      default:
        return false;
    }
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet can also report points that are still apart. A distance of exactly 0 does not count
    // as overlap either.
    if (cp.getDistance() >= 0.0f) return 0;
    // Self may arrive on either side, so the other one is found by comparing objects.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
    const int32_t otherSlot =
        w.colliderOfShape(other->getCollisionObject(), other->getCollisionShape());
    if (otherSlot < 0) return 0;
    const auto o = static_cast<uint32_t>(otherSlot);
    // Two triggers each find the other, so their pair is ordered by slot: 7 probing 4 and 4
    // probing 7 both give {4, 7}, which later collapses to one. Against a solid collider the
    // trigger stays first even when its slot is larger, because the event takes pair.a as the
    // trigger.
    SlotPair pair = w.colliders[o].def.trigger ? SlotPair{std::min(slot, o), std::max(slot, o)}
                                               : SlotPair{slot, o};
    // Drops the repeats that several points of one pair produce in a row; updateTriggers removes
    // those that are further apart.
    if (out.empty() || out.back() != pair) out.push_back(pair);
    return 0;
  }
};

template <typename T>
const T* findPair(const std::vector<T>& list, const SlotPair& pair) {
  auto it = std::lower_bound(list.begin(), list.end(), pair,
                             [](const T& e, const SlotPair& p) { return e.pair < p; });
  return it != list.end() && it->pair == pair ? &*it : nullptr;
}

}  // namespace

// Returns a collider slot, or -1 when none can be told. A body's compound may hold several
// colliders, so the child index selects one, and that child's user index is its slot.
int32_t PhysicsWorld::Impl::colliderOf(const btCollisionObject* object, int childIndex) const {
  switch (object->getUserIndex()) {
    case kKindBody: {
      const btCompoundShape& compound = *bodies[object->getUserIndex2()].shape;
      // Without a usable child index the answer is clear only if there is a single child; with
      // more, guessing could name the wrong collider.
      if (childIndex < 0 || childIndex >= compound.getNumChildShapes()) {
        if (compound.getNumChildShapes() != 1) return -1;
        childIndex = 0;
      }
      return compound.getChildShape(childIndex)->getUserIndex();
    }
    case kKindStatic:
    case kKindTrigger:
      return object->getUserIndex2();
    default:
      return -1;
  }
}

int32_t PhysicsWorld::Impl::colliderOfShape(const btCollisionObject* object,
                                            const btCollisionShape* shape) const {
  // Inside a compound the wrapper carries the child shape, whose user index is its collider.
  if (object->getUserIndex() == kKindBody) return shape->getUserIndex();
  return colliderOf(object, -1);
}

// Linear velocity of the collider's body as saved by recordPreSolve, without the part due to spin;
// zero for a collider on no body.
Vec3 PhysicsWorld::Impl::preSolveVelocity(uint32_t colliderSlot) const {
  const int32_t b = colliders[colliderSlot].bodySlot;
  return b < 0 ? Vec3{0.0f} : fromBt(bodies[b].preLinear);
}

btVector3 PhysicsWorld::Impl::pointVelocity(const btCollisionObject* object,
                                            const btVector3& point) const {
  if (object->getUserIndex() != kKindBody) return btVector3(0, 0, 0);
  const BodySlot& b = bodies[object->getUserIndex2()];
  // Linear velocity plus spin cross lever arm. A body at rest spinning at (0, 0, 2) moves a point
  // offset by (1, 0, 0) at (0, 2, 0).
  return b.preLinear + b.preAngular.cross(point - b.preCenter);
}

// Has to run before the solver changes the velocities, since updateCollisions reads these values
// as impact speeds. The centre is saved with them so that lever arms match the same moment.
void PhysicsWorld::Impl::recordPreSolve() {
  for (BodySlot& b : bodies) {
    if (!b.live) continue;
    b.preLinear = b.body->getLinearVelocity();
    b.preAngular = b.body->getAngularVelocity();
    b.preCenter = b.body->getCenterOfMassPosition();
  }
}

TriggerEvent PhysicsWorld::Impl::triggerEvent(ContactPhase phase, const SlotPair& pair) const {
  return {phase, colliderId(pair.a), colliderId(pair.b), colliders[pair.a].def.userValue,
          colliders[pair.b].def.userValue};
}

// Fills identity only. Exit events are sent like this; updateCollisions adds velocities and points
// for Enter.
CollisionEvent PhysicsWorld::Impl::collisionEvent(ContactPhase phase, const SlotPair& pair) const {
  CollisionEvent e;
  e.phase = phase;
  e.a = colliderId(pair.a);
  e.b = colliderId(pair.b);
  e.aValue = colliders[pair.a].def.userValue;
  e.bValue = colliders[pair.b].def.userValue;
  return e;
}

void PhysicsWorld::Impl::updateTriggers() {
  triggerScratch.clear();
  for (uint32_t slot = 0; slot < colliders.size(); ++slot) {
    const ColliderSlot& c = colliders[slot];
    // Solid colliders do not probe: a trigger's own probe finds them.
    if (!c.live || !c.inWorld || !c.def.trigger) continue;
    TriggerProbe probe(*this, slot, triggerScratch);
    world->contactTest(c.object.get(), probe);
  }
  // The merge below needs both lists sorted and free of duplicates; a repeated pair would be
  // reported twice.
  std::sort(triggerScratch.begin(), triggerScratch.end());
  triggerScratch.erase(std::unique(triggerScratch.begin(), triggerScratch.end()),
                       triggerScratch.end());

  // Merge the sorted lists of last step and this step.
  size_t i = 0, j = 0;
  while (i < triggerPairs.size() || j < triggerScratch.size()) {
    // With {1, 4}, {2, 5} last step and {2, 5}, {3, 6} now, this gives Exit for {1, 4}, Stay for
    // {2, 5} and Enter for {3, 6}. The end tests come first so that neither list is read past its
    // end.
    if (j == triggerScratch.size() ||
        (i < triggerPairs.size() && triggerPairs[i] < triggerScratch[j])) {
      triggerEvents.push_back(triggerEvent(ContactPhase::Exit, triggerPairs[i++]));
    } else if (i == triggerPairs.size() || triggerScratch[j] < triggerPairs[i]) {
      triggerEvents.push_back(triggerEvent(ContactPhase::Enter, triggerScratch[j++]));
    } else {
      triggerEvents.push_back(triggerEvent(ContactPhase::Stay, triggerScratch[j]));
      ++i;
      ++j;
    }
  }
  // This step's pairs become the reference for the next, and the old buffer is reused as scratch.
  std::swap(triggerPairs, triggerScratch);
}

// Returns true when the records it added stand for the whole manifold. On false it leaves `points`
// as it found it, and the caller must process the manifold in full.
bool PhysicsWorld::Impl::addSleepingPairs(const btPersistentManifold& manifold) {
  // Asleep on both sides (static geometry sleeps): the narrow phase left the manifold as it
  // was and nothing moves, so a pair that touched goes on touching with no impact speed.
  // Only a pair that would begin touching now needs its points: that takes the full path.
  const size_t first = points.size();
  for (int p = 0; p < manifold.getNumContacts(); ++p) {
    const btManifoldPoint& pt = manifold.getContactPoint(p);
    const int32_t c0 = colliderOf(manifold.getBody0(), pt.m_index0);
    const int32_t c1 = colliderOf(manifold.getBody1(), pt.m_index1);
    if (c0 < 0 || c1 < 0 || c0 == c1) continue;
    const SlotPair pair{static_cast<uint32_t>(std::min(c0, c1)),
                        static_cast<uint32_t>(std::max(c0, c1))};
    // The search starts at this manifold's first record, giving one record per pair within it.
    auto same = std::find_if(points.begin() + static_cast<std::ptrdiff_t>(first), points.end(),
                             [&](const PointRecord& r) { return r.pair == pair; });
    if (same == points.end()) {
      PointRecord r;
      r.pair = pair;
      r.point.separation = pt.getDistance();
      same = points.insert(points.end(), r);
    }
    // The closest point decides: separations of 0.004 and 0.0005 leave 0.0005, which is within
    // kTouchDistance and so touching.
    same->point.separation = std::min(same->point.separation, pt.getDistance());
    same->touching = same->point.separation <= kTouchDistance;
  }
  for (size_t i = first; i < points.size(); ++i) {
    // `touching` still holds last step's pairs here. A pair missing from it needs an Enter event
    // with points and velocities, which these short records lack.
    if (points[i].touching && !findPair(touching, points[i].pair)) {
      // Removes the short records, or the full path would add the same pairs a second time.
      points.resize(first);
      return false;
    }
  }
  return true;
}

// Turns Bullet's manifolds into point records, sorts them into one run per pair, then compares the
// touching pairs with last step's. New pairs give Enter and lost ones Exit; a pair that goes on
// touching gives no event.
void PhysicsWorld::Impl::updateCollisions() {
  points.clear();
  const int manifolds = dispatcher->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    // The call comes last because it appends records, which may happen only when both sides are
    // asleep.
    if (!o0->isActive() && !o1->isActive() && addSleepingPairs(*manifold)) continue;
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& pt = manifold->getContactPoint(p);
      const int32_t c0 = colliderOf(o0, pt.m_index0);
      const int32_t c1 = colliderOf(o1, pt.m_index1);
      if (c0 < 0 || c1 < 0 || c0 == c1) continue;
      // The lower slot is made side a, whichever order Bullet used. With c0 = 9 and c1 = 4, object
      // A is o1 and the normal is negated, so it still points from b toward a.
      const bool swapped = c0 > c1;
      const btCollisionObject* objectA = swapped ? o1 : o0;
      const btCollisionObject* objectB = swapped ? o0 : o1;
      const btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      // Bullet's normal points from body 1 toward body 0.
      const btVector3 normal = swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
      PointRecord r;
      r.pair = {static_cast<uint32_t>(std::min(c0, c1)), static_cast<uint32_t>(std::max(c0, c1))};
      // Bullet keeps points for shapes that are merely close; they are recorded, but do not count
      // as touching.
      r.touching = pt.getDistance() <= kTouchDistance;
      r.point = {fromBt(mid), fromBt(normal), pt.getDistance()};
      r.relativeVelocity = pointVelocity(objectA, mid) - pointVelocity(objectB, mid);
      points.push_back(r);
    }
  }
  // Groups each pair's points together with the deepest first, which the loop below relies on.
  std::sort(points.begin(), points.end(), [](const PointRecord& x, const PointRecord& y) {
    if (x.pair != y.pair) return x.pair < y.pair;
    return x.point.separation < y.point.separation;
  });

  touchingScratch.clear();
  // Exits queued by endPairs may already be waiting, and the sort at the end must leave them in
  // place.
  const size_t firstEvent = collisionEvents.size();
  for (size_t i = 0; i < points.size();) {
    size_t end = i;
    while (end < points.size() && points[end].pair == points[i].pair) ++end;
    const SlotPair pair = points[i].pair;
    // Velocities were taken before this step's solver ran: the impact, not its result.
    const btVector3 impact = points[i].relativeVelocity;
    if (points[i].touching) {  // sorted by separation: the first point is the deepest
      // Runs arrive in pair order, so this list is sorted without further work, as findPair and
      // the Exit pass require.
      touchingScratch.push_back({pair, impact});
      if (!findPair(touching, pair)) {
        CollisionEvent e = collisionEvent(ContactPhase::Enter, pair);
        e.relativeVelocity = fromBt(impact);
        e.aVelocity = preSolveVelocity(pair.a);
        e.bVelocity = preSolveVelocity(pair.b);
        // Takes the deepest points first, so when the event's array is full the shallowest are the
        // ones left out.
        for (size_t k = i; k < end && e.pointCount < e.points.size(); ++k) {
          if (points[k].touching) e.points[e.pointCount++] = points[k].point;
        }
        collisionEvents.push_back(e);
      }
    }
    i = end;
  }
  // Both lists are sorted by pair: what touched and touches no longer ends now.
  size_t now = 0;
  // `now` only moves forward. If {1, 2} and {3, 4} touched before and only {3, 4} does now, {1, 2}
  // gets the Exit.
  for (const TouchingPair& old : touching) {
    while (now < touchingScratch.size() && touchingScratch[now].pair < old.pair) ++now;
    if (now == touchingScratch.size() || touchingScratch[now].pair != old.pair)
      collisionEvents.push_back(collisionEvent(ContactPhase::Exit, old.pair));
  }
  // Enter and Exit events were appended in two separate passes; sorting by collider ids merges
  // them into one order.
  std::sort(collisionEvents.begin() + static_cast<std::ptrdiff_t>(firstEvent),
            collisionEvents.end(), [](const CollisionEvent& x, const CollisionEvent& y) {
              return std::tie(x.a, x.b) < std::tie(y.a, y.b);
            });
  std::swap(touching, touchingScratch);
}

// Ends every pair of a collider at once instead of waiting for the next comparison. The events
// read ids and user values from the slots, so this must run before the slot is cleared or reused.
void PhysicsWorld::Impl::endPairs(uint32_t slot) {
  auto involves = [slot](const SlotPair& p) { return p.a == slot || p.b == slot; };
  for (const SlotPair& p : triggerPairs) {
    if (involves(p)) triggerEvents.push_back(triggerEvent(ContactPhase::Exit, p));
  }
  // Erasing the pairs prevents a second Exit at the next update, and remove_if keeps the rest in
  // sorted order.
  triggerPairs.erase(std::remove_if(triggerPairs.begin(), triggerPairs.end(), involves),
                     triggerPairs.end());
  auto involvesTouch = [&](const TouchingPair& t) { return involves(t.pair); };
  for (const TouchingPair& t : touching) {
    if (involves(t.pair)) collisionEvents.push_back(collisionEvent(ContactPhase::Exit, t.pair));
  }
  touching.erase(std::remove_if(touching.begin(), touching.end(), involvesTouch), touching.end());
}

}  // namespace sf
