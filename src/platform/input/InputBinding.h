#pragma once
// One game action bound to a control on each input device.

#include "platform/input/InputState.h"

#include <string>

namespace sf {

/// A game action (fire, aim, jump...) with one control name per device; the active device
/// of the InputState decides which one is read. An empty name reads as never held.
struct InputBinding {
  /// A key or mouse button name, e.g. "Mouse0", "R", "LeftShift".
  std::string keyboard;
  /// A gamepad control name, e.g. "RB", "RT", "GamepadA".
  std::string gamepad;
  /// A virtual button name of the cross-platform virtual input, e.g. "Shoot".
  std::string touch;
  /// The gamepad control is an analog axis (a trigger): pressed() follows the 0.5 rule
  /// (once per pull, until the trigger is back at 0) instead of plain went-down.
  bool gamepadAxis = false;

  /// Held in this frame on the active device.
  [[nodiscard]] bool held(const InputState& input) const;
  /// Went down in this frame on the active device.
  [[nodiscard]] bool pressed(const InputState& input) const;
  /// Went up in this frame on the active device.
  [[nodiscard]] bool released(const InputState& input) const;
};

}  // namespace sf
