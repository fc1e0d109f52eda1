#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsBody.h"

namespace sf {

namespace {

bool isBelow(const SceneObject& object, const SceneObject& ancestor) {
  for (const SceneObject* o = &object; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

/// The object or a parent is being destroyed: its colliders are about to leave anyway.
bool goingAway(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    if (o->destroying()) return true;
  return false;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Scene& scene) : scene_(scene) {
  // The drained lists trade places with the world's: both start with room for a busy level.
  triggerEvents_.reserve(256);
  collisionEvents_.reserve(256);
}
PhysicsSystem::~PhysicsSystem() = default;

uint64_t PhysicsSystem::userValueOf(const Collider& collider) {
  const SlotId id = collider.slotId();
  return static_cast<uint64_t>(id.index) << 32 | id.generation;
}

Collider* PhysicsSystem::colliderOf(uint64_t userValue) {
  const SlotId id{static_cast<uint32_t>(userValue >> 32), static_cast<uint32_t>(userValue)};
  // Only colliders hand out user values, and the generation tells a reused slot apart.
  return static_cast<Collider*>(HandleRegistry::resolve(id));
}

void PhysicsSystem::addBody(PhysicsBody& body) {
  for (const auto& b : bodies_)
    if (b.get() == &body) return;
  bodies_.emplace_back(&body);
}

void PhysicsSystem::addCollider(Collider& collider) { colliders_.emplace_back(&collider); }

void PhysicsSystem::reattachColliders(const SceneObject& object) {
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider* c = colliders_[i].get();
    if (c && c->inWorld() && isBelow(c->sceneObject(), object) && !goingAway(c->sceneObject()))
      c->attach();
  }
}

// ---- the step ---------------------------------------------------------------------

void PhysicsSystem::syncColliders() {
  std::erase_if(colliders_,
                [](const Ref<Collider>& c) { return !c.get() || !c.get()->colliderId(); });
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider* c = colliders_[i].get();
    if (c && c->inWorld()) c->sync(*this);
  }
}

void PhysicsSystem::syncBodies() {
  std::erase_if(bodies_, [](const Ref<PhysicsBody>& b) { return !b.get(); });
  for (const auto& ref : bodies_) {
    PhysicsBody* b = ref.get();
    if (!b->id_) continue;
    const SceneObject& o = b->sceneObject();
    const Vec3 position = o.position();
    const Quat rotation = o.rotation();
    // A kinematic body is driven by its transform every step, so that the world derives
    // the velocity it pushes with; other bodies only when something else moved them.
    if (b->kinematic_ || position != b->syncedPosition_ || rotation != b->syncedRotation_) {
      world_.setBodyPose(b->id_, position, rotation);
      b->syncedPosition_ = position;
      b->syncedRotation_ = rotation;
    }
  }
}

void PhysicsSystem::syncTransforms() {
  syncColliders();
  syncBodies();
}

void PhysicsSystem::writeBack() {
  for (const auto& ref : bodies_) {
    PhysicsBody* b = ref.get();
    if (!b || !b->id_ || !b->isDynamic() || world_.isSleeping(b->id_)) continue;
    SceneObject& o = b->sceneObject();
    o.setPosition(world_.bodyPosition(b->id_));
    o.setRotation(world_.bodyRotation(b->id_));
    // Read back what the transform holds, so that the next step's comparison is exact.
    b->syncedPosition_ = o.position();
    b->syncedRotation_ = o.rotation();
  }
}

void PhysicsSystem::physicsSimulate(double dt) {
  syncTransforms();
  world_.step(static_cast<float>(dt));
  writeBack();
}

void PhysicsSystem::physicsContacts() { deliverEvents(); }

void PhysicsSystem::deliverPending() { deliverEvents(); }

// ---- callbacks --------------------------------------------------------------------

void PhysicsSystem::deliverEvents() {
  // Handlers may remove colliders, which queues exits in the world: those wait for the
  // next delivery rather than being drained into the buffers walked here.
  if (delivering_) return;
  delivering_ = true;
  world_.drainTriggerEvents(triggerEvents_);
  world_.drainCollisionEvents(collisionEvents_);
  for (const TriggerEvent& e : triggerEvents_) deliverTrigger(e);
  for (const CollisionEvent& e : collisionEvents_) deliverCollision(e);
  delivering_ = false;
}

template <class F>
void PhysicsSystem::notify(const Collider& side, F&& call) {
  Runtime& runtime = scene_.runtime();
  auto each = [&](const SceneObject& object) {
    // Index loop: a handler may add components while we walk.
    for (size_t i = 0; i < object.components().size(); ++i) {
      Component* c = object.components()[i].get();
      if (c->isActiveAndEnabled()) runtime.guard(c, [&] { call(*c); });
    }
  };
  const SceneObject& own = side.sceneObject();
  each(own);
  if (const PhysicsBody* body = side.body_.get(); body && &body->sceneObject() != &own)
    each(body->sceneObject());
}

void PhysicsSystem::deliverTrigger(const TriggerEvent& e) {
  Collider* trigger = colliderOf(e.triggerValue);
  Collider* other = colliderOf(e.otherValue);
  if (!trigger || !other) return;
  auto send = [phase = e.phase](Collider& with) {
    return [phase, &with](Component& c) {
      switch (phase) {
        case ContactPhase::Enter:
          c.onTriggerEnter(with);
          break;
        case ContactPhase::Stay:
          c.onTriggerStay(with);
          break;
        case ContactPhase::Exit:
          c.onTriggerExit(with);
          break;
      }
    };
  };
  // Each side is checked as it comes: a handler of the first may take the second out.
  if (trigger->inWorld()) notify(*trigger, send(*other));
  if (other->inWorld()) notify(*other, send(*trigger));
}

void PhysicsSystem::deliverCollision(const CollisionEvent& e) {
  Collider* a = colliderOf(e.aValue);
  Collider* b = colliderOf(e.bValue);
  if (!a || !b) return;
  const bool enter = e.phase == ContactPhase::Enter;
  auto describe = [&](Collider& with, float sign) {
    Collision c;
    c.sceneObject = &with.sceneObject();
    c.collider = &with;
    c.body = with.body_.get();
    if (enter) {
      // The world gives a's velocity relative to b and normals from b toward a.
      c.relativeVelocity = -sign * e.relativeVelocity;
      c.ownVelocity = sign > 0.0f ? e.aVelocity : e.bVelocity;
      c.contactCount = std::min<uint32_t>(e.pointCount, static_cast<uint32_t>(c.contacts.size()));
      for (uint32_t i = 0; i < c.contactCount; ++i) {
        c.contacts[i] = e.points[i];
        c.contacts[i].normal *= sign;
      }
    }
    return c;
  };
  auto send = [enter](const Collision& collision) {
    return [enter, &collision](Component& c) {
      if (enter)
        c.onCollisionEnter(collision);
      else
        c.onCollisionExit(collision);
    };
  };
  auto continuousBody = [](const Collider& c) {
    const PhysicsBody* body = c.body_.get();
    return body && body->continuous();
  };
  auto tell = [&](Collider& side, Collider& other, float sign) {
    if (!side.inWorld()) return;
    const Collision seen = describe(other, sign);
    notify(side, send(seen));
  };
  // A continuous body (a bullet) hears its contact before what it struck, so a projectile
  // has handed over its hit by the time the struck side looks at the contact: a body part
  // that has just taken the bullet's damage does not count the bullet again as an impact.
  if (continuousBody(*b) && !continuousBody(*a)) {
    tell(*b, *a, -1.0f);
    tell(*a, *b, 1.0f);
  } else {
    tell(*a, *b, 1.0f);
    tell(*b, *a, -1.0f);
  }
}

// ---- casts ------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsSystem::toHit(const std::optional<CastHit>& hit) const {
  if (!hit) return std::nullopt;
  Collider* c = colliderOf(hit->userValue);
  if (!c) return std::nullopt;
  return RaycastHit{hit->point, hit->normal, hit->distance, &c->sceneObject(), c};
}

std::optional<RaycastHit> PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, LayerMask mask) const {
  return toHit(world_.raycast(origin, direction, maxDistance, mask.bits));
}

std::optional<RaycastHit> PhysicsSystem::sphereCast(const Vec3& origin, float radius,
                                                    const Vec3& direction, float maxDistance,
                                                    LayerMask mask) const {
  return toHit(world_.sphereCast(origin, radius, direction, maxDistance, mask.bits));
}

std::optional<RaycastHit> PhysicsSystem::linecast(const Vec3& from, const Vec3& to,
                                                  LayerMask mask) const {
  return toHit(world_.linecast(from, to, mask.bits));
}

void PhysicsSystem::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                  std::vector<Collider*>& out, bool includeTriggers) {
  out.clear();
  world_.overlapSphere(center, radius, mask.bits, overlapScratch_, includeTriggers);
  for (ColliderId id : overlapScratch_)
    if (Collider* c = colliderOf(world_.collider(id).userValue)) out.push_back(c);
}

}  // namespace sf
