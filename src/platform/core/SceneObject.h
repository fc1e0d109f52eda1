#pragma once
// Scene objects: name, tag, layer, shown flag, transform hierarchy and components.
// An object is active when it and all its parents are shown; components of an inactive
// object do nothing. Structural changes (destroying) are deferred to the end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/BlockPool.h"
#include "platform/core/HandleRegistry.h"
#include "platform/core/Math.h"

namespace sf {

class Component;
class Scene;
class TypeInfo;
struct SceneTagEntry;

class SceneObject : public Referenceable {
 public:
  ~SceneObject() override;
  // From the objects' own pool (BlockPool.h): a scene's objects lie together in memory.
  static void* operator new(std::size_t size) {
    return BlockPool::of<SceneObject>().allocate(size);
  }
  static void operator delete(void* block, std::size_t size) noexcept {
    BlockPool::of<SceneObject>().release(block, size);
  }

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  /// The object's own shown flag.
  bool activeSelf() const { return shown_; }
  /// Shown, and every parent shown (and the scene has begun).
  bool activeInHierarchy() const { return active_; }
  /// Shows or hides the object; components hear of it at once.
  void setActive(bool shown);

  Scene& scene() const { return *scene_; }
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  /// Re-parents; with `keepWorld` the world placement stays as it was.
  void setParent(SceneObject* parent, bool keepWorld = true);
  /// Names from the scene root joined by '/'.
  std::string path() const;
  /// The direct child with this name, or null.
  SceneObject* child(std::string_view name) const;
  bool isTemplate() const { return template_; }
  bool destroying() const { return destroying_; }

  // Transform. Local values are relative to the parent; world values are derived.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  // Member by member: GCC copies a whole three-float vector through the stack, and a caller
  // that has just changed one member of its copy then waits for that store to be read back
  // (a store-forwarding stall of several nanoseconds); three float copies stay in registers.
  void setLocalPosition(const Vec3& p) { assign(localPosition_, p); }
  void setLocalRotation(const Quat& r) { localRotation_ = glm::normalize(r); }
  void setLocalScale(const Vec3& s) { assign(localScale_, s); }
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& world);
  void setRotation(const Quat& world);
  Vec3 eulerAngles() const { return math::toEuler(rotation()); }
  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  /// Turns the object so its forward points at `target`.
  void lookAt(const Vec3& target, const Vec3& worldUp = math::kUp);
  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }

  // Components.
  template <class T>
  T& addComponent();
  Component& addComponent(const TypeInfo& type);
  /// Takes ownership of a component made elsewhere (the scene loader, template copies).
  Component& attach(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// First component of type T (or derived) on this object.
  template <class T>
  T* getComponent() const;
  Component* getComponent(const TypeInfo& type) const;
  /// On this object or the nearest parent that has one.
  template <class T>
  T* getComponentInParent() const;
  /// On this object or any descendant, depth first; inactive ones only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void getComponents(std::vector<T*>& out) const;

 private:
  friend class Scene;
  SceneObject(Scene& scene, std::string name, bool isTemplate);

  Scene* scene_;
  size_t ownerIndex_ = 0;  // index in the scene's owning list, for constant-time removal
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool shown_ = true;
  bool active_ = false;
  bool template_ = false;
  bool destroying_ = false;
  SceneTagEntry* tagEntry_ = nullptr;  // the scene's index entry of its tag (templates: none)
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};

  /// World position, rotation and scale together, in one walk up the parents (a deep bone
  /// asked for its position would otherwise work out every ancestor's placement again for
  /// each level).
  struct World {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  World world() const;
  static void assign(Vec3& to, const Vec3& from) {
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
  }
};

template <class T>
T& SceneObject::addComponent() {
  return static_cast<T&>(addComponent(T::staticType()));
}

template <class T>
T* SceneObject::getComponent() const {
  for (const auto& c : components_)
    if (auto* p = dynamic_cast<T*>(c.get())) return p;
  return nullptr;
}

template <class T>
T* SceneObject::getComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (T* p = o->getComponent<T>()) return p;
  return nullptr;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !active_) return nullptr;
  if (T* p = getComponent<T>()) return p;
  for (const SceneObject* c : children_)
    if (T* p = c->getComponentInChildren<T>(includeInactive)) return p;
  return nullptr;
}

template <class T>
void SceneObject::getComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
}

}  // namespace sf
