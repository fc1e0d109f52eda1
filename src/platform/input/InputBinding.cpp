/*
 * Answers whether a game action is held, pressed or released by reading the control bound for the
 * active device. The device is looked up at each call, and on touch the question goes to the
 * virtual input.
 */
#include "platform/input/InputBinding.h"

namespace sf {

bool InputBinding::held(const InputState& input) const {
  switch (input.device()) {
    case InputDevice::Keyboard:
      return input.held(keyboard);
    case InputDevice::Gamepad:
      return input.held(gamepad);
    case InputDevice::Touch:
      return input.virtualInput().buttonHeld(touch);
  }
  return false;
}

bool InputBinding::pressed(const InputState& input) const {
  switch (input.device()) {
    case InputDevice::Keyboard:
      return input.down(keyboard);
    case InputDevice::Gamepad:
      // The axis rule applies to presses alone. For a trigger going 0.6, 0.4, 0.6, released() is
      // true at 0.4 and held() is true again at the end, but pressed() does not fire a second
      // time.
      return gamepadAxis ? input.axisDown(gamepad) : input.down(gamepad);
    case InputDevice::Touch:
      return input.virtualInput().buttonDown(touch);
  }
  return false;
}

bool InputBinding::released(const InputState& input) const {
  switch (input.device()) {
    case InputDevice::Keyboard:
      return input.up(keyboard);
    case InputDevice::Gamepad:
      return input.up(gamepad);
    case InputDevice::Touch:
      return input.virtualInput().buttonUp(touch);
  }
  return false;
}

}  // namespace sf
