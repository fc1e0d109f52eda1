#pragma once
// The input devices a player can be using.

#include <optional>
#include <string_view>

namespace sf {

/// The active input device decides which control of a binding is read.
enum class InputDevice {
  Keyboard,  ///< keyboard with mouse
  Gamepad,
  Touch,  ///< on-screen controls, read as the virtual buttons and axes
};

/// "keyboard", "gamepad" or "touch".
std::string_view deviceName(InputDevice device);
/// The device of that name (as in scenario files), or nothing for an unknown name.
std::optional<InputDevice> deviceFromName(std::string_view name);

}  // namespace sf
