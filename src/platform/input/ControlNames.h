#pragma once
// The names of the physical controls: keyboard keys, mouse buttons and gamepad controls.

#include "platform/input/InputDevice.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace sf {

/// One physical control.
struct ControlInfo {
  std::string_view name;
  /// Keyboard for keys and mouse buttons, Gamepad for gamepad controls.
  InputDevice device = InputDevice::Keyboard;
  /// An analog control (triggers LT/RT, stick axes) reports a value rather than up/down.
  bool analog = false;
};

/// The fixed table of control names. Names are case-sensitive:
/// - keys: "A".."Z", "Alpha0".."Alpha9", "Keypad0".."Keypad9", "F1".."F12", "Escape", "Tab",
///   "Space", "Return", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
///   "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
///   "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "CapsLock", "KeypadEnter", "Minus",
///   "Equals", "LeftBracket", "RightBracket", "Semicolon", "Quote", "BackQuote", "Comma",
///   "Period", "Slash", "Backslash";
/// - mouse buttons: "Mouse0" (left), "Mouse1" (right), "Mouse2" (middle) .. "Mouse6";
/// - gamepad buttons: "GamepadA", "GamepadB", "GamepadX", "GamepadY", "LB", "RB", "Start",
///   "Back", "LeftStickClick", "RightStickClick", "DPadUp", "DPadDown", "DPadLeft", "DPadRight";
/// - gamepad analog controls: "LT", "RT" (0..1), "LeftStickX", "LeftStickY", "RightStickX",
///   "RightStickY" (-1..1, +x right, +y up).
class ControlNames {
 public:
  /// Every control; a control's index in this list is its id.
  static std::span<const ControlInfo> all();
  /// The id of the control of that name, or -1.
  static int find(std::string_view name);
  static bool contains(std::string_view name) { return find(name) >= 0; }
};

}  // namespace sf
