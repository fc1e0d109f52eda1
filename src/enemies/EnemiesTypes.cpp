/*
 * Enters the component types of the enemies and other characters into the registry it is handed,
 * keeping no state of its own.
 */
#include "enemies/EnemiesTypes.h"

#include "enemies/Mafia.h"
#include "enemies/MafiaScript.h"
#include "enemies/Mainmafia.h"
#include "enemies/PlayerChaser.h"
#include "enemies/PoliceCaught.h"
#include "enemies/PoliceGuard.h"
#include "enemies/RobbersScript.h"
#include "enemies/v_AIController.h"
#include "enemies/v_AIMotor.h"
#include "platform/core/TypeRegistry.h"

namespace sf {

void registerEnemiesTypes(TypeRegistry& registry) {
  // PlayerChaser has a pure virtual method, so `add` has to accept a class that cannot be
  // constructed.
  registry.add<PlayerChaser>();  // abstract: the base of the two chasers, placed as neither
  registry.add<PoliceCaught>();
  registry.add<RobbersScript>();
  registry.add<PoliceGuard>();
  registry.add<Mafia>();
  registry.add<MafiaScript>();
  registry.add<Mainmafia>();
  registry.add<v_AIMotor>();
  registry.add<v_AIController>();
}

}  // namespace sf
