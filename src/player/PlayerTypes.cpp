/*
 * Adds the player's component classes to the given registry, one `add` for each; a new component
 * class in this group needs its own line here to be registered with them.
 */
#include "player/PlayerTypes.h"

#include "platform/core/TypeRegistry.h"
#include "player/OnScreenJoystick.h"
#include "player/vBreakableObject.h"
#include "player/vCharacterStandalone.h"
#include "player/vCollisionMessage.h"
#include "player/vShooterMeleeInput.h"
#include "player/vThirdPersonController.h"

namespace sf {

void registerPlayerTypes(TypeRegistry& registry) {
  registry.add<vThirdPersonController>();
  registry.add<vShooterMeleeInput>();
  registry.add<OnScreenJoystick>();
  registry.add<vCollisionMessage>();
  registry.add<vBreakableObject>();
  registry.add<vCharacterStandalone>();
}

}  // namespace sf
