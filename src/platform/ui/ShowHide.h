#pragma once
// Shows or hides its own object by name, so that a button's listeners can swap panels and
// buttons (the sound on and off buttons, a confirmation panel) without game code.

#include "platform/core/TypeBuilder.h"

namespace sf {

class ShowHide : public Behaviour {
  SF_COMPONENT(ShowHide, Behaviour)
 public:
  static void describe(TypeBuilder<ShowHide>& t);

  void Show();
  void Hide();
  /// Hides the object when it is shown and shows it when it is hidden.
  void Toggle();
};

}  // namespace sf
