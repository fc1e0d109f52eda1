/*
 * Converts input devices to their names and back. The two functions must use the same spellings
 * for a name to survive the round trip.
 */
#include "platform/input/InputDevice.h"

namespace sf {

std::string_view deviceName(InputDevice device) {
  switch (device) {
    case InputDevice::Keyboard:
      return "keyboard";
    case InputDevice::Gamepad:
      return "gamepad";
    case InputDevice::Touch:
      return "touch";
  }
  return "keyboard";
}

// The match is exact and case-sensitive, so "Gamepad" gives nothing.
std::optional<InputDevice> deviceFromName(std::string_view name) {
  if (name == "keyboard") return InputDevice::Keyboard;
  if (name == "gamepad") return InputDevice::Gamepad;
  if (name == "touch") return InputDevice::Touch;
  return std::nullopt;
}

}  // namespace sf
