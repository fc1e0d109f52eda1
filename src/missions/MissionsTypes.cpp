#include "missions/MissionsTypes.h"

#include "missions/LookAt.h"
#include "missions/WheenRotate.h"
#include "platform/core/TypeRegistry.h"

namespace sf {

void registerMissionsTypes(TypeRegistry& registry) {
  registry.add<LookAt>();
  registry.add<WheenRotate>();
}

}  // namespace sf
