#include "missions/MissionsTypes.h"

#include "missions/Talking.h"
#include "platform/core/TypeRegistry.h"

namespace sf {

void registerMissionsTypes(TypeRegistry& registry) {
  registry.add<Talking>();
}

}  // namespace sf
