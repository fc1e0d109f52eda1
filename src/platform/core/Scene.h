#pragma once
// A running scene: its objects and templates, the tag and name indexes, the per-step
// component lists, the timed sequences and the platform systems. The frame loop
// (Runtime) calls its phase functions in order.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/NavMeshSettings.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneSystem.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/StringHash.h"

namespace sf {

class Runtime;
class Component;

/// A scene's request for a navigation mesh (its `navigation` block): built at load from the
/// static geometry by the navigation module, with these settings.
struct NavigationRequest : NavMeshSettings {
  /// The file a baked mesh of the scene is kept in (beside its scene file); empty: none.
  std::string bakedFile;
  /// Objects (paths) that the level shows or hides before its agents first need the mesh,
  /// as they are then: a bake takes the geometry with these shown and these hidden, so the
  /// baked mesh is the one the level builds when it first needs it.
  std::vector<std::string> bakeShown;
  std::vector<std::string> bakeHidden;
};

/// The objects of one tag and how many of them are active, kept as they change. Entries
/// are never erased, so an object keeps a pointer to its own.
struct SceneTagEntry {
  std::vector<SceneObject*> objects;
  int active = 0;
};

/// What a scene keeps for each of its components beside the component rather than in it:
/// its place in the dispatch list of each step its type overrides (update, physics step,
/// after-update; ~0: in none) and the scheduler's slots of the first and last sequence it
/// runs (~0: none).
struct ComponentRecord {
  static constexpr std::uint32_t kNone = 0xffffffffu;
  std::uint32_t dispatchIndex[3] = {kNone, kNone, kNone};
  std::uint32_t firstSequence = kNone;
  std::uint32_t lastSequence = kNone;
};

class Scene {
 public:
  Scene(Runtime& runtime, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Runtime& runtime() const { return runtime_; }

  // Building. Objects made before `begin` wake when the scene begins; objects made
  // later wake as soon as they are active and carry components.
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  /// An object that is not placed: the source of spawned copies. Never active.
  SceneObject& createTemplate(std::string name, SceneObject* parent = nullptr);
  const std::vector<SceneObject*>& roots() const { return roots_; }
  const std::vector<SceneObject*>& templates() const { return templates_; }
  SceneObject* findTemplate(std::string_view name) const;
  /// Wakes and enables every shown object. Called once, when the scene starts running.
  void begin();
  bool begun() const { return begun_; }

  // Play.
  /// A deep copy of `source` (a template or a scene object) named "<name>(Clone)", at the
  /// source's own world placement unless one is given. Active copies wake at once.
  SceneObject& spawn(const SceneObject& source);
  SceneObject& spawn(const SceneObject& source, const Vec3& position, const Quat& rotation);
  /// Destroys the object and its children at the end of the frame (after `delay`
  /// seconds of scaled time when positive).
  void destroy(SceneObject& object, double delay = 0.0);
  /// Removes the component at the end of the frame (after `delay` seconds of scaled time
  /// when positive); its sequences end with it.
  void destroy(Component& component, double delay = 0.0);

  /// The first active object with this name, through the name index.
  SceneObject* find(std::string_view name) const;
  /// The first active object with this tag, through the tag index.
  SceneObject* findWithTag(std::string_view tag) const;
  /// Number of active objects carrying `tag`: a count kept as objects change, so it costs
  /// one lookup of the tag.
  int countActiveWithTag(std::string_view tag) const;
  /// Replaces the contents of `out` with the active objects carrying `tag`, in scene order
  /// of tagging. `out` keeps its capacity, so a caller that reuses it does not allocate.
  void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
  /// Number of active objects carrying this name.
  int countActiveNamed(std::string_view name) const;
  /// The object at a path of names from the scene root ("Canvas/YouWon"), active or not.
  /// `matches` receives how many objects the path names (0, 1 or more: ambiguous).
  SceneObject* findPath(std::string_view path, int* matches = nullptr) const;
  /// The first active, enabled component of type T in creation order.
  template <class T>
  T* findActiveComponent() const;

  SequenceScheduler& sequences() { return sequences_; }

  /// The scene's system of type S, made on first use.
  template <class S>
  S& system();
  template <class S>
  S* findSystem() const;

  // Frame phases, in the order Runtime calls them.
  void runStarts();
  void runPhysicsStep(double dt);
  void runUpdate();
  void runSequences() { sequences_.resumeDue(); }
  void runFrameSystems(double dt);
  void runAfterUpdate();
  void runEndOfFrame() { sequences_.resumeEndOfFrame(); }
  void flushDestroyed();

  /// Set by the scene loader when the scene asks for a navigation mesh.
  std::optional<NavigationRequest> navigation;

  /// Total number of objects (placed and templates), for tests and benchmarks.
  size_t objectCount() const { return objects_.size(); }

 private:
  friend class SceneObject;
  friend class Component;
  friend class SequenceScheduler;

  /// The record of a component of this scene. The reference lasts until the next component
  /// is added: read it again after anything that may add one.
  ComponentRecord& record(const Component& c) { return records_[c.record_]; }
  void takeRecord(Component& c);
  void releaseRecord(Component& c);

  SceneObject& make(std::string name, SceneObject* parent, bool isTemplate);
  void refreshActive(SceneObject& object);
  void setActiveRecursive(SceneObject& object, bool active);
  /// Sets whether the frame calls `c` now in each dispatch list it is in.
  void refreshReady(Component& c);
  /// `o.active_` changed: its components' dispatch flags and its tag's active count follow.
  void activeFlagChanged(SceneObject& o);
  /// Marks `object` and its shown descendants active and lists them in `activating_`, with
  /// no handler called; `wakeMarked` then wakes and enables their components in that order.
  void markActive(SceneObject& object);
  void wakeMarked(size_t first);
  void wakeAndEnable(Component& c);
  void disableComponent(Component& c);
  void queueStart(Component& c);
  /// Puts a component in the lists of the steps its type overrides.
  void listComponent(Component& c);
  void registerComponent(Component& c);
  void componentEnabledChanged(Component& c);
  void indexObject(SceneObject& o);
  void unindexObject(SceneObject& o);
  void reindexName(SceneObject& o, const std::string& oldName);
  void reindexTag(SceneObject& o);
  void destroyObjectNow(SceneObject& o);
  void destroyComponentNow(Component& c);
  void forgetComponent(Component& c);
  void markDestroying(SceneObject& o);
  /// Destroys the object or component `id` names after `delay` seconds of scaled time.
  void destroyAfter(SlotId id, double delay);
  SceneObject& copyHierarchy(const SceneObject& source, SceneObject* parent,
                             std::vector<std::pair<SlotId, SlotId>>& map);

  using Index =
      std::unordered_map<std::string, std::vector<SceneObject*>, StringHash, std::equal_to<>>;
  using TagIndex = std::unordered_map<std::string, SceneTagEntry, StringHash, std::equal_to<>>;

  /// The components of one step in the order they were listed, each entry the component's
  /// address with its lowest bit set when the frame calls it now (started, enabled, active,
  /// not destroyed; components are at least 8-byte aligned, so the bit is free). The bits
  /// are kept up to date when those change, so a steady frame reads one dense array in
  /// order and touches only the components it calls.
  struct DispatchList {
    static constexpr std::uintptr_t kReady = 1;
    std::vector<std::uintptr_t> entries;  // 0: a removed component, until `compact`
    void add(Component& c, std::uint32_t& index);
    void setReady(std::uint32_t index, bool ready) {
      entries[index] = (entries[index] & ~kReady) | (ready ? kReady : 0);
    }
    static Component* component(std::uintptr_t entry) {
      return reinterpret_cast<Component*>(entry & ~kReady);
    }
    /// Drops the removed components, keeping the order and each one's index in `records`.
    void compact(unsigned step, std::vector<ComponentRecord>& records);
  };
  template <class Step>
  void dispatch(DispatchList& list, Step step);
  template <bool kFetchAhead, class Step>
  void callRange(DispatchList& list, size_t first, size_t last, Step step);

  Runtime& runtime_;
  std::string name_;
  bool begun_ = false;
  bool tearingDown_ = false;
  std::vector<std::unique_ptr<SceneObject>> objects_;  // owner; order is not meaningful
  std::vector<SceneObject*> roots_;
  std::vector<SceneObject*> templates_;
  TagIndex byTag_;
  Index byName_;
  DispatchList dispatch_[3];  // by step: update, physics step, after-update
  std::vector<Component*> allComponents_;
  std::vector<Component*> pendingStarts_;
  std::vector<SceneObject*> activating_;  // objects marked active, waiting for their wake
  bool listsDirty_ = false;
  std::vector<SlotId> destroyQueue_;
  // Before the scheduler, which reads them as it ends its sequences on the way out.
  std::vector<ComponentRecord> records_;
  std::vector<std::uint32_t> freeRecords_;
  SequenceScheduler sequences_;
  std::vector<std::unique_ptr<SceneSystem>> systemsBySlot_;
  std::vector<SceneSystem*> systems_;
};

template <class T>
T* Scene::findActiveComponent() const {
  for (Component* c : allComponents_)
    if (c && c->isActiveAndEnabled())
      if (auto* p = dynamic_cast<T*>(c)) return p;
  return nullptr;
}

template <class S>
S& Scene::system() {
  unsigned slot = TypeSlot::of<S>();
  if (systemsBySlot_.size() <= slot) systemsBySlot_.resize(slot + 1);
  if (!systemsBySlot_[slot]) {
    systemsBySlot_[slot] = std::make_unique<S>(*this);
    systems_.push_back(systemsBySlot_[slot].get());
  }
  return static_cast<S&>(*systemsBySlot_[slot]);
}

template <class S>
S* Scene::findSystem() const {
  unsigned slot = TypeSlot::of<S>();
  return slot < systemsBySlot_.size() ? static_cast<S*>(systemsBySlot_[slot].get()) : nullptr;
}

}  // namespace sf
