#include "platform/kit/KitTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/kit/CharacterAnimatorLayer.h"
#include "platform/kit/CharacterBase.h"
#include "platform/kit/GameControllerBase.h"
#include "platform/kit/InputLock.h"
#include "platform/kit/ThirdPersonInput.h"
#include "platform/kit/ThirdPersonMotor.h"

namespace sf {

void registerKitTypes(TypeRegistry& registry) {
  registry.add<CharacterBase>();
  registry.add<ThirdPersonMotor>();
  registry.add<CharacterAnimatorLayer>();
  registry.add<ThirdPersonInput>();
  registry.add<GameControllerBase>();
  registry.add<InputLock>();
}

}  // namespace sf
