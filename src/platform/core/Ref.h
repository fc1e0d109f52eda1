#pragma once
// Safe references to scene objects, components and assets. A Ref knows when its target
// is unset or destroyed; dereferencing it then throws MissingReference naming the class
// and field it is stored in (the label, set by reflection when the owner is created).

#include "platform/core/HandleRegistry.h"
#include "platform/core/MissingReference.h"

namespace sf {

class SceneObject;
class Component;
class Asset;

/// Where a reference lives, for error messages: "<owner>.<field>".
struct RefLabel {
  const char* owner = "";
  const char* field = "";
};

class RefBase {
 public:
  RefBase() = default;
  RefBase(const RefBase& o) : id_(o.id_) {}  // a copy does not inherit the label
  RefBase& operator=(const RefBase& o) {
    id_ = o.id_;  // the destination keeps its own label
    return *this;
  }

  /// True when the reference names a live target.
  bool alive() const { return HandleRegistry::resolve(id_) != nullptr; }
  explicit operator bool() const { return alive(); }
  /// True when something was assigned (the target may since have died).
  bool assigned() const { return !id_.isNull(); }
  void reset() { id_ = {}; }

  SlotId id() const { return id_; }
  void setId(SlotId id) { id_ = id; }
  void setLabel(const RefLabel* label) { label_ = label; }
  const RefLabel* label() const { return label_; }

  [[noreturn]] void fail() const;

 protected:
  SlotId id_{};
  const RefLabel* label_ = nullptr;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(T* target) { *this = target; }  // NOLINT: implicit on purpose, like a pointer
  Ref& operator=(T* target) {
    id_ = target ? static_cast<const Referenceable*>(target)->slotId() : SlotId{};
    return *this;
  }

  /// The target, or null when unset or destroyed. Never throws.
  T* get() const { return static_cast<T*>(HandleRegistry::resolve(id_)); }
  /// The target; throws MissingReference when unset or destroyed.
  T& operator*() const { return *require(); }
  T* operator->() const { return require(); }
  T* require() const {
    T* p = get();
    if (!p) fail();
    return p;
  }

  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
};

/// A reference to an object template: the source of spawned copies.
class TemplateRef : public Ref<SceneObject> {
 public:
  using Ref<SceneObject>::Ref;
  using Ref<SceneObject>::operator=;
};

}  // namespace sf
