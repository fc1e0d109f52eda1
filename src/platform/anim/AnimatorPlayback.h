#pragma once
// The running state of one animator: parameter values, and per layer the current state and
// its time. An animator component owns one and calls update() once per frame (or physics
// step); the playback knows nothing of scene objects. Animation events leave through the
// event handler; failures of by-name calls answer false (or nullopt) for the caller to log.
//
// One update(dt), layer by layer in index order:
//   1. Transitions of the layer are evaluated in authored order; those whose `from` is the
//      current state or "any" compete, and the first whose conditions all hold fires: its
//      trigger (if any) is consumed and its target starts from its beginning. At most one
//      transition fires per layer per update. A transition whose target is the current state
//      fires only when it has a trigger; without one it would restart the state every update.
//      A trigger stays set until a transition consumes it or resetTrigger clears it, so one
//      setTrigger fires one transition, on the first layer that takes it.
//   2. The current state's time advances by dt, firing the events passed on the way:
//      - an event at time t fires when the clip's time moves from before t to t or past it,
//        so once per pass through t, also when one update steps over it (with 1e-6 s of
//        tolerance, so a sum of frame times that lands on t does not slip a frame);
//      - an event at time 0 fires when the state starts playing: in the first update after
//        the state was entered (by play, a transition, `then` or the default state), even
//        with dt = 0;
//      - a looping clip wraps at its end and its events fire once per loop; an event at
//        exactly the clip's length fires at the end of each pass, one at 0 at the start of
//        each pass;
//      - a non-looping clip stops at its end; its events at the end fire, and only then, if
//        the state has `then`, the layer moves to `then` and the time beyond the end carries
//        into it (its events in that time fire too). At most one `then` step per state of
//        the layer per update, which bounds chains of zero-length clips;
//      - events fire in time order within a layer, layers in index order, and only from
//        layers whose weight is above 0 (a silent layer plays, but its events do not fire);
//      - a state without a clip just counts time; it has normalised time 0 and lasts until a
//        transition or play() moves the layer on.
//
// The event handler may call back into the playback: a play() or reset() ends the work of
// the layers it restarts for this update; time the restart skipped fires no events, and the
// restarted layers first advance (and fire their events at time 0) in the next update.
// Parameters set from the handler are seen by transitions from the next layer on.
// update() called from inside the handler does nothing. If the handler throws, the remaining
// events of the update still fire and the update completes; the first exception is rethrown
// at its end. The handler must not destroy the playback.
//
// update() does not allocate: everything is resolved to indices at construction.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/Clip.h"

namespace sf {

class AnimatorPlayback {
 public:
  using EventHandler = std::function<void(const ClipEvent&)>;

  /// What a layer is playing. Views point into the controller and live as long as the playback.
  struct StateInfo {
    std::string_view name;  ///< empty when the layer has no state (or the index is bad)
    std::string_view tag;
    double time = 0.0;    ///< seconds into the clip (or into the state, when it has no clip)
    double length = 0.0;  ///< the clip's length in seconds; 0 without a clip
    bool loop = false;
    /// time / length: for a looping clip it keeps growing (its integer part counts completed
    /// loops); a non-looping clip stops at 1; a zero-length clip reads 1, no clip reads 0.
    float normalizedTime = 0.0f;
  };

  /// Starts every layer in its default state with parameters at false / 0 / unset.
  /// The controller is kept alive by the playback and must not change while it runs.
  explicit AnimatorPlayback(std::shared_ptr<const AnimatorController> controller);

  AnimatorPlayback(const AnimatorPlayback&) = delete;
  AnimatorPlayback& operator=(const AnimatorPlayback&) = delete;

  const AnimatorController& controller() const { return *controller_; }

  /// Receives every animation event that fires. Empty: events are dropped.
  void setEventHandler(EventHandler handler) { onEvent_ = std::move(handler); }

  /// Advances every layer by `dt` seconds (negative or non-finite counts as 0); see above.
  void update(double dt);

  /// Parameters, layer weights and states back to how construction left them. Events at
  /// time 0 of the default states fire again in the next update.
  void reset();

  /// Starts `state` from its beginning on the first layer that has it. False when no layer has
  /// it (nothing changes).
  bool play(std::string_view state);
  /// Starts `state` from its beginning on `layer`. False for a bad layer or unknown state.
  bool play(std::string_view state, int layer);

  // Parameters. Setters answer false, and change nothing, for an unknown name or wrong kind.

  std::optional<ParameterKind> parameterKind(std::string_view name) const;
  bool setBool(std::string_view name, bool value);
  bool setInt(std::string_view name, int value);
  bool setFloat(std::string_view name, float value);
  /// Moves the float toward `target` over `deltaTime` seconds like a critically damped spring
  /// whose velocity the parameter keeps between calls. With w = 2 / dampTime, c = value -
  /// target and v the kept velocity:
  ///   value' = target + (c + (v + w c) dt) e^(-w dt),   v' = (v - w (v + w c) dt) e^(-w dt).
  /// From rest the value approaches monotonically without overshoot: after 1, 2, 3, 4 damp
  /// times 41%, 9%, 1.7%, 0.3% of the gap remain, the same whatever the step size. Should a
  /// step carry the value past the target (after the target moved against the velocity), it
  /// stops on the target. dampTime <= 0 sets the value at once; deltaTime <= 0 changes nothing.
  /// The plain setFloat() sets at once and stops the motion.
  bool setFloat(std::string_view name, float target, float dampTime, float deltaTime);
  /// Sets the trigger; it stays set until a transition consumes it or resetTrigger().
  bool setTrigger(std::string_view name);
  bool resetTrigger(std::string_view name);

  /// The value, or nullopt for an unknown name or wrong kind.
  std::optional<bool> getBool(std::string_view name) const;
  std::optional<int> getInt(std::string_view name) const;
  std::optional<float> getFloat(std::string_view name) const;
  std::optional<bool> isTriggerSet(std::string_view name) const;

  // Layers, by index 0 .. layerCount() - 1.

  int layerCount() const { return static_cast<int>(layers_.size()); }
  /// Index of the first layer named `name`, or -1.
  int layerIndex(std::string_view name) const;
  /// Empty for a bad index.
  std::string_view layerName(int layer) const;
  /// 0 for a bad index.
  float layerWeight(int layer) const;
  /// Sets the weight, clamped to 0..1. False for a bad index.
  bool setLayerWeight(int layer, float weight);

  // Current states.

  /// Default StateInfo (empty name) for a bad index.
  StateInfo stateInfo(int layer) const;
  std::string_view currentStateName(int layer) const { return stateInfo(layer).name; }
  std::string_view currentStateTag(int layer) const { return stateInfo(layer).tag; }
  float normalizedTime(int layer) const { return stateInfo(layer).normalizedTime; }
  /// Whether `layer` is in the state named `state`.
  bool isInState(int layer, std::string_view state) const;
  /// Whether `layer`'s current state has tag `tag`; never for an empty tag.
  bool isInTag(int layer, std::string_view tag) const;
  /// Whether any layer, whatever its weight, is in a state with tag `tag`.
  bool anyLayerInTag(std::string_view tag) const;

 private:
  struct NameIndex {
    std::string_view name;
    int index;
  };
  struct Parameter {
    ParameterKind kind;
    bool b = false;  // bools and triggers
    int i = 0;
    float f = 0.0f;
    float velocity = 0.0f;  // of the damped float
  };
  struct State {
    const AnimatorState* def;
    const Clip* clip;  // owned through def->clip
    double length;
    bool loop;
    int then;                            // index within the layer, -1 for none
    std::uint32_t eventBegin, eventEnd;  // range of events_, sorted by time
  };
  struct Condition {
    int parameter;  // -1 when it can never hold (unknown parameter or a kind that does not fit)
    ConditionOp op;
    ConditionValue value;
  };
  struct Transition {
    int from;     // state index within the layer, kFromAny, or kUnresolved
    int to;       // state index within the layer, or kUnresolved
    int trigger;  // parameter index, -1 for none, kUnresolved when it names no trigger
    std::uint32_t conditionBegin, conditionEnd;
  };
  struct Layer {
    std::uint32_t stateBegin, stateCount;          // range of states_
    std::uint32_t transitionBegin, transitionEnd;  // range of transitions_
    int defaultState;                              // -1 when the layer has no states
    float weight = 0.0f;
    int current = -1;
    double time = 0.0;             // clip time, or state time without a clip
    std::int64_t passes = 0;       // completed loops of a looping clip
    bool pendingStart = false;     // events at time 0 are still to fire
    bool held = false;             // play() ran on it during update(): it waits for the next update
    std::uint32_t generation = 0;  // bumped by every state entry
  };

  static int find(const std::vector<NameIndex>& table, std::string_view name);
  Parameter* parameter(std::string_view name, ParameterKind kind);
  const Parameter* parameter(std::string_view name, ParameterKind kind) const;

  void enterState(Layer& layer, int state);
  bool conditionHolds(const Condition& c) const;
  void evaluateTransitions(Layer& layer);
  void advance(Layer& layer, double dt);
  /// Fires the events of `state` with times in (from, to]; false when the handler moved the
  /// layer to another state (the caller stops working on it).
  bool fireEvents(Layer& layer, const State& state, double from, double to);

  std::shared_ptr<const AnimatorController> controller_;
  EventHandler onEvent_;

  std::vector<Parameter> parameters_;
  std::vector<NameIndex> parameterNames_;  // sorted by name; equal names keep authored order
  std::vector<Layer> layers_;
  std::vector<NameIndex> layerNames_;
  std::vector<State> states_;
  std::vector<NameIndex> stateNames_;  // value: index into states_; equal names in layer order
  std::vector<int> stateLayer_;        // layer of each entry of states_
  std::vector<const ClipEvent*> events_;
  std::vector<Condition> conditions_;
  std::vector<Transition> transitions_;

  bool updating_ = false;
  std::exception_ptr handlerError_;
};

}  // namespace sf
