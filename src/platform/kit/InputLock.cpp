#include "platform/kit/InputLock.h"

#include "platform/kit/ThirdPersonInput.h"

namespace sf {

SF_DEFINE_COMPONENT(InputLock)

void InputLock::describe(TypeBuilder<InputLock>& t) {
  t.summary("locks the player's third-person input while its object is shown (cut-scenes, panels)");
  t.field("input", &InputLock::input);
}

void InputLock::onEnable() {
  ++input->heldLocks;
  input->lockInput = true;
}

void InputLock::onDisable() {
  // At unload the input may go first; there is nothing left to release then.
  if (!input.alive()) return;
  if (--input->heldLocks <= 0) {
    input->heldLocks = 0;
    input->lockInput = false;
  }
}

}  // namespace sf
