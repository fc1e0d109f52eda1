/*
 * Turns pointer drags into a clamped knob position and two virtual axis values. `onStart` stores
 * the rest position from which `onDrag` measures, and `onPointerUp` returns to it. `registered_`
 * pairs each registration with one removal, and `updateAxes` writes nothing while it is false. The
 * axis names and `axesToUse` have to stay the same between enabling and disabling, as both read
 * them afresh.
 */
#include "player/OnScreenJoystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/input/InputState.h"
#include "platform/ui/PointerInput.h"

namespace sf {

std::vector<std::string> choiceNames(AxisOption) {
  return {"Both", "OnlyHorizontal", "OnlyVertical"};
}

SF_DEFINE_COMPONENT(OnScreenJoystick)

void OnScreenJoystick::describe(TypeBuilder<OnScreenJoystick>& t) {
  t.summary("The on-screen joystick: dragging its knob feeds the move axes of the virtual input.");
  t.field("MovementRange", &OnScreenJoystick::MovementRange);
  t.field("axesToUse", &OnScreenJoystick::axesToUse);
  t.field("horizontalAxisName", &OnScreenJoystick::horizontalAxisName);
  t.field("verticalAxisName", &OnScreenJoystick::verticalAxisName);
  t.state("startPos", &OnScreenJoystick::startPos);
}

void OnScreenJoystick::onStart() { startPos = PointerInput::screenPosition(sceneObject()); }

void OnScreenJoystick::onEnable() {
  if (registered_) return;
  VirtualInput& input = runtime().service<InputState>().virtualInput();
  if (useX()) input.registerAxis(horizontalAxisName);
  if (useY()) input.registerAxis(verticalAxisName);
  registered_ = true;
}

void OnScreenJoystick::onDisable() {
  if (!registered_) return;
  VirtualInput& input = runtime().service<InputState>().virtualInput();
  if (useX()) input.unregisterAxis(horizontalAxisName);
  if (useY()) input.unregisterAxis(verticalAxisName);
  registered_ = false;
}

void OnScreenJoystick::moveKnob(Vec2 screen) {
  const Vec3 p = sceneObject().localPosition();
  // The depth is carried over, so a drag moves the knob in its plane only.
  sceneObject().setLocalPosition({screen.x, screen.y, p.z});
}

void OnScreenJoystick::onDrag(Vec2 position) {
  Vec2 offset{0.0f};
  // Cut toward zero: 12.9 becomes 12 and -12.9 becomes -12.
  if (useX()) offset.x = std::trunc(position.x - startPos.x);
  if (useY()) offset.y = std::trunc(position.y - startPos.y);
  // A range of 0 or less leaves the knob no travel: it stays at rest and the axes at 0.
  const float range = std::max(static_cast<float>(MovementRange), 0.0f);
  const float length = glm::length(offset);
  // Scaling both parts alike keeps the direction: with a range of 100, an offset of (300, 400) has
  // length 500 and becomes (60, 80), so the axes get 0.6 and 0.8.
  if (length > range && length > 0.0f) offset *= range / length;
  moveKnob(startPos + offset);
  updateAxes(range > 0.0f ? offset / range : Vec2{0.0f});
}

void OnScreenJoystick::onPointerUp(Vec2 /*position*/) {
  moveKnob(startPos);
  updateAxes(Vec2{0.0f});
}

void OnScreenJoystick::updateAxes(Vec2 value) {
  // A drag can still move the knob while the axes are unregistered, but it must not write to them.
  if (!registered_) return;
  VirtualInput& input = runtime().service<InputState>().virtualInput();
  if (useX()) input.setAxis(horizontalAxisName, std::clamp(value.x, -1.0f, 1.0f));
  if (useY()) input.setAxis(verticalAxisName, std::clamp(value.y, -1.0f, 1.0f));
}

}  // namespace sf
