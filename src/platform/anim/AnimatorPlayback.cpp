/*
 * Runs a controller's layers as state machines over time. The constructor flattens the authored
 * data into index-based arrays and sorted name tables, so update() works without comparing names.
 * For a layer, update() first takes at most one transition, then moves the clip time forward,
 * firing the events it passes and following "then" links. Event handlers may call back into the
 * playback: a state they start bumps the layer's generation, which stops work on the old state,
 * and sets held, which keeps the layer from advancing in the same update.
 */
#include "platform/anim/AnimatorPlayback.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace sf {

namespace {

// Times closer than this count as equal, so sums of frame times that should land on an event
// or a clip's end do not miss it by a rounding error.
constexpr double kTimeTolerance = 1e-6;
// Used as the start of an interval that includes time 0: intervals leave out their start, so
// beginning at 0 would skip an event placed at 0.
constexpr double kBeforeStart = -std::numeric_limits<double>::infinity();
// These markers are negative so that they cannot equal a state or parameter index, and differ from
// -1, which stands for "none".
constexpr int kFromAny = -2;
constexpr int kUnresolved = -3;

template <typename T>
bool compare(T lhs, T rhs, ConditionOp op) {
  switch (op) {
    case ConditionOp::Equals:
      return lhs == rhs;
    case ConditionOp::NotEquals:
      return lhs != rhs;
    case ConditionOp::Greater:
      return lhs > rhs;
    case ConditionOp::Less:
      return lhs < rhs;
  }
  return false;
}

}  // namespace

// Names that cannot be resolved are turned into markers that keep their transition from firing, so
// the update needs no error handling. The controller must stay unchanged while the playback lives,
// because the tables keep pointers to its states and events.
AnimatorPlayback::AnimatorPlayback(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {
  const AnimatorController& c = *controller_;

  // The sort is stable, so equal names keep their declared order and a lookup finds the earliest
  // one. A second parameter of the same name gets a slot but cannot be reached by name.
  auto sortTable = [](std::vector<NameIndex>& table) {
    std::stable_sort(table.begin(), table.end(),
                     [](const NameIndex& a, const NameIndex& b) { return a.name < b.name; });
  };

  parameters_.reserve(c.parameters.size());
  for (const AnimatorParameter& p : c.parameters) {
    parameterNames_.push_back({p.name, static_cast<int>(parameters_.size())});
    parameters_.push_back({p.kind});
  }
  // Must come before the layers are built, since their transitions look parameters up with find(),
  // which needs a sorted table.
  sortTable(parameterNames_);

  layers_.reserve(c.layers.size());
  for (std::size_t li = 0; li < c.layers.size(); ++li) {
    const AnimatorLayer& authored = c.layers[li];
    Layer layer{};
    layer.stateBegin = static_cast<std::uint32_t>(states_.size());
    layer.stateCount = static_cast<std::uint32_t>(authored.states.size());
    layerNames_.push_back({authored.name, static_cast<int>(li)});

    // Gives the position within this layer, not in states_. A layer's current state, "then" links
    // and transition ends are in these local numbers; stateBegin is added to reach states_.
    auto localState = [&](std::string_view name) {
      for (std::size_t si = 0; si < authored.states.size(); ++si)
        if (authored.states[si].name == name) return static_cast<int>(si);
      return -1;
    };

    for (const AnimatorState& s : authored.states) {
      State state{};
      state.def = &s;
      state.clip = s.clip.get();
      // An unknown name ends up as -1 like an empty one, so the clip simply stops at its end.
      state.then = s.then.empty() ? -1 : localState(s.then);
      state.eventBegin = static_cast<std::uint32_t>(events_.size());
      if (state.clip) {
        state.length = std::max(0.0, state.clip->length);
        // A zero-length clip cannot loop: it ends as soon as it starts.
        state.loop = state.clip->loop && state.length > kTimeTolerance;
        for (const ClipEvent& e : state.clip->events) events_.push_back(&e);
        // Sorts just this state's run. fireEvents() stops at the first event past its interval and
        // relies on this order; events at the same time keep their authored order.
        std::stable_sort(events_.begin() + state.eventBegin, events_.end(),
                         [](const ClipEvent* a, const ClipEvent* b) { return a->time < b->time; });
      }
      state.eventEnd = static_cast<std::uint32_t>(events_.size());
      stateNames_.push_back({s.name, static_cast<int>(states_.size())});
      stateLayer_.push_back(static_cast<int>(li));
      states_.push_back(state);
    }

    layer.transitionBegin = static_cast<std::uint32_t>(transitions_.size());
    for (const AnimatorTransition& t : authored.transitions) {
      Transition tr{};
      if (t.from == kAnyState) {
        tr.from = kFromAny;
      } else {
        const int from = localState(t.from);
        // An unresolved source equals neither the wildcard nor a current state, so the transition
        // is passed over.
        tr.from = from >= 0 ? from : kUnresolved;
      }
      const int to = localState(t.to);
      tr.to = to >= 0 ? to : kUnresolved;
      tr.trigger = -1;
      if (!t.trigger.empty()) {
        const int p = find(parameterNames_, t.trigger);
        // A trigger that is named but unusable must stay distinct from having none: with -1 here
        // the transition would fire without waiting for anything.
        tr.trigger = (p >= 0 && parameters_[p].kind == ParameterKind::Trigger) ? p : kUnresolved;
      }
      tr.conditionBegin = static_cast<std::uint32_t>(conditions_.size());
      for (const AnimatorCondition& ac : t.conditions) {
        int p = find(parameterNames_, ac.parameter);
        // The condition is kept with an index of -1, which evaluates to false, so the transition
        // is blocked. Dropping the condition would make it easier to fire instead.
        if (p >= 0 && !conditionFits(parameters_[p].kind, ac)) p = -1;
        conditions_.push_back({p, ac.op, ac.value});
      }
      tr.conditionEnd = static_cast<std::uint32_t>(conditions_.size());
      transitions_.push_back(tr);
    }
    layer.transitionEnd = static_cast<std::uint32_t>(transitions_.size());

    // An unknown or absent default falls back to the first state.
    const int def = authored.defaultState.empty() ? 0 : localState(authored.defaultState);
    layer.defaultState = authored.states.empty() ? -1 : std::max(def, 0);
    layers_.push_back(layer);
  }
  sortTable(layerNames_);
  sortTable(stateNames_);
  reset();
}

void AnimatorPlayback::reset() {
  // Keeps the kind and puts the value and damping velocity back to their starting values.
  for (Parameter& p : parameters_) p = Parameter{p.kind};
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    Layer& layer = layers_[i];
    layer.weight = controller_->initialWeight(i);
    enterState(layer, layer.defaultState);
    // When called from an event handler during an update, this makes the layers wait for the next
    // one. Outside an update it is false and has no effect.
    layer.held = updating_;
  }
}

int AnimatorPlayback::find(const std::vector<NameIndex>& table, std::string_view name) {
  // Binary search for the first entry not less than the name, so the table must already be sorted.
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const NameIndex& e, std::string_view n) { return e.name < n; });
  return (it != table.end() && it->name == name) ? it->index : -1;
}

AnimatorPlayback::Parameter* AnimatorPlayback::parameter(std::string_view name,
                                                         ParameterKind kind) {
  const int i = find(parameterNames_, name);
  return (i >= 0 && parameters_[i].kind == kind) ? &parameters_[i] : nullptr;
}

const AnimatorPlayback::Parameter* AnimatorPlayback::parameter(std::string_view name,
                                                               ParameterKind kind) const {
  return const_cast<AnimatorPlayback*>(this)->parameter(name, kind);
}

// --- parameters -------------------------------------------------------------------------

std::optional<ParameterKind> AnimatorPlayback::parameterKind(std::string_view name) const {
  const int i = find(parameterNames_, name);
  if (i < 0) return std::nullopt;
  return parameters_[i].kind;
}

bool AnimatorPlayback::setBool(std::string_view name, bool value) {
  Parameter* p = parameter(name, ParameterKind::Bool);
  if (p) p->b = value;
  return p != nullptr;
}

bool AnimatorPlayback::setInt(std::string_view name, int value) {
  Parameter* p = parameter(name, ParameterKind::Int);
  if (p) p->i = value;
  return p != nullptr;
}

bool AnimatorPlayback::setFloat(std::string_view name, float value) {
  Parameter* p = parameter(name, ParameterKind::Float);
  if (!p) return false;
  p->f = value;
  // A later damped move then starts from rest instead of carrying on with an old speed.
  p->velocity = 0.0f;
  return true;
}

bool AnimatorPlayback::setFloat(std::string_view name, float target, float dampTime,
                                float deltaTime) {
  Parameter* p = parameter(name, ParameterKind::Float);
  if (!p) return false;
  if (dampTime <= 0.0f) {
    p->f = target;
    p->velocity = 0.0f;
    return true;
  }
  // No time has passed, so the value stays put; the result is still true because the parameter
  // exists.
  if (deltaTime <= 0.0f) return true;

  // Closed form of x'' = -2w x' - w^2 x (critically damped) over one step, so the result does
  // not depend on how the time is cut into steps.
  const double w = 2.0 / dampTime;
  const double dt = deltaTime;
  // Works on the offset from the target. From 0 toward 1 with dampTime 0.2 and deltaTime 0.1: w is
  // 10, c is -1, decay is about 0.368, drive is -1 and next is about -0.736, so the value becomes
  // about 0.264 and the velocity about 3.68.
  const double c = static_cast<double>(p->f) - target;
  const double v = p->velocity;
  const double decay = std::exp(-w * dt);
  const double drive = (v + w * c) * dt;
  const double next = (c + drive) * decay;
  // Speed built up toward a farther target can carry the value past a nearer one. A change of sign
  // in the offset reveals that, and the value stops on the target.
  if (c == 0.0 || next == 0.0 || (next > 0.0) != (c > 0.0)) {
    p->f = target;  // on the target, or a step that would pass it
    p->velocity = 0.0f;
  } else {
    p->f = static_cast<float>(target + next);
    p->velocity = static_cast<float>((v - w * drive) * decay);
  }
  return true;
}

bool AnimatorPlayback::setTrigger(std::string_view name) {
  Parameter* p = parameter(name, ParameterKind::Trigger);
  // Triggers share the bool field. The flag stays up until a transition consumes it or it is
  // reset, and setting it twice counts as once.
  if (p) p->b = true;
  return p != nullptr;
}

bool AnimatorPlayback::resetTrigger(std::string_view name) {
  Parameter* p = parameter(name, ParameterKind::Trigger);
  if (p) p->b = false;
  return p != nullptr;
}

std::optional<bool> AnimatorPlayback::getBool(std::string_view name) const {
  const Parameter* p = parameter(name, ParameterKind::Bool);
  return p ? std::optional<bool>(p->b) : std::nullopt;
}

std::optional<int> AnimatorPlayback::getInt(std::string_view name) const {
  const Parameter* p = parameter(name, ParameterKind::Int);
  return p ? std::optional<int>(p->i) : std::nullopt;
}

std::optional<float> AnimatorPlayback::getFloat(std::string_view name) const {
  const Parameter* p = parameter(name, ParameterKind::Float);
  return p ? std::optional<float>(p->f) : std::nullopt;
}

std::optional<bool> AnimatorPlayback::isTriggerSet(std::string_view name) const {
  const Parameter* p = parameter(name, ParameterKind::Trigger);
  return p ? std::optional<bool>(p->b) : std::nullopt;
}

// --- layers and states ------------------------------------------------------------------

int AnimatorPlayback::layerIndex(std::string_view name) const { return find(layerNames_, name); }

std::string_view AnimatorPlayback::layerName(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return controller_->layers[layer].name;
}

float AnimatorPlayback::layerWeight(int layer) const {
  return (layer >= 0 && layer < layerCount()) ? layers_[layer].weight : 0.0f;
}

bool AnimatorPlayback::setLayerWeight(int layer, float weight) {
  if (layer < 0 || layer >= layerCount()) return false;
  layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
  return true;
}

AnimatorPlayback::StateInfo AnimatorPlayback::stateInfo(int layerIndex) const {
  if (layerIndex < 0 || layerIndex >= layerCount()) return {};
  const Layer& layer = layers_[layerIndex];
  if (layer.current < 0) return {};
  const State& s = states_[layer.stateBegin + layer.current];
  StateInfo info;
  info.name = s.def->name;
  info.tag = s.def->tag;
  info.time = layer.time;
  info.length = s.clip ? s.length : 0.0;
  info.loop = s.loop;
  // The whole part counts finished loops and the fraction is the place in the current one: 3
  // passes and 0.25 s into a 0.5 s clip give 3.5. A clip too short to divide by reports 1, as
  // already finished.
  if (!s.clip)
    info.normalizedTime = 0.0f;
  else if (s.length <= kTimeTolerance)
    info.normalizedTime = 1.0f;
  else
    info.normalizedTime =
        static_cast<float>(static_cast<double>(layer.passes) + layer.time / s.length);
  return info;
}

bool AnimatorPlayback::isInState(int layer, std::string_view state) const {
  const StateInfo info = stateInfo(layer);
  // An empty name is what a bad index or an empty layer yields, so asking for "" must not match
  // it.
  return !info.name.empty() && info.name == state;
}

bool AnimatorPlayback::isInTag(int layer, std::string_view tag) const {
  // Likewise, an empty tag would otherwise match untagged states and bad indices.
  return !tag.empty() && stateInfo(layer).tag == tag;
}

bool AnimatorPlayback::anyLayerInTag(std::string_view tag) const {
  for (int i = 0; i < layerCount(); ++i)
    if (isInTag(i, tag)) return true;
  return false;
}

bool AnimatorPlayback::play(std::string_view state) {
  const int s = find(stateNames_, state);  // equal names are in layer order: the first layer wins
  if (s < 0) return false;
  Layer& layer = layers_[stateLayer_[s]];
  // Converts the position in states_ to one within the layer: 5 on a layer that begins at 3
  // becomes 2.
  enterState(layer, s - static_cast<int>(layer.stateBegin));
  // If an event handler makes this call, a layer not yet reached in the running update is skipped,
  // so the new state starts at 0 in the next update instead of being advanced at once.
  layer.held = updating_;
  return true;
}

bool AnimatorPlayback::play(std::string_view state, int layerIndex) {
  if (layerIndex < 0 || layerIndex >= layerCount()) return false;
  Layer& layer = layers_[layerIndex];
  const std::uint32_t end = layer.stateBegin + layer.stateCount;
  // Scans the layer's own range, because the name table would give the earliest layer that has
  // such a state.
  for (std::uint32_t s = layer.stateBegin; s < end; ++s) {
    if (states_[s].def->name == state) {
      enterState(layer, static_cast<int>(s - layer.stateBegin));
      layer.held = updating_;
      return true;
    }
  }
  return false;
}

// --- update -----------------------------------------------------------------------------

void AnimatorPlayback::enterState(Layer& layer, int state) {
  layer.current = state;
  layer.time = 0.0;
  layer.passes = 0;
  // Tells advance() to include events at time 0 in its first interval.
  layer.pendingStart = state >= 0;
  // Bumped even when the same state is entered again, so fireEvents() notices a restart that the
  // state index alone would not show.
  ++layer.generation;
}

bool AnimatorPlayback::conditionHolds(const Condition& c) const {
  if (c.parameter < 0) return false;
  const Parameter& p = parameters_[c.parameter];
  switch (p.kind) {
    case ParameterKind::Bool:
      // std::get throws if the literal has another type; the constructor has already turned such
      // conditions into -1, caught above.
      return compare(p.b, std::get<bool>(c.value), c.op);
    case ParameterKind::Int:
      return compare(p.i, std::get<int>(c.value), c.op);
    case ParameterKind::Float: {
      const float v = std::holds_alternative<int>(c.value)
                          ? static_cast<float>(std::get<int>(c.value))
                          : std::get<float>(c.value);
      return compare(p.f, v, c.op);
    }
    case ParameterKind::Trigger:
      return false;
  }
  return false;
}

void AnimatorPlayback::evaluateTransitions(Layer& layer) {
  if (layer.current < 0) return;
  // Authored order is priority: the first transition that holds is taken and the rest wait for a
  // later update.
  for (std::uint32_t i = layer.transitionBegin; i < layer.transitionEnd; ++i) {
    const Transition& t = transitions_[i];
    if (t.to == kUnresolved || t.trigger == kUnresolved) continue;
    if (t.from != kFromAny && t.from != layer.current) continue;
    // Without a trigger, a transition into the current state would restart it at every update in
    // which its conditions hold. With one, it is a deliberate restart.
    if (t.to == layer.current && t.trigger < 0) continue;
    if (t.trigger >= 0 && !parameters_[t.trigger].b) continue;
    bool holds = true;
    for (std::uint32_t c = t.conditionBegin; c < t.conditionEnd && holds; ++c)
      holds = conditionHolds(conditions_[c]);
    if (!holds) continue;
    // Consumed once the conditions have held too, so a trigger whose transition is blocked stays
    // set. Layers evaluated later in the same update no longer see it.
    if (t.trigger >= 0) parameters_[t.trigger].b = false;
    enterState(layer, t.to);
    return;
  }
}

// Fires the events after "from" up to and including "to". Returns false when a handler changed
// this layer's state, in which case the caller must leave the layer alone.
bool AnimatorPlayback::fireEvents(Layer& layer, const State& state, double from, double to) {
  // Events passed while the weight is 0 are skipped for good, not saved until it rises.
  if (!onEvent_ || layer.weight <= 0.0f) return true;
  const std::uint32_t generation = layer.generation;
  for (std::uint32_t i = state.eventBegin; i < state.eventEnd; ++i) {
    const ClipEvent& e = *events_[i];
    if (e.time > to + kTimeTolerance) break;
    // The same tolerance on both ends makes an event fire once. For one at 0.3, an update ending
    // at 0.2999995 fires it, and the next, starting there, leaves it out.
    if (e.time <= from + kTimeTolerance) continue;
    try {
      onEvent_(e);
    } catch (...) {
      // Keeps the first exception and goes on, so a failing handler does not stop later events or
      // layers; update() rethrows it at the end.
      if (!handlerError_) handlerError_ = std::current_exception();
    }
    if (layer.generation != generation) return false;
  }
  return true;
}

void AnimatorPlayback::advance(Layer& layer, double dt) {
  double remaining = dt;
  for (std::uint32_t thenSteps = 0;;) {
    if (layer.current < 0) return;
    const State& state = states_[layer.stateBegin + layer.current];
    if (!state.clip) {
      // With no clip there is no end to reach, so time just accumulates and a "then" link is not
      // followed.
      layer.time += remaining;
      layer.pendingStart = false;
      return;
    }
    double from = layer.pendingStart ? kBeforeStart : layer.time;
    layer.pendingStart = false;
    double t = layer.time + remaining;

    if (state.loop) {
      // For a 1 s clip at 0.8 with 0.5 to add, t is 1.3: events after 0.8 up to 1.0 fire, one pass
      // is counted, and events from 0 to 0.3 follow. The loop ends because looping states have a
      // length above the tolerance.
      while (t + kTimeTolerance >= state.length) {
        layer.time = state.length;
        if (!fireEvents(layer, state, from, state.length)) return;
        t -= state.length;
        ++layer.passes;
        from = kBeforeStart;
      }
      // A wrap accepted by the tolerance can leave t slightly below zero.
      layer.time = std::max(t, 0.0);
      fireEvents(layer, state, from, layer.time);
      return;
    }

    if (t + kTimeTolerance < state.length) {
      layer.time = t;
      fireEvents(layer, state, from, t);
      return;
    }
    // Time rests on the length once the clip is over, so later updates cover an empty interval and
    // do not fire the last events again.
    layer.time = state.length;
    if (!fireEvents(layer, state, from, state.length)) return;
    // The limit stops zero-length clips whose "then" links form a ring, which would otherwise spin
    // here without using up time.
    if (state.then < 0 || thenSteps >= layer.stateCount) return;
    ++thenSteps;
    // Carries the unused time into the next state: at 0.4 of a 0.5 s clip, a step of 0.25 leaves
    // 0.15 for it.
    remaining = std::max(0.0, t - state.length);
    enterState(layer, state.then);
  }
}

void AnimatorPlayback::update(double dt) {
  // An update requested by an event handler while one is running is ignored.
  if (updating_) return;
  // Written as a negation so that NaN becomes 0 too; an infinite step would keep a looping clip
  // wrapping forever. A step of 0 still evaluates transitions and fires events at a state's start.
  if (!(dt > 0.0) || !std::isfinite(dt)) dt = 0.0;
  updating_ = true;
  for (Layer& layer : layers_) {
    if (layer.held) continue;
    evaluateTransitions(layer);
    advance(layer, dt);
  }
  // Lifted after the whole pass, so a layer held by a handler on any other layer takes part again
  // from the next update.
  for (Layer& layer : layers_) layer.held = false;
  updating_ = false;
  if (handlerError_) {
    // Both the flag above and the stored error are cleared before throwing; otherwise later
    // updates would be refused or would throw the same error again.
    std::exception_ptr error = std::exchange(handlerError_, nullptr);
    std::rethrow_exception(error);
  }
}

}  // namespace sf
