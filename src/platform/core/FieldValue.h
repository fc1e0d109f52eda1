#pragma once
// A field's value in a form independent of its C++ type: what scene files, scenarios,
// template copies and `streetfall types` read and write through reflection.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/HandleRegistry.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"

namespace sf {

class TypeInfo;

/// One listener of an event: call `call` (with `arg` when given) on `component` of
/// `target`, or on the first component of the target that has the operation.
struct ListenerValue {
  SlotId target;
  const TypeInfo* component = nullptr;
  std::string call;
  std::optional<std::string> arg;
};

struct FieldValue;
using FieldList = std::vector<FieldValue>;
using EventValue = std::vector<ListenerValue>;
using ObjectMapValue = std::vector<std::pair<std::string, SlotId>>;

struct FieldValue {
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Vec2, Vec3,
                               Quat, LayerMask, SlotId, FieldList, EventValue, ObjectMapValue>;
  Storage v;

  FieldValue() = default;
  template <class T>
  requires std::is_constructible_v<Storage, T&&> FieldValue(T&& value)
      : v(std::forward<T>(value)) {}  // NOLINT: implicit for convenience

  bool isNull() const { return std::holds_alternative<std::monostate>(v); }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }
};

}  // namespace sf
