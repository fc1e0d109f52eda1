#include "platform/nav/NavigationSystem.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"

namespace sf {

namespace {

bool onBody(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* b = dynamic_cast<const PhysicsBody*>(c.get()); b && !b->destroying()) return true;
  return false;
}

void collect(const SceneObject& object, NavGeometry& out) {
  // The shown flags, not activity: a build while the scene begins must see objects that
  // have not been woken yet.
  if (!object.activeSelf() || object.destroying()) return;
  for (const auto& component : object.components()) {
    const auto* collider = dynamic_cast<const Collider*>(component.get());
    if (!collider || !collider->enabled() || collider->isTrigger() || collider->destroying())
      continue;
    if (onBody(object)) break;
    const ColliderDef shape = collider->worldShape();
    NavBox box;
    box.center = shape.position + shape.rotation * shape.center;
    box.rotation = shape.rotation;
    switch (shape.shape) {
      case ColliderShape::Box:
        box.halfExtents = shape.size * 0.5f;
        break;
      case ColliderShape::Sphere:
        box.halfExtents = Vec3{shape.radius};
        box.rotation = math::kIdentity;
        break;
      case ColliderShape::Capsule:
        box.halfExtents = Vec3{shape.radius, shape.height * 0.5f, shape.radius};
        break;
    }
    out.boxes.push_back(box);
  }
  for (const SceneObject* child : object.children()) collect(*child, out);
}

}  // namespace

NavigationSystem::NavigationSystem(Scene& scene) : scene_(scene) {}
NavigationSystem::~NavigationSystem() = default;

NavGeometry NavigationSystem::collectGeometry(const Scene& scene) {
  NavGeometry geometry;
  for (const SceneObject* root : scene.roots()) collect(*root, geometry);
  return geometry;
}

void NavigationSystem::build() {
  attempted_ = true;
  std::string error;
  if (!mesh_.build(collectGeometry(scene_), *scene_.navigation, &error))
    scene_.runtime().log().error("navigation mesh of scene " + scene_.name() +
                                 " not built: " + error);
}

const NavMesh* NavigationSystem::mesh() {
  if (!scene_.navigation) return nullptr;
  if (!attempted_) build();
  return mesh_.isBuilt() ? &mesh_ : nullptr;
}

void NavigationSystem::addAgent(NavAgent& agent) {
  for (const auto& a : agents_)
    if (a.get() == &agent) return;
  agents_.emplace_back(&agent);
}

void NavigationSystem::frameAgents(double dt) {
  if (scene_.navigation && !attempted_) build();
  std::erase_if(agents_, [](const Ref<NavAgent>& a) { return !a.get(); });
  if (!(dt > 0.0)) return;
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavAgent* agent = agents_[i].get();
    if (agent && agent->isActiveAndEnabled())
      scene_.runtime().guard(agent, [&] { agent->advance(static_cast<float>(dt)); });
  }
}

}  // namespace sf
