/*
 * Turns control changes made between frames into a steady state for each frame. Setters write
 * `pending`, beginFrame() copies it into the fields the queries read, and so a change shows from
 * the next beginFrame() on. Setters report names they cannot resolve, while queries quietly answer
 * false or 0. On touch, button changes go to the virtual input instead, with the back key driving
 * both.
 */
#include "platform/input/InputState.h"

#include "platform/input/ControlNames.h"

#include <string>

namespace sf {

// `report_` is declared before `virtual_`, so it takes its copy before the argument is moved away.
// There is one control slot per table entry, which lets ids index `controls_` directly.
InputState::InputState(Report report)
    : report_(report), controls_(ControlNames::all().size()), virtual_(std::move(report)) {}

void InputState::beginFrame() {
  ++frame_;
  for (Control& c : controls_) {
    // Has to come before `held` is overwritten, since down() and up() compare the two.
    c.wasHeld = c.held;
    c.value = c.pending;
    c.held = c.value >= 0.5f;
    // With values 0.6, 0.4, 0.7, 0, 0.5 over five frames this is true in the first and the last:
    // 0.6 disarms the control, 0.4 is not low enough to arm it again, and 0 is.
    c.axisDown = c.held && c.armed;
    if (c.axisDown) c.armed = false;
    if (c.value <= 0.0f) c.armed = true;
    // Runs after the value was latched, so this frame still sees the press and the next one sees
    // 0.
    if (c.releaseAfter) {
      c.pending = 0.0f;
      c.releaseAfter = false;
    }
  }
  virtual_.beginFrame();
}

int InputState::idOrReport(std::string_view name) const {
  const int id = ControlNames::find(name);
  if (id < 0 && report_) report_("input: unknown control '" + std::string(name) + "'");
  return id;
}

bool InputState::touchName(std::string_view name) const {
  // On the touch device a control is the virtual button of that name: one the scene's
  // on-screen buttons registered, or one of the bindings' control names.
  if (virtual_.buttonRegistered(name) || ControlNames::find(name) >= 0) return true;
  if (report_) report_("input: no on-screen button or control named '" + std::string(name) + "'");
  return false;
}

bool InputState::setHeld(std::string_view name, bool isHeld) {
  if (device_ == InputDevice::Touch) {
    if (!touchName(name)) return false;
    virtual_.setButton(name, isHeld);
    // The back key goes on to set the physical "Escape" control as well.
    if (name != kBackKey) return true;
  }
  const int id = idOrReport(name);
  if (id < 0) return false;
  Control& c = controls_[static_cast<std::size_t>(id)];
  // Just the last setting before beginFrame() counts: a hold and a release between the same two
  // frames leave no trace.
  c.pending = isHeld ? 1.0f : 0.0f;
  // Cancels an earlier one-frame press, which would otherwise end this hold after one frame.
  c.releaseAfter = false;
  return true;
}

bool InputState::pressForOneFrame(std::string_view name) {
  if (device_ == InputDevice::Touch) {
    if (!touchName(name)) return false;
    virtual_.pressButtonForOneFrame(name);
    if (name != kBackKey) return true;
  }
  const int id = idOrReport(name);
  if (id < 0) return false;
  Control& c = controls_[static_cast<std::size_t>(id)];
  // If the control is already held, down() does not fire, and the control is still released a
  // frame later.
  c.pending = 1.0f;
  c.releaseAfter = true;
  return true;
}

// Sets the physical control whatever the active device, and does not clamp the value.
bool InputState::setAxis(std::string_view name, float v) {
  const int id = idOrReport(name);
  if (id < 0) return false;
  Control& c = controls_[static_cast<std::size_t>(id)];
  c.pending = v;
  c.releaseAfter = false;
  return true;
}

const InputState::Control* InputState::find(std::string_view name) const {
  const int id = ControlNames::find(name);
  return id < 0 ? nullptr : &controls_[static_cast<std::size_t>(id)];
}

bool InputState::held(std::string_view name) const {
  const Control* c = find(name);
  return c && c->held;
}

bool InputState::down(std::string_view name) const {
  const Control* c = find(name);
  return c && c->held && !c->wasHeld;
}

bool InputState::up(std::string_view name) const {
  const Control* c = find(name);
  return c && !c->held && c->wasHeld;
}

bool InputState::axisDown(std::string_view name) const {
  const Control* c = find(name);
  return c && c->axisDown;
}

float InputState::value(std::string_view name) const {
  const Control* c = find(name);
  return c ? c->value : 0.0f;
}

// Two keys for the same direction still give 1, and opposite directions cancel to 0.
float InputState::keyAxis(std::string_view neg1, std::string_view neg2, std::string_view pos1,
                          std::string_view pos2) const {
  const float pos = (held(pos1) || held(pos2)) ? 1.0f : 0.0f;
  const float neg = (held(neg1) || held(neg2)) ? 1.0f : 0.0f;
  return pos - neg;
}

bool InputState::knowsAxis(std::string_view name) const {
  return name == kMoveAxes[0] || name == kMoveAxes[1] || name == kCameraAxes[0] ||
         name == kCameraAxes[1] || virtual_.axisRegistered(name);
}

float InputState::axis(std::string_view name) const {
  const float v = virtual_.axis(name);
  // A virtual axis resting at exactly 0 counts as unused and lets the device's own controls
  // through, except on touch, where the 0 is final.
  if (v != 0.0f || device_ == InputDevice::Touch) return v;
  if (name == kCameraAxes[0] || name == kCameraAxes[1])
    return device_ == InputDevice::Gamepad
               ? value(name == kCameraAxes[0] ? "RightStickX" : "RightStickY")
               : 0.0f;
  const bool horizontal = name == kMoveAxes[0];
  if (!horizontal && name != kMoveAxes[1]) return 0.0f;
  if (device_ == InputDevice::Keyboard) {
    return horizontal ? keyAxis("A", "LeftArrow", "D", "RightArrow")
                      : keyAxis("S", "DownArrow", "W", "UpArrow");
  }
  const float stick = value(horizontal ? "LeftStickX" : "LeftStickY");
  // The d-pad is read just when the stick is at exactly 0. It has one control per direction, so
  // each name is passed twice.
  if (stick != 0.0f) return stick;
  return horizontal ? keyAxis("DPadLeft", "DPadLeft", "DPadRight", "DPadRight")
                    : keyAxis("DPadDown", "DPadDown", "DPadUp", "DPadUp");
}

}  // namespace sf
