#pragma once
// Input bindings as authored fields. A binding is written as a list of its control names,
// keyboard first, then gamepad, then touch, optionally followed by `axis` when the gamepad
// control is an analog trigger:
//
//   sprintInput: [LeftShift, LeftStickClick, Sprint]
//   aimInput: [Mouse1, LT, LT, axis]
//
// An empty name ("") leaves that device unbound.

#include "platform/core/TypeBuilder.h"
#include "platform/input/InputBinding.h"

namespace sf {

template <>
struct FieldCodec<InputBinding> {
  static void describe(FieldInfo& f) {
    f.kind = FieldKind::List;
    auto element = std::make_shared<FieldInfo>();
    FieldCodec<std::string>::describe(*element);
    f.element = element;
  }
  static FieldValue encode(const InputBinding& b) {
    FieldList out{FieldValue{b.keyboard}, FieldValue{b.gamepad}, FieldValue{b.touch}};
    if (b.gamepadAxis) out.push_back(FieldValue{std::string("axis")});
    return FieldValue{std::move(out)};
  }
  static bool decode(const FieldValue& x, InputBinding& out) {
    const FieldList* list = x.as<FieldList>();
    if (!list || list->size() < 3 || list->size() > 4) return false;
    const std::string* names[3];
    for (size_t i = 0; i < 3; ++i)
      if (!(names[i] = (*list)[i].as<std::string>())) return false;
    bool axis = false;
    if (list->size() == 4) {
      const std::string* flag = (*list)[3].as<std::string>();
      if (!flag || *flag != "axis") return false;
      axis = true;
    }
    out = InputBinding{*names[0], *names[1], *names[2], axis};
    return true;
  }
};

}  // namespace sf
