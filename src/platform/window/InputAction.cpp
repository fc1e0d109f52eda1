/*
 * Routes one action by its kind: control and axis changes go to the runtime's InputState by name,
 * while pointer gestures go to PointerInput with the element they concern.
 */
#include "platform/window/InputAction.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputState.h"
#include "platform/ui/PointerInput.h"

namespace sf {

void InputAction::applyTo(Runtime& runtime) const {
  InputState& input = runtime.service<InputState>();
  switch (kind) {
    case Kind::Hold:
      input.setHeld(name, true);
      return;
    case Kind::Release:
      input.setHeld(name, false);
      return;
    case Kind::Press:
      input.pressForOneFrame(name);
      return;
    case Kind::Axis:
      input.setVirtualAxis(name, value);
      return;
    // These kinds leave the switch because they need a live element, which is looked up once below
    // for all three.
    case Kind::Click:
    case Kind::Drag:
    case Kind::Drop:
      break;
  }
  SceneObject* target = element.get();
  if (!target) return;  // the element went away before the frame
  PointerInput& pointer = runtime.service<PointerInput>();
  if (kind == Kind::Click)
    pointer.click(*target);
  else if (kind == Kind::Drag)
    pointer.drag(*target, offset);
  else
    pointer.drop(*target);
}

}  // namespace sf
