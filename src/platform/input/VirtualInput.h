#pragma once
// Cross-platform virtual input: named axes and buttons that on-screen controls (and
// scenarios) set and that the game reads on the touch device.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sf {

/// Named virtual axes and buttons.
///
/// Registration: an on-screen control registers the names it drives; registering a name
/// that is already registered is refused and reported (two on-screen controls would fight
/// over it). Unregistering an unknown name is harmless; unregistering removes the entry and
/// its value (it reads 0 / released again).
///
/// Setting without registering: setAxis() and setButton() on a name nobody registered create
/// an unregistered entry, so a scenario can drive an axis the scene never registered; a later
/// registerAxis() of that name is accepted and keeps the value.
///
/// Frames: axis values take effect at once and keep their value until set again. Button
/// changes take effect at the next beginFrame(), like the physical controls: held, went
/// down this frame, went up this frame.
class VirtualInput {
 public:
  using Report = std::function<void(std::string_view)>;

  explicit VirtualInput(Report report = {});

  /// Registers an axis; false (and a report) when `name` is already registered.
  bool registerAxis(std::string_view name);
  void unregisterAxis(std::string_view name);
  [[nodiscard]] bool axisRegistered(std::string_view name) const;
  /// Whether the axis exists, registered or only set.
  [[nodiscard]] bool hasAxis(std::string_view name) const;
  /// Sets an axis value (by convention -1..1; not clamped), creating it when unknown.
  void setAxis(std::string_view name, float value);
  /// The axis value; 0 for an unknown axis.
  [[nodiscard]] float axis(std::string_view name) const;

  /// Registers a button; false (and a report) when `name` is already registered.
  bool registerButton(std::string_view name);
  void unregisterButton(std::string_view name);
  [[nodiscard]] bool buttonRegistered(std::string_view name) const;
  /// Holds or releases a button from the next frame on, creating it when unknown.
  void setButton(std::string_view name, bool held);
  /// Holds a button in the next frame only.
  void pressButtonForOneFrame(std::string_view name);
  /// Held in this frame; false for an unknown button.
  [[nodiscard]] bool buttonHeld(std::string_view name) const;
  /// Held in this frame and not in the previous one.
  [[nodiscard]] bool buttonDown(std::string_view name) const;
  /// Held in the previous frame and not in this one.
  [[nodiscard]] bool buttonUp(std::string_view name) const;

  /// Latches button changes for the frame that begins. Called by InputState::beginFrame().
  void beginFrame();

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  struct Axis {
    float value = 0.0f;
    bool registered = false;
  };
  struct Button {
    bool pending = false;       // what the next frame will see
    bool releaseAfter = false;  // pressed for one frame: release after the next frame
    bool held = false;
    bool wasHeld = false;
    bool registered = false;
  };
  template <class T>
  using Map = std::unordered_map<std::string, T, Hash, std::equal_to<>>;

  Axis& axisEntry(std::string_view name);
  Button& buttonEntry(std::string_view name);
  const Button* findButton(std::string_view name) const;

  Report report_;
  Map<Axis> axes_;
  Map<Button> buttons_;
};

}  // namespace sf
