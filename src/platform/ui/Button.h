#pragma once
// A user-interface button. A click (pointer input, see PointerInput, or click() from code)
// runs the onClick listeners in order when the button can be clicked: enabled, on an active
// object, interactable and not covered. A broken listener is logged and the others still run.
//
// `blockedBy` names an overlay drawn over the button (a lock image, say): while that object
// is active it takes the touches, so the button cannot be clicked.

#include "platform/core/Event.h"
#include "platform/core/TypeBuilder.h"

namespace sf {

class Button : public Behaviour {
  SF_COMPONENT(Button, Behaviour)
 public:
  static void describe(TypeBuilder<Button>& t);

  Event onClick;
  bool interactable = true;
  Ref<SceneObject> blockedBy;

  /// Enabled, on an active object, interactable and not covered by an active overlay.
  bool clickable() const;
  /// Runs the listeners when clickable; returns whether it did.
  bool click();

 private:
  void clickOp() { click(); }
};

}  // namespace sf
