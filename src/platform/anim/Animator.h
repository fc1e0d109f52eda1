#pragma once
// The animator component: runs an animator controller (an AnimatorPlayback) for its scene
// object and turns the clips' animation events into by-name calls on the object's components.
//
// Updating. The scene's AnimatorSystem advances every enabled animator on an active object:
// those with updateMode `physics` once per physics step (by the fixed step, so not at all in a
// frame without a step, e.g. at time scale 0), the `normal` ones once per frame by the scaled
// frame time, after the frame's sequences. The mode is read at each step, so it may change
// during play. Hiding the object or disabling the animator pauses it where it is; nothing is
// reset.
//
// The playback is made when the animator wakes, or later when the controller is first needed
// (code that sets `controller` after the wake); assigning another controller starts a fresh
// playback on it at the next use.
//
// Animation events. When a clip's event fires, the operation it names is called on every
// component of the animator's own object that has it, in component order, enabled or not (the
// object is active, or the animator would not run). An operation taking a text gets the
// event's `arg`, or "" when the event has none; an operation taking nothing is called without
// the argument. Each call is guarded: a failure is logged and the other components still hear
// the event. An event that no component handles is logged as a warning once per clip event.
// Events fire only from layers whose weight is above 0 (see AnimatorPlayback): a controller
// whose punch or kick clips play on an upper layer gives that layer a weight (`weight: 1`, or
// setLayerWeight from code) so that their hit events are heard.
//
// Failures. Unknown parameters, states and layers, and use without a controller, are warnings
// in the log (once per name and kind for parameters and layers, every time for play) and the
// caller carries on with a neutral answer (false, 0, empty). Nothing here throws.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorControllerAsset.h"
#include "platform/anim/AnimatorPlayback.h"
#include "platform/core/TypeBuilder.h"

namespace sf {

enum class AnimatorUpdateMode { Normal, Physics };
/// "normal", "physics".
std::vector<std::string> choiceNames(AnimatorUpdateMode);

class Animator : public Behaviour {
  SF_COMPONENT(Animator, Behaviour)
 public:
  static void describe(TypeBuilder<Animator>& t);

  Ref<AnimatorControllerAsset> controller;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  /// Humanoid bone name ("RightHand", "Head", ...) to the scene object standing for it.
  /// Each update poses these objects: every bone's local rotation is set to its pose for the
  /// frame (the bind pose, the rotation it had when the animator woke), so corrections made
  /// after the animators run (aiming, hand IK) start each frame from the animated pose.
  std::map<std::string, Ref<SceneObject>> bones;

  void onWake() override;

  /// Advances the playback by `dt` seconds, fires its events and poses the bones (the
  /// AnimatorSystem calls it).
  void advance(double dt);

  // States.
  /// Starts `state` from its beginning on the first layer that has it. False, with a warning
  /// "Animator on <path>: no state '<state>'", when no layer has it.
  bool play(std::string_view state);
  /// Starts `state` on `layer` (an index); a warning and false for a bad layer or state.
  bool play(std::string_view state, int layer);
  /// What `layer` plays; an empty StateInfo for a bad index or without a controller.
  AnimatorPlayback::StateInfo stateInfo(int layer) const;
  std::string_view currentStateName(int layer) const { return stateInfo(layer).name; }
  std::string_view currentStateTag(int layer) const { return stateInfo(layer).tag; }
  float normalizedTime(int layer) const { return stateInfo(layer).normalizedTime; }
  bool isInState(int layer, std::string_view state) const;
  /// Whether `layer`'s current state carries `tag`.
  bool isInTag(int layer, std::string_view tag) const;
  /// Whether any layer, whatever its weight, is in a state tagged `tag`.
  bool anyLayerInTag(std::string_view tag) const;

  // Parameters. Setters return false (and warn) for an unknown name or a parameter of another
  // kind; getters then answer nullopt.
  bool setBool(std::string_view name, bool value);
  bool setInt(std::string_view name, int value);
  bool setFloat(std::string_view name, float value);
  /// Moves the float toward `target` with damping: `dampTime` and `deltaTime` in seconds (see
  /// AnimatorPlayback::setFloat).
  bool setFloat(std::string_view name, float target, float dampTime, float deltaTime);
  bool setTrigger(std::string_view name);
  bool resetTrigger(std::string_view name);
  std::optional<bool> getBool(std::string_view name) const;
  std::optional<int> getInt(std::string_view name) const;
  std::optional<float> getFloat(std::string_view name) const;
  /// Whether the controller declares a parameter of this name (no warning).
  bool hasParameter(std::string_view name) const;

  // Layers, by index from 0.
  int layerCount() const;
  /// Index of the layer named `name`; -1 with a warning when there is none.
  int layerIndex(std::string_view name) const;
  /// The layer's weight (0..1); 0 with a warning for a bad index.
  float layerWeight(int layer) const;
  /// Sets the weight, clamped to 0..1; a warning for a bad index.
  void setLayerWeight(int layer, float weight);

  /// The object standing for the humanoid bone `name`, or null when none is mapped (or it has
  /// been destroyed). Quiet: callers test it.
  SceneObject* bone(std::string_view name) const;
  /// How many times the bones have been posed; a correction that must act once per pose
  /// (and not again on a bone it has already turned) compares it with the count it saw.
  std::uint64_t poseCount() const { return poseCount_; }
  /// Length in seconds of the controller's clip named `name` (failing that, of the clip of the
  /// state named `name`); 0 with a warning when there is none.
  double clipLength(std::string_view name) const;

  /// The running playback, or null without a controller. Made on first use.
  AnimatorPlayback* playback() const;

 private:
  // By-name forms for buttons, events and scenarios.
  void playOp(const std::string& state) { play(state); }
  void setTriggerOp(const std::string& name) { setTrigger(name); }
  void resetTriggerOp(const std::string& name) { resetTrigger(name); }

  void fireEvent(const ClipEvent& event);
  /// Sets every mapped bone's local rotation to its pose for this frame.
  void poseBones();
  /// The clip that owns `event`, for the warning's text.
  std::string_view clipOf(const ClipEvent& event) const;
  /// Logs `text` once per `key` for this animator.
  void warnOnce(std::string_view key, const std::string& text) const;
  std::string prefix() const;
  AnimatorPlayback* parameterPlayback(std::string_view name, ParameterKind kind) const;

  mutable std::unique_ptr<AnimatorPlayback> playback_;
  mutable SlotId playbackAsset_{};  // the controller asset the playback runs
  mutable std::vector<std::string> warned_;
  std::vector<const ClipEvent*> unhandledWarned_;
  bool registered_ = false;
  struct BonePose {
    Ref<SceneObject> bone;
    Quat localRotation;
  };
  std::vector<BonePose> bindPose_;  // taken at wake
  std::uint64_t poseCount_ = 0;
};

}  // namespace sf
