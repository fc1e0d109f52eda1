/*
 * Hands the mission components to the given registry, one add call per type, so a new component in
 * this group needs its own line and include here.
 */
#include "missions/MissionsTypes.h"

#include "missions/Explosion.h"
#include "missions/LookAt.h"
#include "missions/Presidentscript.h"
#include "missions/Rescue.h"
#include "missions/Talking.h"
#include "missions/WheenRotate.h"
#include "missions/textwritten.h"
#include "platform/core/TypeRegistry.h"

namespace sf {

void registerMissionsTypes(TypeRegistry& registry) {
  registry.add<Talking>();
  registry.add<textwritten>();
  registry.add<Rescue>();
  registry.add<Presidentscript>();
  registry.add<Explosion>();
  registry.add<LookAt>();
  registry.add<WheenRotate>();
}

}  // namespace sf
