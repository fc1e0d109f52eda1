#pragma once
// Components and their lifecycle, fixed here in one place.
//
// A component belongs to one scene object. Engine-driven steps are virtual functions; a
// class that overrides one replaces its base's handler (call the base explicitly to
// chain). Order of the lifecycle:
//   onWake      once, when the object first becomes active (at load for shown objects,
//               at spawn for active copies), before any start of the scene; by then the
//               whole hierarchy being shown (the whole scene, at load) is active;
//   onEnable    each time the component becomes active and enabled;
//   onStart     once, in the first frame in which the component is active and enabled,
//               before that frame's per-frame steps (after the physics step that showed
//               it, when a step or its contacts did);
//   onPhysicsStep, onUpdate, onAfterUpdate: per physics step, per frame, after the
//               frame's updates; only for started, active, enabled components;
//   onTrigger*, onCollision*: physical contacts, delivered after each physics step;
//   onDisable   when it stops being active and enabled (hidden, disabled, destroyed);
//   onDestroy   once, when the component or its object is destroyed (end of frame).
// Hiding the object ends every timed sequence the component runs; disabling it does not.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/HandleRegistry.h"
#include "platform/core/Sequence.h"

namespace sf {

class SceneObject;
class Scene;
class Runtime;
class TypeInfo;
class Collider;
struct Collision;
template <class T>
class TypeBuilder;

class Component : public Referenceable {
 public:
  using Base = Component;
  static const TypeInfo& staticType();
  virtual const TypeInfo& type() const { return staticType(); }
  static constexpr const char* kTypeName = "Component";
  ~Component() override;

  SceneObject& sceneObject() const { return *object_; }
  Scene& scene() const;
  /// The runtime of its scene; kept beside the object pointer, as a per-frame step asks for
  /// its clocks more often than for anything else.
  Runtime& runtime() const { return *runtime_; }

  /// Behaviours have an enabled flag; for plain components it is always true.
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  /// The object is active in the hierarchy and the component is enabled.
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  /// Destruction has been requested (it takes effect at the end of the frame).
  bool destroying() const { return destroying_; }

  // Engine-driven steps.
  virtual void onWake() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onPhysicsStep() {}
  virtual void onAfterUpdate() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  /// Called at once when destruction is requested, before the end of the frame; the
  /// physics layer uses it to take a body or collider out of the world immediately.
  virtual void onDestroyRequested() {}

  // Timed sequences owned by this component.
  /// Starts a sequence described by this component's type, e.g.
  /// `startSequence(&vThirdPersonController::Youwon)`.
  template <class T>
  SequenceHandle startSequence(Sequence (T::*member)()) {
    return startNamed(
        makeSequenceIn(frameSlab(), [this, member] { return (static_cast<T*>(this)->*member)(); }),
        sequenceName(static_cast<SequenceMember>(member)));
  }
  /// The slab of its scene's sequence frames (null before it is placed in a scene).
  FrameSlab* frameSlab() const;
  /// Starts a sequence under a name that outlives it (a literal).
  SequenceHandle startNamed(Sequence seq, std::string_view name);
  void stopSequence(SequenceHandle handle);
  /// Calls the operation `op` by name after `seconds` of scaled time (ends with the component).
  void invokeAfter(std::string_view op, double seconds);

  // Conveniences that read like the game's rules.
  void log(std::string_view text) const;
  void logWarning(std::string_view text) const;
  void logError(std::string_view text) const;
  template <class T>
  T* getComponent() const;

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class Scene;
  friend class SequenceScheduler;
  using SequenceMember = Sequence (Component::*)();
  std::string_view sequenceName(SequenceMember member) const;

  // Its record in its scene (its place in each dispatch list, the ends of the list of
  // sequences it runs) and its flags share the four bytes beside the base's slot index, and
  // the record itself is kept by the scene: the base is 32 bytes. A frame that calls every
  // component reads its components' memory and little else, so a smaller component is a
  // faster frame once a scene outgrows the caches.
  static constexpr std::uint32_t kNoRecord = 0xffffffu;
  std::uint32_t record_ : 24 = kNoRecord;
  std::uint32_t enabled_ : 1 = true;
  std::uint32_t woken_ : 1 = false;
  std::uint32_t started_ : 1 = false;
  std::uint32_t enableCalled_ : 1 = false;  // onEnable ran and onDisable has not yet
  std::uint32_t startQueued_ : 1 = false;
  std::uint32_t destroying_ : 1 = false;
  std::uint32_t destroyed_ : 1 = false;
  SceneObject* object_ = nullptr;
  Runtime* runtime_ = nullptr;
};

/// A component with an authored enabled flag.
class Behaviour : public Component {
 public:
  using Base = Component;
  static const TypeInfo& staticType();
  const TypeInfo& type() const override { return staticType(); }
  static constexpr const char* kTypeName = "Behaviour";
  static void describe(TypeBuilder<Behaviour>& t);

 protected:
  Behaviour() = default;
};

}  // namespace sf

#include "platform/core/SceneObject.h"

template <class T>
T* sf::Component::getComponent() const {
  return object_->getComponent<T>();
}
