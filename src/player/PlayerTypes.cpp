#include "player/PlayerTypes.h"

#include "platform/core/TypeRegistry.h"
#include "player/OnScreenJoystick.h"
#include "player/vShooterMeleeInput.h"
#include "player/vThirdPersonController.h"

namespace sf {

void registerPlayerTypes(TypeRegistry& registry) {
  registry.add<vThirdPersonController>();
  registry.add<vShooterMeleeInput>();
  registry.add<OnScreenJoystick>();
}

}  // namespace sf
