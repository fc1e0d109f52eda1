/*
 * Runs the catch in two stages: the inherited catch step first, then a timed sequence that ends
 * with the lose panel.
 */
#include "enemies/RobbersScript.h"

namespace sf {

SF_DEFINE_COMPONENT(RobbersScript)

void RobbersScript::describe(TypeBuilder<RobbersScript>& t) {
  t.summary(
      "The robbers who chase the player with the bag; a catch shows the lose panel 2 s later.");
  t.field("YoulosePanel", &RobbersScript::YoulosePanel);
  t.sequence("youlose", &RobbersScript::youlose);
}

void RobbersScript::catchPlayer() {
  beginCatch();
  log("Youlose");
  // Overlapping runs only set the same panel active again.
  startSequence(&RobbersScript::youlose);
}

Sequence RobbersScript::youlose() {
  co_await waitSeconds(2);
  YoulosePanel->setActive(true);
}

}  // namespace sf
