/*
 * Lets listeners switch the component's own object on and off through three named operations;
 * Toggle inverts whatever activeSelf() reports at the moment of the call.
 */
#include "platform/ui/ShowHide.h"

namespace sf {

SF_DEFINE_COMPONENT(ShowHide)

void ShowHide::describe(TypeBuilder<ShowHide>& t) {
  t.summary("shows or hides its own object: operations Show, Hide and Toggle for button listeners");
  t.op("Show", &ShowHide::Show);
  t.op("Hide", &ShowHide::Hide);
  t.op("Toggle", &ShowHide::Toggle);
}

void ShowHide::Show() { sceneObject().setActive(true); }
void ShowHide::Hide() { sceneObject().setActive(false); }
void ShowHide::Toggle() { sceneObject().setActive(!sceneObject().activeSelf()); }

}  // namespace sf
