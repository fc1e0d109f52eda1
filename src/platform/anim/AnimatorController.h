#pragma once
// Animator controllers: the authored state machines that drive an animator component. Plain
// data, filled by the asset loader (or by code in tests) and not changed once a playback
// (AnimatorPlayback) runs on it. Names are case-sensitive everywhere.
//
// Conditions of a transition, all of which must hold for it to fire:
//   - `trigger`: a trigger parameter that is set; firing the transition consumes it.
//   - `conditions`: each compares a parameter with a literal:
//       bool  parameter: a bool literal, with equals or notEquals;
//       int   parameter: an int literal, with equals, notEquals, greater or less;
//       float parameter: an int or float literal, with any of the four (equals is exact,
//                        so greater and less are the useful ones for floats).
//     A trigger parameter cannot be a condition; it goes in `trigger`.
// A transition with neither fires whenever its `from` matches.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/anim/Clip.h"

namespace sf {

enum class ParameterKind : std::uint8_t { Bool, Int, Float, Trigger };

/// "bool", "int", "float" or "trigger", as the asset files write them.
std::string_view parameterKindName(ParameterKind kind);
/// The kind written `text`; nullopt for anything else.
std::optional<ParameterKind> parseParameterKind(std::string_view text);

enum class ConditionOp : std::uint8_t { Equals, NotEquals, Greater, Less };

/// "equals", "notEquals", "greater" or "less".
std::string_view conditionOpName(ConditionOp op);
/// The operator written `text`; nullopt for anything else.
std::optional<ConditionOp> parseConditionOp(std::string_view text);

/// The literal a condition compares with, of the type it was written as.
using ConditionValue = std::variant<bool, int, float>;

/// The `from` of a transition that may leave any state.
inline constexpr std::string_view kAnyState = "any";

struct AnimatorParameter {
  std::string name;
  ParameterKind kind = ParameterKind::Float;  ///< starts false, 0, 0.0 or unset
};

/// `parameter op value`, e.g. {fight, Equals, true} or {speed, Greater, 0.1f}.
struct AnimatorCondition {
  std::string parameter;
  ConditionOp op = ConditionOp::Equals;
  ConditionValue value = false;
};

struct AnimatorTransition {
  std::string from;                           ///< a state of the same layer, or kAnyState
  std::string to;                             ///< a state of the same layer
  std::string trigger;                        ///< a trigger parameter; empty for none
  std::vector<AnimatorCondition> conditions;  ///< all must hold
};

struct AnimatorState {
  std::string name;
  std::string tag;                   ///< empty for none
  std::shared_ptr<const Clip> clip;  ///< shared with the asset store; null for none
  std::string then;                  ///< where the end of a non-looping clip leads; empty for none
};

struct AnimatorLayer {
  std::string name;
  std::optional<float> weight;  ///< 0..1; absent means 1 for the first layer, 0 for the others
  std::string defaultState;     ///< empty means the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  ///< evaluated in this order

  /// The state named `name`, or null.
  const AnimatorState* findState(std::string_view name) const;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;  ///< in authored order
  std::vector<AnimatorLayer> layers;

  /// The parameter named `name` (its first declaration), or null.
  const AnimatorParameter* findParameter(std::string_view name) const;
  /// Weight layer `index` starts with: its authored weight clamped to 0..1, else the default.
  float initialWeight(std::size_t index) const;
};

/// Whether `condition` can be evaluated against a parameter of `kind` (see the rules above).
bool conditionFits(ParameterKind kind, const AnimatorCondition& condition);

/// Problems with a controller, one line each with its layer, state or transition, for the
/// loader to report: unknown states in `default`, `then`, `from` and `to`; unknown parameters
/// in triggers and conditions; a trigger that is not a trigger parameter; conditions whose
/// value or operator does not fit the parameter's kind; parameters, layers or states declared
/// twice; a state named "any". Empty when the controller is sound. A playback runs on an
/// unsound controller too: it ignores what cannot be resolved.
std::vector<std::string> validateController(const AnimatorController& controller);

}  // namespace sf
