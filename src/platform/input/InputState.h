#pragma once
// The state of every input control, frame by frame.

#include "platform/input/InputDevice.h"
#include "platform/input/VirtualInput.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace sf {

/// Physical controls (see ControlNames for the names), the active device and the virtual
/// input, sampled once per frame.
///
/// Frame model: between frames the program (scenario runner or a window) calls setHeld(),
/// setAxis() and pressForOneFrame(); the runtime calls beginFrame() once at the start of
/// each frame, which makes those changes the frame's state. During the frame held(),
/// down() and up() answer for that frame: down() is true only in the first frame in which
/// the control is held, up() only in the first frame in which it is not held any more.
///
/// Values: every control has a value; buttons are 0 or 1 (setHeld), analog controls any
/// value (setAxis; setHeld gives 1 or 0). A control is held while its value is >= 0.5.
/// Analog controls read as buttons follow the 0.5 rule through axisDown(): pressed in the
/// frame in which the value first reaches 0.5, and again only after the value has gone back
/// to 0 or below (not merely below 0.5), so a trigger hovering around 0.5 presses once.
///
/// Touch: on the touch device there are no physical controls; setHeld() and
/// pressForOneFrame() drive the virtual button of that name instead. The phone's system back
/// key arrives as the "Escape" key on every device, so on touch "Escape" drives both the
/// virtual button and the key.
///
/// Move axes: axis(name) reads a non-zero virtual axis of that name first (an on-screen
/// stick, or a scenario's `axis` step, wins whatever the device). Otherwise it reads the
/// active device: on the keyboard "Horizontal" is D or RightArrow (+1) minus A or LeftArrow
/// (-1), "Vertical" W or UpArrow (+1) minus S or DownArrow (-1); on the gamepad they are
/// LeftStickX and LeftStickY, or the d-pad when the stick rests; on touch only the virtual
/// axis counts. Other names read only the virtual axis.
class InputState {
 public:
  using Report = std::function<void(std::string_view)>;

  /// The key the phone's back button arrives as.
  static constexpr std::string_view kBackKey = "Escape";
  /// The axes every device drives (see the class comment).
  static constexpr std::string_view kMoveAxes[] = {"Horizontal", "Vertical"};
  /// The camera axes the camera input reads: a virtual axis of that name first (a touch
  /// drag area, a scenario's `axis`), else on the gamepad the right stick.
  static constexpr std::string_view kCameraAxes[] = {"Mouse X", "Mouse Y"};

  /// Starts with nothing held on the keyboard device. `report` receives unknown control
  /// names and refused virtual registrations.
  explicit InputState(Report report = {});

  /// Begins a frame: latches what was set since the last frame.
  void beginFrame();
  /// Frames begun so far.
  [[nodiscard]] std::uint64_t frame() const { return frame_; }

  /// Holds or releases a control from the next frame on (the virtual button on touch).
  /// False, with a report, for an unknown control name off the touch device.
  bool setHeld(std::string_view name, bool held);
  /// Holds a control in the next frame only; it is released in the frame after.
  bool pressForOneFrame(std::string_view name);
  /// Sets a control's value from the next frame on (triggers 0..1, sticks -1..1).
  /// False, with a report, for an unknown control name.
  bool setAxis(std::string_view name, float value);
  /// Sets a virtual axis at once, registered or not (a scenario's `axis` step).
  void setVirtualAxis(std::string_view name, float value) { virtual_.setAxis(name, value); }
  /// Whether the game can read an axis of this name: a move or camera axis, or a registered
  /// virtual axis.
  [[nodiscard]] bool knowsAxis(std::string_view name) const;

  /// Held in this frame (value >= 0.5). False for unknown names.
  [[nodiscard]] bool held(std::string_view name) const;
  /// Held in this frame and not in the previous one.
  [[nodiscard]] bool down(std::string_view name) const;
  /// Held in the previous frame and not in this one.
  [[nodiscard]] bool up(std::string_view name) const;
  /// The 0.5 rule: reached 0.5 this frame after having been back at 0.
  [[nodiscard]] bool axisDown(std::string_view name) const;
  /// The control's value in this frame; 0 for unknown names.
  [[nodiscard]] float value(std::string_view name) const;

  /// A move axis ("Horizontal", "Vertical") or any virtual axis; see the class comment.
  [[nodiscard]] float axis(std::string_view name) const;

  void setDevice(InputDevice device) { device_ = device; }
  [[nodiscard]] InputDevice device() const { return device_; }

  [[nodiscard]] VirtualInput& virtualInput() { return virtual_; }
  [[nodiscard]] const VirtualInput& virtualInput() const { return virtual_; }

  /// Asks the gamepad to vibrate for `seconds`. Headless there is no motor: the requests are
  /// counted and the last duration kept, for checks.
  void vibrate(double seconds) {
    ++vibrations_;
    lastVibration_ = seconds;
  }
  [[nodiscard]] int vibrationCount() const { return vibrations_; }
  [[nodiscard]] double lastVibration() const { return lastVibration_; }

 private:
  int vibrations_ = 0;
  double lastVibration_ = 0.0;
  struct Control {
    float pending = 0.0f;  // what the next frame will see
    float value = 0.0f;
    bool releaseAfter = false;  // pressed for one frame: release after the next frame
    bool held = false;
    bool wasHeld = false;
    bool armed = true;  // the 0.5 rule: back at 0 since the last axis press
    bool axisDown = false;
  };

  const Control* find(std::string_view name) const;
  bool touchName(std::string_view name) const;
  int idOrReport(std::string_view name) const;
  float keyAxis(std::string_view negative1, std::string_view negative2, std::string_view positive1,
                std::string_view positive2) const;

  Report report_;
  std::vector<Control> controls_;
  VirtualInput virtual_;
  InputDevice device_ = InputDevice::Keyboard;
  std::uint64_t frame_ = 0;
};

}  // namespace sf
