#pragma once
// What a component implements to hear pointer input on its element, next to its component
// base: `class Joystick : public Behaviour, public PointerHandler`. PointerInput calls these
// on every active, enabled component of the element that implements them. Positions are in
// screen units (see PointerInput for how an element's screen position is read).

#include "platform/core/Math.h"

namespace sf {

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// The pointer went down on the element at `position`.
  virtual void onPointerDown(Vec2 /*position*/) {}
  /// The pointer, held down since onPointerDown, moved to `position`.
  virtual void onDrag(Vec2 /*position*/) {}
  /// The pointer was let go at `position`.
  virtual void onPointerUp(Vec2 /*position*/) {}
};

}  // namespace sf
