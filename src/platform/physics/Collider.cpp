/*
 * Keeps one collider of the physics world in step with its scene object. Setters, enabling and the
 * per-step check lead back to one attach step, which finds the governing body, builds a full
 * definition and creates or updates the world's collider. That step also records the pose, scale,
 * layer and parent it used, and the later check compares against these to send only what changed.
 * Disabling keeps the world's collider for reuse, while destruction gives it up.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <limits>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSystem.h"

namespace sf {

SF_DEFINE_COMPONENT(Collider)

void Collider::describe(TypeBuilder<Collider>& t) {
  t.property<Vec3>("center", &Collider::center, &Collider::setCenter);
  t.property<bool>("trigger", &Collider::isTrigger, &Collider::setTrigger);
}

void Collider::setTrigger(bool trigger) {
  trigger_ = trigger;
  refresh();
}

void Collider::setCenter(Vec3 center) {
  center_ = center;
  refresh();
}

// While in the world this is the body chosen at the last attach, which can differ from what a
// fresh search would find.
PhysicsBody* Collider::attachedBody() const {
  if (inWorld_) return body_.get();
  return findBody();
}

// The nearest body wins, starting with the object itself. One being destroyed is passed over, so
// the search can settle on a body further up.
PhysicsBody* Collider::findBody() const {
  for (const SceneObject* o = &sceneObject(); o; o = o->parent()) {
    for (const auto& c : o->components())
      if (auto* b = dynamic_cast<PhysicsBody*>(c.get()); b && !b->destroying()) return b;
  }
  return nullptr;
}

void Collider::placement(const PhysicsBody* body, Vec3& position, Quat& rotation) const {
  const SceneObject& self = sceneObject();
  if (!body) {
    position = self.position();
    rotation = self.rotation();
    return;
  }
  const SceneObject& owner = body->sceneObject();
  if (&owner == &self) {
    position = Vec3{0.0f};
    rotation = math::kIdentity;
    return;
  }
  // The body's pose carries no scale: the offset is in world units along the body's axes.
  const Quat inverse = glm::inverse(owner.rotation());
  // With an unrotated owner at (10, 0, 0) and this object at (12, 0, 0), the offset is (2, 0, 0).
  position = inverse * (self.position() - owner.position());
  rotation = glm::normalize(inverse * self.rotation());
}

ColliderDef Collider::makeDef(const PhysicsBody* body) const {
  const SceneObject& self = sceneObject();
  const Vec3 scale = self.lossyScale();
  ColliderDef def;
  describeShape(def, scale);
  def.center = center_ * scale;
  def.trigger = trigger_;
  def.enabled = true;
  def.layer = static_cast<uint32_t>(std::clamp(self.layer(), 0, 31));
  def.userValue = PhysicsSystem::userValueOf(*this);
  def.body = body ? body->bodyId() : BodyId{};
  placement(body, def.position, def.rotation);
  return def;
}

ColliderDef Collider::worldShape() const {
  // Passing no body makes the pose a world pose, even for a collider that belongs to a body.
  ColliderDef def = makeDef(nullptr);
  def.enabled = isActiveAndEnabled();
  return def;
}

// Signed distance: negative inside the shape, zero on its surface.
float Collider::distanceTo(const Vec3& point) const {
  const ColliderDef d = worldShape();
  // The point in the shape's own frame, its centre at the origin.
  const Vec3 local = glm::inverse(d.rotation) * (point - d.position) - d.center;
  switch (d.shape) {
    case ColliderShape::Box: {
      // For a box of size 2 and a local point (3, 0, 0), q is (2, -1, -1) and the result 2; at the
      // centre q is -1 throughout and the result -1.
      const Vec3 q = glm::abs(local) - d.size * 0.5f;
      const float outside = glm::length(glm::max(q, Vec3{0.0f}));
      return outside + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
    }
    case ColliderShape::Sphere:
      return glm::length(local) - d.radius;
    case ColliderShape::Capsule: {
      // Half the length of the segment between the cap centres: height 2 and radius 0.5 give 0.5.
      // A height below twice the radius gives 0, hence a sphere.
      const float half = std::max(d.height * 0.5f - d.radius, 0.0f);
      const Vec3 axis{0.0f, std::clamp(local.y, -half, half), 0.0f};
      return glm::length(local - axis) - d.radius;
    }
  }
  return std::numeric_limits<float>::infinity();
}

void Collider::attach() {
  PhysicsSystem& system = scene().system<PhysicsSystem>();
  PhysicsBody* body = findBody();
  // Without a usable body the collider is placed in world space as if it had none.
  if (body && !body->ensureBody()) body = nullptr;
  const ColliderDef def = makeDef(body);
  body_ = body;
  if (id_) {
    // An id survives disabling, so enabling again lands here, and the definition's enabled flag
    // switches the collider back on.
    system.world().updateCollider(id_, def);
  } else {
    id_ = system.world().createCollider(def);
    system.addCollider(*this);
  }
  inWorld_ = true;
  syncedPosition_ = def.position;
  syncedRotation_ = def.rotation;
  syncedScale_ = sceneObject().lossyScale();
  syncedLayer_ = sceneObject().layer();
  syncedParent_ = sceneObject().parent();
}

void Collider::refresh() {
  // Outside the world nothing is sent; the next attach reads the current fields anyway.
  if (inWorld_) attach();
}

void Collider::sync(PhysicsSystem& system) {
  const SceneObject& self = sceneObject();
  const PhysicsBody* body = body_.get();
  if (body && !body->bodyId()) {
    attach();  // the body left the world without telling us
    return;
  }
  // Scale alters the shape itself and a new parent may alter the body, so both need a whole new
  // definition; pose and layer can be set alone below.
  if (self.lossyScale() != syncedScale_ || self.parent() != syncedParent_) {
    attach();  // re-sized, or re-parented: perhaps under another body
    return;
  }
  Vec3 position;
  Quat rotation;
  placement(body, position, rotation);
  if (position != syncedPosition_ || rotation != syncedRotation_) {
    system.world().setColliderPose(id_, position, rotation);
    syncedPosition_ = position;
    syncedRotation_ = rotation;
  }
  if (self.layer() != syncedLayer_) {
    syncedLayer_ = self.layer();
    system.world().setColliderLayer(id_, static_cast<uint32_t>(std::clamp(syncedLayer_, 0, 31)));
  }
}

// Can run twice, as on a destroy request and then the destruction: the cleared id ends the second
// call early.
void Collider::removeFromWorld() {
  inWorld_ = false;
  if (!id_) return;
  if (PhysicsSystem* system = scene().findSystem<PhysicsSystem>())
    system->world().destroyCollider(id_);
  id_ = {};
  body_.reset();
}

void Collider::onEnable() {
  // Attaching during destruction would create the collider anew after its removal.
  if (!destroying()) attach();
}

void Collider::onDisable() {
  if (!inWorld_) return;
  inWorld_ = false;
  if (PhysicsSystem* system = scene().findSystem<PhysicsSystem>())
    system->world().setColliderEnabled(id_, false);
}

void Collider::onDestroyRequested() { removeFromWorld(); }

void Collider::onDestroy() {
  removeFromWorld();
  // The other sides of this collider's pairs hear their exits while it still exists.
  if (PhysicsSystem* system = scene().findSystem<PhysicsSystem>()) system->deliverPending();
}

}  // namespace sf
