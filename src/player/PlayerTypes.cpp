#include "player/PlayerTypes.h"

#include "platform/core/TypeRegistry.h"
#include "player/vThirdPersonController.h"

namespace sf {

void registerPlayerTypes(TypeRegistry& registry) { registry.add<vThirdPersonController>(); }

}  // namespace sf
