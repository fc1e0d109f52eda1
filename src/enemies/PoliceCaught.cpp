/*
 * Completes the shared chase with its outcome: the common catch steps, then the lose panel.
 */
#include "enemies/PoliceCaught.h"

namespace sf {

SF_DEFINE_COMPONENT(PoliceCaught)

void PoliceCaught::describe(TypeBuilder<PoliceCaught>& t) {
  t.summary(
      "A police officer who chases the player and shows the lose panel at once when he catches "
      "him.");
  t.field("youlose", &PoliceCaught::youlose);
}

// Repeats on each frame spent within reach, so its steps must bear repeating.
void PoliceCaught::catchPlayer() {
  beginCatch();
  youlose->setActive(true);
  log("Youlose");
}

}  // namespace sf
