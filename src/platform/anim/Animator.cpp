/*
 * Runs an AnimatorPlayback on behalf of a scene object. State, parameter and layer calls obtain it
 * from playback(), which makes, replaces or drops it to match the controller field, so they test
 * for null rather than assume a controller. advance() steps the playback, whose clip events come
 * back through fireEvent() into the object's components, and then puts the mapped bones back to
 * the rotations taken in onWake(). Parameter access goes through parameterPlayback(), which checks
 * name and kind first; repeated mistakes are silenced by the keys in warned_.
 */
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/anim/AnimatorSystem.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace sf {

// The order must follow the enumerators: Normal is 0 and "normal" comes first. The unnamed
// argument serves to pick this overload and its value is not read.
std::vector<std::string> choiceNames(AnimatorUpdateMode) { return {"normal", "physics"}; }

SF_DEFINE_COMPONENT(Animator)

void Animator::describe(TypeBuilder<Animator>& t) {
  t.summary("runs an animator controller and calls its clips' animation events on the object");
  t.field("controller", &Animator::controller);
  t.field("updateMode", &Animator::updateMode);
  t.field("bones", &Animator::bones);
  // The private forms are bound because they take one string and return nothing, while play() is
  // overloaded and returns a bool.
  t.op("play", &Animator::playOp);
  t.op("setTrigger", &Animator::setTriggerOp);
  t.op("resetTrigger", &Animator::resetTriggerOp);
}

void Animator::onWake() {
  // The flag keeps a second wake from adding the same animator to the system again.
  if (!registered_) {
    registered_ = true;
    scene().system<AnimatorSystem>().add(*this);
  }
  playback();
  // Cleared first so that a repeated wake takes the pose afresh instead of listing bones twice.
  // Entries whose object is null at this moment are left out.
  bindPose_.clear();
  for (const auto& [name, object] : bones)
    if (SceneObject* b = object.get()) bindPose_.push_back({object, b->localRotation()});
}

std::string Animator::prefix() const { return "Animator on " + sceneObject().path() + ": "; }

// The key, not the text, decides what counts as a repeat. Callers keep their keys apart by a
// leading part: "#controller", "float:speed", "layer:Upper", "layer#2", "clip:Punch". The list is
// not emptied when the controller changes, so a key already used stays quiet.
void Animator::warnOnce(std::string_view key, const std::string& text) const {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.emplace_back(key);
  logWarning(text);
}

// Const, with mutable members behind it, so that queries can create the playback as well. The
// pointer is good until the controller field changes and this is called again; fetch it anew
// rather than store it.
AnimatorPlayback* Animator::playback() const {
  const AnimatorControllerAsset* asset = controller.get();
  if (!asset) {
    if (playback_) {  // the controller went away: nothing to run any more
      playback_.reset();
      playbackAsset_ = {};
    }
    return nullptr;
  }
  // Compares the asset's slot with the one the playback was built from. A difference discards the
  // old playback with its parameters, states and layer weights.
  if (!playback_ || playbackAsset_ != asset->slotId()) {
    playback_ = std::make_unique<AnimatorPlayback>(asset->controller());
    playbackAsset_ = asset->slotId();
    // Firing an event needs a non-const animator, while this method is const. The handler holds a
    // bare pointer, which works because the animator owns the playback that holds the handler; the
    // animator must stay at its address meanwhile.
    auto* self = const_cast<Animator*>(this);
    playback_->setEventHandler([self](const ClipEvent& e) { self->fireEvent(e); });
  }
  return playback_.get();
}

void Animator::advance(double dt) {
  // Events fire inside update(), before the bones are posed, so a rotation that an event's
  // receiver gives to a posed bone is overwritten below. Without a controller the bones are still
  // posed.
  if (AnimatorPlayback* p = playback()) p->update(dt);
  poseBones();
}

void Animator::poseBones() {
  // Headless there are no clip curves: the pose of every frame is the bind pose.
  ++poseCount_;
  // The reference is resolved at each pose, so a bone object that has gone since the wake is
  // skipped.
  for (const BonePose& pose : bindPose_)
    if (SceneObject* b = pose.bone.get()) b->setLocalRotation(pose.localRotation);
}

// An event has no link back to its clip, so the owner is found by testing whether the event's
// address lies inside a clip's event array. This needs the very element the playback handed out: a
// copy would give an empty name.
std::string_view Animator::clipOf(const ClipEvent& event) const {
  if (!playback_) return {};
  for (const AnimatorLayer& layer : playback_->controller().layers)
    for (const AnimatorState& s : layer.states)
      if (s.clip && !s.clip->events.empty() && &event >= s.clip->events.data() &&
          &event < s.clip->events.data() + s.clip->events.size())
        return s.clip->name;
  return {};
}

void Animator::fireEvent(const ClipEvent& event) {
  bool handled = false;
  const auto& components = sceneObject().components();
  // Index loop: an operation may add components to the object.
  for (size_t i = 0; i < components.size(); ++i) {
    // Bound to the component itself rather than to its place in the list, which may move if the
    // list grows during the call. Components added meanwhile are reached too, since the size is
    // read again on each pass.
    Component& c = *components[i];
    const OperationInfo* op = c.type().findOperation(event.call);
    // An operation wins over a sequence of the same name on the same component.
    if (!op) {
      // An event may name a timed sequence of the component instead: it is started.
      if (c.type().findSequence(event.call)) {
        handled = true;
        std::optional<std::string_view> arg;
        // Unlike an operation that takes text, a sequence gets no argument at all when the event
        // has none, not an empty one.
        if (event.arg) arg = *event.arg;
        runtime().startSequence(c, event.call, arg);
      }
      continue;
    }
    // Set before the call, so a receiver whose operation fails still counts as having handled the
    // event.
    handled = true;
    std::optional<std::string_view> arg;
    if (op->takesText) arg = event.arg ? std::string_view(*event.arg) : std::string_view{};
    runtime().callOperation(c, event.call, arg);
  }
  // Repeats are recognised by the event's address, so two clips that both call "hit" in vain are
  // reported separately.
  if (handled ||
      std::find(unhandledWarned_.begin(), unhandledWarned_.end(), &event) != unhandledWarned_.end())
    return;
  unhandledWarned_.push_back(&event);
  logWarning(prefix() + "animation event '" + event.call + "' of clip '" +
             std::string(clipOf(event)) + "' has no receiver");
}

// ---- states -------------------------------------------------------------------------

bool Animator::play(std::string_view state) {
  AnimatorPlayback* p = playback();
  if (!p) {
    warnOnce("#controller", prefix() + "no controller");
    return false;
  }
  // A wrong state name is logged at every call, while a missing controller goes through
  // warnOnce().
  if (p->play(state)) return true;
  logWarning(prefix() + "no state '" + std::string(state) + "'");
  return false;
}

bool Animator::play(std::string_view state, int layer) {
  AnimatorPlayback* p = playback();
  if (!p) {
    warnOnce("#controller", prefix() + "no controller");
    return false;
  }
  if (p->play(state, layer)) return true;
  // The playback answers a plain false for both mistakes, so the layer range is tested here to
  // tell them apart in the log.
  if (layer < 0 || layer >= p->layerCount())
    logWarning(prefix() + "no layer " + std::to_string(layer));
  else
    logWarning(prefix() + "no state '" + std::string(state) + "' on layer " +
               std::to_string(layer));
  return false;
}

AnimatorPlayback::StateInfo Animator::stateInfo(int layer) const {
  AnimatorPlayback* p = playback();
  return p ? p->stateInfo(layer) : AnimatorPlayback::StateInfo{};
}

bool Animator::isInState(int layer, std::string_view state) const {
  AnimatorPlayback* p = playback();
  return p && p->isInState(layer, state);
}

bool Animator::isInTag(int layer, std::string_view tag) const {
  AnimatorPlayback* p = playback();
  return p && p->isInTag(layer, tag);
}

bool Animator::anyLayerInTag(std::string_view tag) const {
  AnimatorPlayback* p = playback();
  return p && p->anyLayerInTag(tag);
}

// ---- parameters ---------------------------------------------------------------------

AnimatorPlayback* Animator::parameterPlayback(std::string_view name, ParameterKind kind) const {
  // Common entry for the typed setters and getters: a non-null result means the parameter exists
  // with the kind asked for, so the call that follows finds it.
  AnimatorPlayback* p = playback();
  if (!p) {
    warnOnce("#controller", prefix() + "no controller");
    return nullptr;
  }
  std::optional<ParameterKind> actual = p->parameterKind(name);
  // An unknown name gives nullopt, which equals no kind, so unknown and mistyped names both go on
  // to the warnings. For a bool "fight", getFloat uses the key "float:fight" and logs "parameter
  // 'fight' is a bool, not a float".
  if (actual == kind) return p;
  // The key holds the kind asked for, so a name misused as two kinds warns for each.
  std::string key = std::string(parameterKindName(kind)) + ":" + std::string(name);
  if (!actual)
    warnOnce(key, prefix() + "no parameter '" + std::string(name) + "'");
  else
    warnOnce(key, prefix() + "parameter '" + std::string(name) + "' is a " +
                      std::string(parameterKindName(*actual)) + ", not a " +
                      std::string(parameterKindName(kind)));
  return nullptr;
}

bool Animator::setBool(std::string_view name, bool value) {
  AnimatorPlayback* p = parameterPlayback(name, ParameterKind::Bool);
  return p && p->setBool(name, value);
}

bool Animator::setInt(std::string_view name, int value) {
  AnimatorPlayback* p = parameterPlayback(name, ParameterKind::Int);
  return p && p->setInt(name, value);
}

bool Animator::setFloat(std::string_view name, float value) {
  AnimatorPlayback* p = parameterPlayback(name, ParameterKind::Float);
  return p && p->setFloat(name, value);
}

bool Animator::setFloat(std::string_view name, float target, float dampTime, float deltaTime) {
  // Meant to be called repeatedly with the time since the last call, as one call moves the value
  // by a single damped step.
  AnimatorPlayback* p = parameterPlayback(name, ParameterKind::Float);
  return p && p->setFloat(name, target, dampTime, deltaTime);
}

bool Animator::setTrigger(std::string_view name) {
  AnimatorPlayback* p = parameterPlayback(name, ParameterKind::Trigger);
  return p && p->setTrigger(name);
}

bool Animator::resetTrigger(std::string_view name) {
  AnimatorPlayback* p = parameterPlayback(name, ParameterKind::Trigger);
  return p && p->resetTrigger(name);
}

std::optional<bool> Animator::getBool(std::string_view name) const {
  AnimatorPlayback* p = parameterPlayback(name, ParameterKind::Bool);
  return p ? p->getBool(name) : std::nullopt;
}

std::optional<int> Animator::getInt(std::string_view name) const {
  AnimatorPlayback* p = parameterPlayback(name, ParameterKind::Int);
  return p ? p->getInt(name) : std::nullopt;
}

std::optional<float> Animator::getFloat(std::string_view name) const {
  AnimatorPlayback* p = parameterPlayback(name, ParameterKind::Float);
  return p ? p->getFloat(name) : std::nullopt;
}

bool Animator::hasParameter(std::string_view name) const {
  // Asks the playback directly, since parameterPlayback() would log a warning for a missing name
  // and insist on one kind.
  AnimatorPlayback* p = playback();
  return p && p->parameterKind(name).has_value();
}

// ---- layers, bones, clips -----------------------------------------------------------

int Animator::layerCount() const {
  AnimatorPlayback* p = playback();
  return p ? p->layerCount() : 0;
}

int Animator::layerIndex(std::string_view name) const {
  AnimatorPlayback* p = playback();
  // Having no controller is treated like an unknown name: -1 and the same warning.
  int index = p ? p->layerIndex(name) : -1;
  if (index < 0)
    warnOnce("layer:" + std::string(name), prefix() + "no layer '" + std::string(name) + "'");
  return index;
}

float Animator::layerWeight(int layer) const {
  AnimatorPlayback* p = playback();
  if (p && layer >= 0 && layer < p->layerCount()) return p->layerWeight(layer);
  // setLayerWeight() uses the same key, so a bad index is logged once across both methods. The "#"
  // keeps index 2 apart from a layer named "2", whose key is "layer:2".
  warnOnce("layer#" + std::to_string(layer), prefix() + "no layer " + std::to_string(layer));
  return 0.0f;
}

void Animator::setLayerWeight(int layer, float weight) {
  AnimatorPlayback* p = playback();
  if (p && p->setLayerWeight(layer, weight)) return;
  warnOnce("layer#" + std::to_string(layer), prefix() + "no layer " + std::to_string(layer));
}

SceneObject* Animator::bone(std::string_view name) const {
  // A scan rather than find(): no text is built, so a per-frame look-up never allocates.
  for (const auto& [key, object] : bones)
    if (key == name) return object.get();
  return nullptr;
}

double Animator::clipLength(std::string_view name) const {
  if (AnimatorPlayback* p = playback()) {
    const AnimatorController& c = p->controller();
    // Clip names are tried on every layer before state names are considered. If a state "Punch"
    // plays a clip "Jab" of 0.5 s and another state plays a clip "Punch" of 0.8 s, asking for
    // "Punch" gives 0.8.
    for (const AnimatorLayer& layer : c.layers)
      for (const AnimatorState& s : layer.states)
        if (s.clip && s.clip->name == name) return s.clip->length;
    // A state that matches but has no clip does not end the search; later layers are still tried.
    for (const AnimatorLayer& layer : c.layers)
      if (const AnimatorState* s = layer.findState(name); s && s->clip) return s->clip->length;
  }
  warnOnce("clip:" + std::string(name), prefix() + "no clip '" + std::string(name) + "'");
  return 0.0;
}

}  // namespace sf
