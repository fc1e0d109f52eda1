#pragma once
// Reflection: each component class describes itself once (see TypeBuilder.h). The
// description drives scene loading and validation, button and animation-event bindings,
// template copies, `streetfall types` and traces.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FieldValue.h"
#include "platform/core/Ref.h"

namespace sf {

class Component;
class Sequence;

enum class FieldKind {
  Bool,
  Int,
  Float,
  Text,
  Vec2,
  Vec3,
  Rotation,
  Choice,
  LayerMask,
  Object,
  Component,
  Template,
  Asset,
  Event,
  List,
  ObjectMap
};

const char* toString(FieldKind kind);

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool authored = true;    // false: state the code sets (still readable and settable by name)
  bool classWide = false;  // a static field shared by every instance
  /// Component fields: the referenced type (a function, so that a type may refer to itself).
  const TypeInfo& (*componentTypeOf)() = nullptr;
  std::string assetKind;                     // Asset fields: "clip", "audio", "animator", ...
  std::vector<std::string> choices;          // Choice fields, in value order
  std::shared_ptr<const FieldInfo> element;  // List fields: the element's form
  RefLabel label;                            // names this field in missing-reference errors

  std::function<FieldValue(const Component&)> get;
  /// Returns false when the value has the wrong form for this field.
  std::function<bool(Component&, const FieldValue&)> set;
  /// Reference fields only: the reference inside a component, to label it.
  std::function<RefBase*(Component&)> refAt;

  const TypeInfo* componentType() const { return componentTypeOf ? &componentTypeOf() : nullptr; }
  /// A readable name of the field's type, e.g. "float", "list of scene object".
  std::string typeName() const;
};

struct OperationInfo {
  std::string name;
  bool takesText = false;
  std::function<void(Component&, std::string_view)> invoke;
  /// Operations that take a scene object: the listeners of an object event (see Event).
  /// Called by name without an event they receive none (null).
  bool takesObject = false;
  std::function<void(Component&, SceneObject*)> invokeObject;
};

/// A member the code keeps for itself, of a form scene data cannot write (a solver, a
/// pointer to plain data): listed by `streetfall types` with its current value as text, and
/// read or written by nothing else.
struct RuntimeFieldInfo {
  std::string name;
  std::string typeName;
  std::function<std::string(const Component&)> show;
};

/// A component that must come before another type's on the same object, because a step of
/// the other depends on its own having run first in the frame (steps of one kind run in the
/// order the components were added). `why` is said when a scene breaks the rule.
struct OrderRule {
  const TypeInfo& (*before)() = nullptr;  ///< the type that must come later
  std::string why;
};

using SequenceMember = Sequence (Component::*)();

struct SequenceInfo {
  std::string name;
  std::function<Sequence(Component&)> make;  // empty: started by the code only, with arguments
  SequenceMember member = nullptr;           // for naming a sequence started by member pointer
  /// Sequences started by name with one text argument (a number of seconds, say).
  bool takesText = false;
  std::function<Sequence(Component&, std::string_view)> makeWithText;
  /// Can be started by name (from scene data, a scenario or an animation event).
  bool startable() const {
    return takesText ? static_cast<bool>(makeWithText) : static_cast<bool>(make);
  }
};

/// Engine-driven steps that the frame loop keeps lists for; a type is listed only when a
/// class in its chain overrides the step.
enum StepBits : unsigned {
  kStepUpdate = 1u << 0,
  kStepPhysics = 1u << 1,
  kStepAfterUpdate = 1u << 2,
};

/// How a call by name went: an operation called or a sequence started (`Failed`: it threw,
/// and the error was logged).
enum class CallStatus {
  Ok,
  UnknownOperation,
  NeedsArgument,
  TakesNoArgument,
  Failed,
  UnknownSequence
};
const char* toString(CallStatus status);

class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> factory;  // empty for abstract kit bases
  std::vector<std::shared_ptr<FieldInfo>> fields;       // own fields only
  std::vector<RuntimeFieldInfo> runtimeFields;          // own run-time members only
  std::vector<OrderRule> placedBefore;                  // types that must come after this one
  std::vector<OperationInfo> operations;
  std::vector<SequenceInfo> sequences;
  unsigned steps = 0;
  bool behaviour = false;  // has an enabled flag
  std::string summary;     // one line for `streetfall types`

  /// Whether this type is `other` or derives from it.
  bool isA(const TypeInfo& other) const;
  /// Look-ups walk the base chain, most derived first.
  const FieldInfo* findField(std::string_view name) const;
  const OperationInfo* findOperation(std::string_view name) const;
  const SequenceInfo* findSequence(std::string_view name) const;
  const SequenceInfo* findSequence(SequenceMember member) const;
  /// Every field of the chain, base fields first.
  std::vector<const FieldInfo*> allFields() const;
  std::vector<std::string> allFieldNames() const;
  /// Every run-time member of the chain, base members first.
  std::vector<const RuntimeFieldInfo*> allRuntimeFields() const;
  std::vector<std::string> allOperationNames() const;
  std::vector<std::string> allSequenceNames() const;

  std::unique_ptr<Component> create() const;
  /// Points every reference field of `c` at its label, so errors name class and field.
  void labelReferences(Component& c) const;
};

}  // namespace sf
