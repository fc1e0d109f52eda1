/*
 * Decides whether a button can be clicked and, if so, runs its listeners, passing the object's
 * path along.
 */
#include "platform/ui/Button.h"

#include "platform/core/Runtime.h"

namespace sf {

SF_DEFINE_COMPONENT(Button)

void Button::describe(TypeBuilder<Button>& t) {
  t.summary("a button: a click runs its onClick listeners");
  t.field("onClick", &Button::onClick);
  t.field("interactable", &Button::interactable);
  t.field("blockedBy", &Button::blockedBy);
  t.op("click", &Button::clickOp);
}

bool Button::clickable() const {
  // A null overlay blocks nothing; one that exists blocks only while it is active in the
  // hierarchy.
  const SceneObject* overlay = blockedBy.get();
  return interactable && isActiveAndEnabled() && !(overlay && overlay->activeInHierarchy());
}

bool Button::click() {
  if (!clickable()) return false;
  onClick.invoke(runtime(), sceneObject().path());
  return true;
}

}  // namespace sf
