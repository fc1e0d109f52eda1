#include "platform/core/Scene.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeInfo.h"

namespace sf {

namespace {
constexpr std::uint32_t kUnlisted = ComponentRecord::kNone;
}

Scene::Scene(Runtime& runtime, std::string name)
    : runtime_(runtime), name_(std::move(name)), sequences_(*this) {}

Scene::~Scene() {
  // Unloading: every component hears onDisable and onDestroy, then everything goes.
  tearingDown_ = true;
  sequences_.stopAll();
  // The loop walks a copy because onDisable handlers may add or remove roots.
  for (SceneObject* root : std::vector<SceneObject*>(roots_)) setActiveRecursive(*root, false);
  // By index: an onDestroy handler may still spawn or add components.
  for (size_t i = 0; i < allComponents_.size(); ++i) {
    Component* c = allComponents_[i];
    if (!c || c->destroyed_) continue;
    c->destroyed_ = true;
    runtime_.guard(c, [c] { c->onDestroy(); });
  }
  // Stopped a second time because the handlers above may have started new sequences.
  sequences_.stopAll();
  systems_.clear();
  objects_.clear();        // components die with their objects
  systemsBySlot_.clear();  // systems last: components may have talked to them on the way out
}

// Links the object into the tree but does not activate it; that is left to the caller. Its slot in
// objects_ is remembered so that destroyObjectNow can remove it without a search. Templates stay
// out of the name and tag indexes, so find does not return them.
SceneObject& Scene::make(std::string name, SceneObject* parent, bool isTemplate) {
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), isTemplate));
  SceneObject& o = *owned;
  o.ownerIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  o.parent_ = parent;
  if (parent)
    parent->children_.push_back(&o);
  else
    (isTemplate ? templates_ : roots_).push_back(&o);
  if (!isTemplate) indexObject(o);
  return o;
}

// A child of a template becomes a template too, and refreshActive then leaves it alone.
SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
  SceneObject& o = make(std::move(name), parent, parent && parent->template_);
  refreshActive(o);
  return o;
}

SceneObject& Scene::createTemplate(std::string name, SceneObject* parent) {
  return make(std::move(name), parent, true);
}

SceneObject* Scene::findTemplate(std::string_view name) const {
  for (SceneObject* t : templates_)
    if (t->name_ == name) return t;
  return nullptr;
}

void Scene::begin() {
  if (begun_) return;
  begun_ = true;
  // Every shown object is active before the first wake, so a lookup made in a wake or
  // enable step sees the whole scene whatever the order of the file.
  const size_t first = activating_.size();
  for (SceneObject* root : roots_)
    if (root->shown_) markActive(*root);
  wakeMarked(first);
}

// ---- activation -------------------------------------------------------------------

void Scene::refreshActive(SceneObject& o) {
  if (o.template_ || tearingDown_) return;
  bool parentActive = o.parent_ ? o.parent_->active_ : begun_;
  setActiveRecursive(o, parentActive && o.shown_);
}

void Scene::setActiveRecursive(SceneObject& o, bool active) {
  if (o.template_ || o.active_ == active) return;
  if (active) {
    // The whole hierarchy first, then its components, as at load.
    const size_t first = activating_.size();
    markActive(o);
    wakeMarked(first);
    return;
  }
  o.active_ = false;
  activeFlagChanged(o);
  if (RuntimeObserver* obs = runtime_.observer(); obs && begun_ && !tearingDown_)
    obs->activeChanged(o, false);
  // Index loops: handlers may add components or children while we walk.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    disableComponent(c);
    sequences_.stopAllOf(&c);
    if (o.active_) return;  // a handler showed the object again; that call finished the job
  }
  for (size_t i = 0; i < o.children_.size(); ++i) {
    setActiveRecursive(*o.children_[i], false);
    if (o.active_) return;  // a child's handler showed this object; that call walked the rest
  }
}

void Scene::markActive(SceneObject& o) {
  if (o.template_ || o.active_) return;
  o.active_ = true;
  activeFlagChanged(o);
  if (RuntimeObserver* obs = runtime_.observer(); obs && !tearingDown_) obs->activeChanged(o, true);
  activating_.push_back(&o);
  for (SceneObject* child : o.children_)
    if (child->shown_) markActive(*child);
}

void Scene::wakeMarked(size_t first) {
  // Handlers may show, hide or add while this runs: an activation they cause marks and wakes
  // its own objects past `last` and takes them off again before it returns, and an object
  // hidden on the way is skipped (it wakes when it is shown again).
  const size_t last = activating_.size();
  for (size_t i = first; i < last; ++i) {
    SceneObject& o = *activating_[i];
    for (size_t k = 0; k < o.components_.size() && o.active_; ++k) wakeAndEnable(*o.components_[k]);
  }
  activating_.resize(first);
}

void Scene::activeFlagChanged(SceneObject& o) {
  if (o.tagEntry_) o.tagEntry_->active += o.active_ ? 1 : -1;
  for (const auto& c : o.components_) refreshReady(*c);
}

void Scene::refreshReady(Component& c) {
  const std::uint8_t ready = c.started_ && c.enabled_ && !c.destroyed_ && c.object_->active_;
  if (c.record_ == Component::kNoRecord) return;  // no longer listed anywhere
  const ComponentRecord& r = record(c);
  for (unsigned step = 0; step < 3; ++step)
    if (r.dispatchIndex[step] != kUnlisted) dispatch_[step].setReady(r.dispatchIndex[step], ready);
}

// onWake runs once, even for a disabled component, while onEnable also needs enabled_. Each flag
// is set before its handler so that a nested call cannot repeat it, and the conditions are tested
// again afterwards because a handler may have disabled the component or hidden its object.
void Scene::wakeAndEnable(Component& c) {
  if (c.destroyed_) return;
  SceneObject& o = *c.object_;
  if (!c.woken_) {
    c.woken_ = true;
    runtime_.guard(&c, [&c] { c.onWake(); });
  }
  if (c.enabled_ && !c.enableCalled_ && o.active_) {
    c.enableCalled_ = true;
    runtime_.guard(&c, [&c] { c.onEnable(); });
  }
  if (c.enabled_ && o.active_) queueStart(c);
}

void Scene::disableComponent(Component& c) {
  // Pairs onDisable with an earlier onEnable; a component that was not enabled hears nothing.
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  runtime_.guard(&c, [&c] { c.onDisable(); });
}

void Scene::queueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStarts_.push_back(&c);
}

void Scene::componentEnabledChanged(Component& c) {
  refreshReady(c);
  if (!c.object_->active_ || c.destroyed_) return;
  if (c.enabled_)
    wakeAndEnable(c);
  else
    disableComponent(c);
}

void Scene::DispatchList::add(Component& c, std::uint32_t& index) {
  index = static_cast<std::uint32_t>(entries.size());
  entries.push_back(reinterpret_cast<std::uintptr_t>(&c));  // not ready: not started yet
}

void Scene::DispatchList::compact(unsigned step, std::vector<ComponentRecord>& records) {
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    const std::uintptr_t entry = entries[i];
    if (!entry) continue;
    entries[kept] = entry;
    records[component(entry)->record_].dispatchIndex[step] = kept++;
  }
  entries.resize(kept);
}

void Scene::takeRecord(Component& c) {
  if (c.record_ != Component::kNoRecord) return;
  if (!freeRecords_.empty()) {
    c.record_ = freeRecords_.back();
    freeRecords_.pop_back();
    records_[c.record_] = ComponentRecord{};
  } else {
    if (records_.size() >= Component::kNoRecord)
      throw std::length_error("a scene holds at most 16,777,214 components at once");
    c.record_ = static_cast<std::uint32_t>(records_.size());
    records_.emplace_back();
  }
}

void Scene::releaseRecord(Component& c) {
  if (c.record_ == Component::kNoRecord) return;
  freeRecords_.push_back(c.record_);
  c.record_ = Component::kNoRecord;
}

// A dispatch list per step bit, in the same order.
static_assert(kStepUpdate == 1 && kStepPhysics == 2 && kStepAfterUpdate == 4);

void Scene::listComponent(Component& c) {
  takeRecord(c);
  const unsigned steps = c.type().steps;
  ComponentRecord& r = record(c);
  for (unsigned step = 0; step < 3; ++step)
    if (steps & (1u << step)) dispatch_[step].add(c, r.dispatchIndex[step]);
  allComponents_.push_back(&c);
}

void Scene::registerComponent(Component& c) {
  listComponent(c);
  if (c.object_->active_) wakeAndEnable(c);
}

// ---- indexes ----------------------------------------------------------------------

void Scene::indexObject(SceneObject& o) {
  SceneTagEntry& entry = byTag_[o.tag_];
  entry.objects.push_back(&o);
  entry.active += o.active_ ? 1 : 0;
  o.tagEntry_ = &entry;
  byName_[o.name_].push_back(&o);
}

void Scene::unindexObject(SceneObject& o) {
  if (o.template_) return;
  if (SceneTagEntry* entry = std::exchange(o.tagEntry_, nullptr)) {
    std::erase(entry->objects, &o);
    entry->active -= o.active_ ? 1 : 0;
  }
  if (auto it = byName_.find(o.name_); it != byName_.end()) std::erase(it->second, &o);
}

// Call this after name_ has changed: oldName finds the entry to remove. The object moves to the
// end of its new list, which puts it behind earlier holders of that name in find.
void Scene::reindexName(SceneObject& o, const std::string& oldName) {
  if (o.template_) return;
  if (auto it = byName_.find(oldName); it != byName_.end()) std::erase(it->second, &o);
  byName_[o.name_].push_back(&o);
}

void Scene::reindexTag(SceneObject& o) {
  if (o.template_) return;
  if (SceneTagEntry* entry = o.tagEntry_) {
    std::erase(entry->objects, &o);
    entry->active -= o.active_ ? 1 : 0;
  }
  SceneTagEntry& entry = byTag_[o.tag_];
  entry.objects.push_back(&o);
  entry.active += o.active_ ? 1 : 0;
  o.tagEntry_ = &entry;
}

SceneObject* Scene::find(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  for (SceneObject* o : it->second)
    if (o->active_) return o;
  return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return nullptr;
  for (SceneObject* o : it->second.objects)
    if (o->active_) return o;
  return nullptr;
}

int Scene::countActiveWithTag(std::string_view tag) const {
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? 0 : it->second.active;
}

void Scene::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
  out.clear();
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return;
  for (SceneObject* o : it->second.objects)
    if (o->active_) out.push_back(o);
}

int Scene::countActiveNamed(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return 0;
  int n = 0;
  for (const SceneObject* o : it->second) n += o->active_ ? 1 : 0;
  return n;
}

// For "A/B" the first round keeps the roots named A, and the second keeps those of their children
// named B. Two roots named A with one B each give two matches, and the first is returned. Inactive
// objects count, unlike in find.
SceneObject* Scene::findPath(std::string_view path, int* matches) const {
  // Breadth over one level at a time; every object matching the whole path counts.
  std::vector<SceneObject*> level(roots_.begin(), roots_.end());
  std::vector<SceneObject*> next;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    next.clear();
    for (SceneObject* o : level)
      if (o->name_ == part) next.push_back(o);
    if (slash == std::string_view::npos || next.empty()) break;
    level.clear();
    for (SceneObject* o : next) level.insert(level.end(), o->children_.begin(), o->children_.end());
    start = slash + 1;
  }
  if (matches) *matches = static_cast<int>(next.size());
  return next.empty() ? nullptr : next.front();
}

// ---- spawning ---------------------------------------------------------------------

namespace {

// With a map of 5 to 12 and 6 to 13, a reference to 6 becomes 13, while 40 lies outside the copied
// hierarchy and stays 40.
SlotId remapId(SlotId id, const std::vector<std::pair<SlotId, SlotId>>& map) {
  for (const auto& [from, to] : map)
    if (from == id) return to;
  return id;
}

void remapValue(FieldValue& v, const std::vector<std::pair<SlotId, SlotId>>& map) {
  if (auto* id = std::get_if<SlotId>(&v.v))
    *id = remapId(*id, map);
  else if (auto* list = std::get_if<FieldList>(&v.v))
    for (auto& e : *list) remapValue(e, map);
  else if (auto* ev = std::get_if<EventValue>(&v.v))
    for (auto& l : *ev) l.target = remapId(l.target, map);
  else if (auto* m = std::get_if<ObjectMapValue>(&v.v))
    for (auto& [k, id2] : *m) id2 = remapId(id2, map);
}

}  // namespace

SceneObject& Scene::copyHierarchy(const SceneObject& source, SceneObject* parent,
                                  std::vector<std::pair<SlotId, SlotId>>& map) {
  SceneObject& o = make(source.name_, parent, false);
  map.emplace_back(source.slotId(), o.slotId());
  o.tag_ = source.tag_;
  reindexTag(o);
  o.layer_ = source.layer_;
  o.shown_ = source.shown_;
  o.localPosition_ = source.localPosition_;
  o.localRotation_ = source.localRotation_;
  o.localScale_ = source.localScale_;
  for (const auto& c : source.components_) {
    std::unique_ptr<Component> copy = c->type().create();
    if (!copy) continue;
    map.emplace_back(c->slotId(), copy->slotId());
    copy->object_ = &o;
    copy->runtime_ = &runtime_;
    copy->type().labelReferences(*copy);
    o.components_.push_back(std::move(copy));
  }
  for (const SceneObject* child : source.children_) copyHierarchy(*child, &o, map);
  return o;
}

SceneObject& Scene::spawn(const SceneObject& source) {
  return spawn(source, source.position(), source.rotation());
}

// Field values wait for a second pass because a component may refer to a child that is copied
// after it; only the complete map can redirect such a reference.
SceneObject& Scene::spawn(const SceneObject& source, const Vec3& position, const Quat& rotation) {
  std::vector<std::pair<SlotId, SlotId>> map;
  SceneObject& root = copyHierarchy(source, nullptr, map);
  // Second pass: copy field values, pointing references inside the copied hierarchy at
  // the copies.
  for (const auto& [from, to] : map) {
    // The map holds object pairs as well as component pairs; the casts give null for objects,
    // which have no fields to copy here.
    auto* src = dynamic_cast<Component*>(HandleRegistry::resolve(from));
    auto* dst = dynamic_cast<Component*>(HandleRegistry::resolve(to));
    if (!src || !dst) continue;
    for (const FieldInfo* f : src->type().allFields()) {
      if (f->classWide) continue;
      FieldValue v = f->get(*src);
      remapValue(v, map);
      f->set(*dst, v);
    }
  }
  root.setName(root.name_ + "(Clone)");
  // The copy is a root without a parent, so its local values are also its world values.
  root.localPosition_ = position;
  root.localRotation_ = glm::normalize(rotation);
  root.localScale_ = source.lossyScale();
  // Register components (lists, wake) only now that fields are in place.
  std::vector<SceneObject*> stack{&root};
  // The stack takes the last child first: with children A and B, the root's components are listed
  // first, then B's subtree, then A's. That is also the order of their steps.
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components_) listComponent(*c);
    for (SceneObject* ch : o->children_) stack.push_back(ch);
  }
  refreshActive(root);
  return root;
}

// ---- destruction ------------------------------------------------------------------

namespace {
// The scene's own timer, so it outlives a hidden object or a component that is ended early.
Sequence destroyLater(Scene& scene, SlotId id, double delay) {
  co_await waitSeconds(delay);
  // The target is held by id across the wait, so if it has gone in the meantime both casts fail
  // and nothing happens.
  Referenceable* target = HandleRegistry::resolve(id);
  if (auto* o = dynamic_cast<SceneObject*>(target))
    scene.destroy(*o);
  else if (auto* c = dynamic_cast<Component*>(target))
    scene.destroy(*c);
}
}  // namespace

void Scene::destroyAfter(SlotId id, double delay) {
  sequences_.start(
      makeSequenceIn(&sequences_.frameSlab(), [&] { return destroyLater(*this, id, delay); }),
      nullptr, "destroy");
}

void Scene::markDestroying(SceneObject& o) {
  o.destroying_ = true;
  // By index: a handler may add components or children to the dying object.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    // A component destroyed on its own earlier in the frame has already heard onDestroyRequested
    // and is not told again.
    if (c->destroying_) continue;
    c->destroying_ = true;
    runtime_.guard(c, [c] { c->onDestroyRequested(); });
  }
  for (size_t i = 0; i < o.children_.size(); ++i) markDestroying(*o.children_[i]);
}

void Scene::destroy(SceneObject& object, double delay) {
  if (delay > 0.0) {
    destroyAfter(object.slotId(), delay);
    return;
  }
  if (object.destroying_) return;
  markDestroying(object);
  destroyQueue_.push_back(object.slotId());
}

void Scene::destroy(Component& component, double delay) {
  if (delay > 0.0) {
    destroyAfter(component.slotId(), delay);
    return;
  }
  if (component.destroying_) return;
  component.destroying_ = true;
  runtime_.guard(&component, [&component] { component.onDestroyRequested(); });
  destroyQueue_.push_back(component.slotId());
}

void Scene::forgetComponent(Component& c) {
  sequences_.stopAllOf(&c);
  auto drop = [&c](std::vector<Component*>& list) {
    for (auto& p : list)
      if (p == &c) p = nullptr;
  };
  ComponentRecord& r = record(c);
  for (unsigned step = 0; step < 3; ++step) {
    std::uint32_t& index = r.dispatchIndex[step];
    if (index == kUnlisted) continue;
    dispatch_[step].entries[index] = 0;
    index = kUnlisted;
  }
  releaseRecord(c);
  drop(allComponents_);
  if (c.startQueued_) drop(pendingStarts_);
  listsDirty_ = true;
}

void Scene::destroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  disableComponent(c);
  c.destroyed_ = true;
  refreshReady(c);
  runtime_.guard(&c, [&c] { c.onDestroy(); });
  forgetComponent(c);
}

void Scene::destroyObjectNow(SceneObject& o) {
  // Deactivating the whole subtree first lets its onDisable calls come before the first onDestroy.
  setActiveRecursive(o, false);
  // Children first, so a parent outlives the components below it.
  while (!o.children_.empty()) destroyObjectNow(*o.children_.back());
  for (size_t i = 0; i < o.components_.size(); ++i) destroyComponentNow(*o.components_[i]);
  unindexObject(o);
  auto& siblings = o.parent_ ? o.parent_->children_ : (o.template_ ? templates_ : roots_);
  // The loop over children in the parent's call ends only because each child removes itself from
  // the list here.
  std::erase(siblings, &o);
  size_t slot = o.ownerIndex_;
  // Removal by swapping with the last entry: taking slot 1 of 4 moves the object from slot 3 into
  // slot 1 and updates its ownerIndex_. The order of objects_ is therefore not kept.
  std::swap(objects_[slot], objects_.back());
  objects_[slot]->ownerIndex_ = slot;
  objects_.pop_back();  // frees the object and its components
}

void Scene::flushDestroyed() {
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    Referenceable* r = HandleRegistry::resolve(destroyQueue_[i]);
    if (auto* o = dynamic_cast<SceneObject*>(r)) {
      destroyObjectNow(*o);
    } else if (auto* c = dynamic_cast<Component*>(r)) {
      SceneObject& owner = c->sceneObject();
      destroyComponentNow(*c);
      auto& comps = owner.components_;
      auto it =
          std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
      if (it != comps.end()) comps.erase(it);
    }
  }
  destroyQueue_.clear();
  if (listsDirty_) {
    auto compact = [](std::vector<Component*>& list) { std::erase(list, nullptr); };
    for (unsigned step = 0; step < 3; ++step) dispatch_[step].compact(step, records_);
    compact(allComponents_);
    compact(pendingStarts_);
    listsDirty_ = false;
  }
}

// ---- frame phases -----------------------------------------------------------------

void Scene::runStarts() {
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* c = pendingStarts_[i];
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->isActiveAndEnabled()) continue;  // requeued when enabled again
    c->started_ = true;
    refreshReady(*c);
    runtime_.guard(c, [c] { c->onStart(); });
  }
  pendingStarts_.clear();
}

// A dispatch entry keeps its ready bit in the lowest bit of the component's address.
static_assert(alignof(Component) >= 2);

template <bool kFetchAhead, class Step>
void Scene::callRange(DispatchList& list, size_t first, size_t last, Step step) {
  // The array is read again after every call: a handler may have added components and moved
  // it. When fetching ahead, each component is fetched a couple of hundred entries
  // before its call and its object's transform a hundred and twenty-eight before, once the
  // component that points to it has arrived: on a scene larger than the caches those first
  // reads are the ones that miss, and a memory read takes as long as a few hundred calls.
  constexpr size_t kAhead = 192;
  constexpr size_t kObjectAhead = 128;
  for (size_t i = first; i < last; ++i) {
    const std::uintptr_t* entries = list.entries.data();
    if (kFetchAhead && i + kAhead < last) {
      __builtin_prefetch(DispatchList::component(entries[i + kAhead]));
      if (Component* soon = DispatchList::component(entries[i + kObjectAhead]))
        __builtin_prefetch(&soon->object_->localPosition_);
    }
    const std::uintptr_t entry = entries[i];
    if (!(entry & DispatchList::kReady)) continue;
    Component* c = DispatchList::component(entry);
    runtime_.guard(c, [c, step] { step(*c); });
  }
}

template <class Step>
void Scene::dispatch(DispatchList& list, Step step) {
  // The entries listed when the pass begins, then those that its handlers added meanwhile.
  // A list whose components and objects fit the processor's caches (tens of thousands of
  // entries, a few megabytes) gains nothing from fetching ahead and would pay for the
  // instructions.
  constexpr size_t kFetchAheadFrom = 65536;
  for (size_t i = 0, n = list.entries.size(); i < n; i = n, n = list.entries.size()) {
    if (n - i >= kFetchAheadFrom)
      callRange<true>(list, i, n, step);
    else
      callRange<false>(list, i, n, step);
  }
}

void Scene::runPhysicsStep(double dt) {
  dispatch(dispatch_[1], [](Component& c) { c.onPhysicsStep(); });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsAnimate(dt);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsSimulate(dt);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsContacts();
}

void Scene::runUpdate() {
  dispatch(dispatch_[0], [](Component& c) { c.onUpdate(); });
}

void Scene::runFrameSystems(double dt) {
  // Agents of all systems move before animators advance, so animation events see this frame's
  // agent positions.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->frameAgents(dt);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->frameAnimate(dt);
}

void Scene::runAfterUpdate() {
  dispatch(dispatch_[2], [](Component& c) { c.onAfterUpdate(); });
}

}  // namespace sf
