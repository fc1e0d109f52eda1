/*
 * Implements the parts of a scene object that touch its hierarchy, its placement and the scene's
 * bookkeeping. The object stores local placement; world values are worked out up the parent chain
 * on each call, and the world setters convert back through the parent. A change of name, tag,
 * shown flag or parent updates the object first and then tells the scene, so its indexes and
 * active states can follow.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"

namespace sf {

SceneObject::SceneObject(Scene& scene, std::string name, bool isTemplate)
    : scene_(&scene), name_(std::move(name)), template_(isTemplate) {}

SceneObject::~SceneObject() = default;

void SceneObject::setName(std::string name) {
  if (name == name_) return;
  // The name index is keyed by name, so the scene is handed the old name to find the entry the
  // object leaves.
  std::string old = std::exchange(name_, std::move(name));
  scene_->reindexName(*this, old);
}

void SceneObject::setTag(std::string tag) {
  if (tag == tag_) return;
  tag_ = std::move(tag);
  scene_->reindexTag(*this);
}

void SceneObject::setActive(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  scene_->refreshActive(*this);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the parent changes, since these derive from the old chain.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  // An object without a parent is listed in the scene's templates or roots, so moving to or from
  // null edits that list.
  auto& from = parent_ ? parent_->children_ : (template_ ? scene_->templates_ : scene_->roots_);
  std::erase(from, this);
  parent_ = parent;
  auto& to = parent_ ? parent_->children_ : (template_ ? scene_->templates_ : scene_->roots_);
  to.push_back(this);
  if (keepWorld) {
    setPosition(worldPos);
    setRotation(worldRot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1.0f};
    // Per axis, a world scale of 6 under a parent scale of 2 becomes 3; a zero parent scale gives
    // 0 instead of a division by zero.
    localScale_ = Vec3{ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0};
  }
  scene_->refreshActive(*this);
}

std::string SceneObject::path() const {
  std::string out = name_;
  for (const SceneObject* p = parent_; p; p = p->parent_) out = p->name_ + "/" + out;
  return out;
}

SceneObject* SceneObject::child(std::string_view name) const {
  for (SceneObject* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

SceneObject::World SceneObject::world() const {
  if (!parent_) return {localPosition_, localRotation_, localScale_};
  // One walk up the chain: each ancestor's placement is worked out once, by the same
  // formulas as position(), rotation() and lossyScale() on their own.
  const World p = parent_->world();
  // Scale, then rotate, then move: an unrotated parent at x = 10 with scale 2 puts a local x of 1
  // at 12.
  return {p.position + p.rotation * (p.scale * localPosition_),
          glm::normalize(p.rotation * localRotation_), p.scale * localScale_};
}

Vec3 SceneObject::position() const {
  if (!parent_) return localPosition_;
  return parent_->transformPoint(localPosition_);
}

Quat SceneObject::rotation() const {
  if (!parent_) return localRotation_;
  return glm::normalize(parent_->rotation() * localRotation_);
}

Vec3 SceneObject::lossyScale() const {
  if (!parent_) return localScale_;
  return parent_->lossyScale() * localScale_;
}

void SceneObject::setPosition(const Vec3& world) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
}

void SceneObject::setRotation(const Quat& world) {
  localRotation_ =
      parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
}

Vec3 SceneObject::transformPoint(const Vec3& local) const {
  const World w = world();
  return w.position + w.rotation * (w.scale * local);
}

Vec3 SceneObject::inverseTransformPoint(const Vec3& point) const {
  const World w = world();
  const Vec3& s = w.scale;
  Vec3 l = glm::inverse(w.rotation) * (point - w.position);
  // Undoes transformPoint in reverse order; an axis scaled to zero cannot be recovered and gives
  // 0.
  return Vec3{s.x != 0 ? l.x / s.x : 0, s.y != 0 ? l.y / s.y : 0, s.z != 0 ? l.z / s.z : 0};
}

void SceneObject::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  setRotation(math::lookRotation(dir, worldUp));
}

Component& SceneObject::addComponent(const TypeInfo& type) {
  std::unique_ptr<Component> c = type.create();
  if (!c) throw std::logic_error("component type " + type.name + " cannot be created (abstract)");
  return attach(std::move(c));
}

Component& SceneObject::attach(std::unique_ptr<Component> component) {
  // The component must not be null. This reference outlives the move below, which passes on the
  // pointer and leaves the component in place.
  Component& c = *component;
  c.object_ = this;
  c.runtime_ = &scene_->runtime();
  c.type().labelReferences(c);
  components_.push_back(std::move(component));
  // Comes last, so the scene receives a component that is already owned and knows its object and
  // runtime.
  scene_->registerComponent(c);
  return c;
}

Component* SceneObject::getComponent(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (c->type().isA(type)) return c.get();
  return nullptr;
}

}  // namespace sf
