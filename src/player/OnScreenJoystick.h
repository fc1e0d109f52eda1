#pragma once
// The on-screen joystick, on the stick's knob: dragging the knob feeds two virtual axes
// ("Horizontal" and "Vertical" by default), which the move inputs read on a phone. The
// pointer's offset from the rest position, cut to whole screen units per used direction
// (an unused one stays 0), is clamped to a length of `MovementRange`; the knob follows it
// and each axis gets its offset / `MovementRange`, within -1..1. Letting go puts the knob
// back to rest and both axes to 0. A press alone does nothing.
//
// The axes are registered each time the joystick is switched on and removed each time it is
// switched off, so a stick that a cut-scene hides and shows again keeps working.

#include <string>
#include <vector>

#include "platform/core/TypeBuilder.h"
#include "platform/ui/PointerHandler.h"

namespace sf {

/// Which axes the stick feeds: both, only the horizontal or only the vertical.
enum class AxisOption { Both, OnlyHorizontal, OnlyVertical };
std::vector<std::string> choiceNames(AxisOption);

class OnScreenJoystick : public Behaviour, public PointerHandler {
  SF_COMPONENT(OnScreenJoystick, Behaviour)
 public:
  static void describe(TypeBuilder<OnScreenJoystick>& t);

  /// The knob's travel, screen units.
  int MovementRange = 100;
  AxisOption axesToUse = AxisOption::Both;
  std::string horizontalAxisName = "Horizontal";
  std::string verticalAxisName = "Vertical";

  /// The knob's position when the stick started (screen units).
  Vec2 startPos{0.0f};

  void onStart() override;
  void onEnable() override;
  void onDisable() override;
  void onDrag(Vec2 position) override;
  void onPointerUp(Vec2 position) override;

 private:
  bool useX() const { return axesToUse != AxisOption::OnlyVertical; }
  bool useY() const { return axesToUse != AxisOption::OnlyHorizontal; }
  void updateAxes(Vec2 offset);
  void moveKnob(Vec2 screen);
  bool registered_ = false;
};

}  // namespace sf
