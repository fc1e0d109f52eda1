#pragma once
// Conversions between what a scenario writes for a component field and the field's value
// through reflection, and a readable form of a value for the trace.

#include <optional>
#include <string>

#include "app/Scenario.h"
#include "platform/core/FieldValue.h"

namespace sf {

class Runtime;
struct FieldInfo;

/// The scenario's value in the field's form, read as a scene file's value is (FieldReader),
/// or nothing (with `error` set) when it does not fit: paths are looked up in the running
/// scene, assets in the runtime's library. `null` is the unset value.
std::optional<FieldValue> toFieldValue(const ScenarioValue& value, const FieldInfo& field,
                                       Runtime& runtime, std::string& error);
/// A value as the trace shows it: `true`, `5`, `2.5`, `"text"`, `[1, 0, 2]`, an object's path.
std::string formatFieldValue(const FieldValue& value, const FieldInfo* field);
/// Whether two values are equal; floats and vectors within `near` when given.
bool fieldValuesMatch(const FieldValue& actual, const FieldValue& expected,
                      std::optional<double> near);

}  // namespace sf
