/*
 * Gives meaning to the authored controller data: converts kinds and operators to and from their
 * written names, looks up states and parameters, works out starting layer weights and reports
 * authoring mistakes. conditionFits() is the shared rule for which literals and operators a
 * parameter kind accepts; validateController() uses it to word a problem, and AnimatorPlayback to
 * disable a condition it could not evaluate. Nothing here changes the controller. Lookups are
 * linear scans that return the first match, so duplicates resolve to the earliest declaration.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <set>

namespace sf {

namespace {

// Indexed by the enumerator's value in both directions, so the order must match ParameterKind. A
// new kind needs its name added at the same position.
constexpr std::string_view kKindNames[] = {"bool", "int", "float", "trigger"};
// Same arrangement for ConditionOp: Equals is 0, Less is 3.
constexpr std::string_view kOpNames[] = {"equals", "notEquals", "greater", "less"};

// Names the type the literal was written as, which can differ from the kind of the parameter it is
// compared with.
std::string_view valueKindName(const ConditionValue& v) {
  if (std::holds_alternative<bool>(v)) return "bool";
  if (std::holds_alternative<int>(v)) return "int";
  return "float";
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// "a bool", "an int", ...
std::string article(ParameterKind kind) {
  return (kind == ParameterKind::Int ? "an " : "a ") + std::string(parameterKindName(kind));
}

}  // namespace

std::string_view parameterKindName(ParameterKind kind) {
  // The value is used as an index unchecked, so it must be one of the declared enumerators.
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<ParameterKind> parseParameterKind(std::string_view text) {
  // The match is exact: "bool" gives Bool, while "Bool" gives nullopt.
  for (std::size_t i = 0; i < std::size(kKindNames); ++i)
    if (kKindNames[i] == text) return static_cast<ParameterKind>(i);
  return std::nullopt;
}

std::string_view conditionOpName(ConditionOp op) { return kOpNames[static_cast<std::size_t>(op)]; }

std::optional<ConditionOp> parseConditionOp(std::string_view text) {
  for (std::size_t i = 0; i < std::size(kOpNames); ++i)
    if (kOpNames[i] == text) return static_cast<ConditionOp>(i);
  return std::nullopt;
}

// The result points into the states vector and is invalid once that vector is changed.
const AnimatorState* AnimatorLayer::findState(std::string_view stateName) const {
  for (const AnimatorState& s : states)
    if (s.name == stateName) return &s;
  return nullptr;
}

const AnimatorParameter* AnimatorController::findParameter(std::string_view parameterName) const {
  for (const AnimatorParameter& p : parameters)
    if (p.name == parameterName) return &p;
  return nullptr;
}

float AnimatorController::initialWeight(std::size_t index) const {
  if (index >= layers.size()) return 0.0f;
  // The first layer counts fully unless told otherwise, while the others start silent. An absent
  // weight on layer 1 gives 0, and an authored 1.5 is clamped to 1.
  const float w = layers[index].weight.value_or(index == 0 ? 1.0f : 0.0f);
  return std::clamp(w, 0.0f, 1.0f);
}

// Passing this test guarantees that the literal holds a type the playback can read for that kind.
// For example, greater 0.1 fits a float parameter but not an int one, since an int parameter takes
// int literals alone.
bool conditionFits(ParameterKind kind, const AnimatorCondition& c) {
  const bool ordering = c.op == ConditionOp::Greater || c.op == ConditionOp::Less;
  switch (kind) {
    case ParameterKind::Bool:
      return std::holds_alternative<bool>(c.value) && !ordering;
    case ParameterKind::Int:
      return std::holds_alternative<int>(c.value);
    case ParameterKind::Float:
      // An int literal is accepted as well and converted when compared, so "speed greater 1" need
      // not be written with a decimal point.
      return !std::holds_alternative<bool>(c.value);
    case ParameterKind::Trigger:
      return false;
  }
  return false;
}

std::vector<std::string> validateController(const AnimatorController& controller) {
  std::vector<std::string> problems;

  // The views refer to names inside the controller, which outlives this call, so nothing is
  // copied.
  std::set<std::string_view> seen;
  for (const AnimatorParameter& p : controller.parameters)
    if (!seen.insert(p.name).second)
      problems.push_back("parameter " + quoted(p.name) + ": declared twice");

  // Emptied so that a layer may have the same name as a parameter.
  seen.clear();
  for (const AnimatorLayer& layer : controller.layers) {
    const std::string layerPath = "layer " + quoted(layer.name);
    if (!seen.insert(layer.name).second) problems.push_back(layerPath + ": declared twice");

    if (!layer.defaultState.empty() && !layer.findState(layer.defaultState))
      problems.push_back(layerPath + ": default names unknown state " + quoted(layer.defaultState));

    // Made anew for each layer: two layers may both have an "Idle", as state references are
    // resolved within their own layer.
    std::set<std::string_view> stateNames;
    for (const AnimatorState& s : layer.states) {
      const std::string path = layerPath + " state " + quoted(s.name);
      if (!stateNames.insert(s.name).second) problems.push_back(path + ": declared twice");
      // A transition from "any" is taken as the wildcard, so a state of that name could not be
      // singled out as a source.
      if (s.name == kAnyState)
        problems.push_back(path + ": the name \"any\" is kept for transitions from any state");
      if (!s.then.empty() && !layer.findState(s.then))
        problems.push_back(path + ": then names unknown state " + quoted(s.then));
    }

    for (std::size_t i = 0; i < layer.transitions.size(); ++i) {
      const AnimatorTransition& t = layer.transitions[i];
      // Transitions have no names, so they are identified by position counted from 1 and by their
      // ends, as in: layer "Base" transition 2 (Idle -> Walk).
      const std::string path =
          layerPath + " transition " + std::to_string(i + 1) + " (" + t.from + " -> " + t.to + ")";
      if (t.from != kAnyState && !layer.findState(t.from))
        problems.push_back(path + ": from names unknown state " + quoted(t.from));
      if (!layer.findState(t.to))
        problems.push_back(path + ": to names unknown state " + quoted(t.to));

      if (!t.trigger.empty()) {
        const AnimatorParameter* p = controller.findParameter(t.trigger);
        if (!p)
          problems.push_back(path + ": when names unknown parameter " + quoted(t.trigger));
        else if (p->kind != ParameterKind::Trigger)
          problems.push_back(path + ": when " + quoted(t.trigger) + " is " + article(p->kind) +
                             " parameter, not a trigger");
      }
      for (const AnimatorCondition& c : t.conditions) {
        const std::string where = path + ": condition " + quoted(c.parameter);
        const AnimatorParameter* p = controller.findParameter(c.parameter);
        // The branches exclude one another, so a condition yields at most one line. Triggers are
        // caught before conditionFits(), which rejects them too, to give the advice that suits
        // them.
        if (!p) {
          problems.push_back(where + " names an unknown parameter");
        } else if (p->kind == ParameterKind::Trigger) {
          problems.push_back(where + " is a trigger; write it as the transition's trigger");
        } else if (!conditionFits(p->kind, c)) {
          // A float literal tested for equality against an int parameter reads "equals float does
          // not fit an int parameter".
          problems.push_back(where + ": " + std::string(conditionOpName(c.op)) + " " +
                             std::string(valueKindName(c.value)) + " does not fit " +
                             article(p->kind) + " parameter");
        }
      }
    }
  }
  return problems;
}

}  // namespace sf
