/*
 * Ties a pointer on this element to a named virtual button: enabling registers the name, pointer
 * down and up set its state, and disabling unregisters it. Pointer calls do nothing unless
 * registered_ is set.
 */
#include "platform/ui/TouchButton.h"

#include "platform/core/Runtime.h"
#include "platform/input/InputState.h"

namespace sf {

SF_DEFINE_COMPONENT(TouchButton)

void TouchButton::describe(TypeBuilder<TouchButton>& t) {
  t.summary("An on-screen button that holds the virtual button `buttonName` while pressed.");
  t.field("buttonName", &TouchButton::buttonName);
}

void TouchButton::onEnable() {
  if (registered_ || buttonName.empty()) return;
  registered_ = runtime().service<InputState>().virtualInput().registerButton(buttonName);
}

void TouchButton::onDisable() {
  if (!registered_) return;
  // Unregisters by the current text of buttonName, so the name must stay unchanged while
  // registered.
  runtime().service<InputState>().virtualInput().unregisterButton(buttonName);
  registered_ = false;
}

void TouchButton::onPointerDown(Vec2) {
  if (registered_) runtime().service<InputState>().virtualInput().setButton(buttonName, true);
}

void TouchButton::onPointerUp(Vec2) {
  if (registered_) runtime().service<InputState>().virtualInput().setButton(buttonName, false);
}

}  // namespace sf
