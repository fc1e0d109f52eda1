#include "enemies/EnemiesTypes.h"

#include "enemies/PlayerChaser.h"
#include "enemies/PoliceCaught.h"
#include "enemies/PoliceGuard.h"
#include "enemies/RobbersScript.h"
#include "platform/core/TypeRegistry.h"

namespace sf {

void registerEnemiesTypes(TypeRegistry& registry) {
  registry.add<PlayerChaser>();  // abstract: the base of the two chasers, placed as neither
  registry.add<PoliceCaught>();
  registry.add<RobbersScript>();
  registry.add<PoliceGuard>();
}

}  // namespace sf
