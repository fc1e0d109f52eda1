/*
 * Fills the caller's registry by handing it to the registration function of each module in a fixed
 * order: core first, then the other platform modules, then the game's own.
 */
#include "app/AllTypes.h"

#include "enemies/EnemiesTypes.h"
#include "flow/FlowTypes.h"
#include "missions/MissionsTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/TypeRegistry.h"
#include "platform/kit/KitTypes.h"
#include "platform/nav/NavModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/services/ServicesTypes.h"
#include "platform/ui/UiTypes.h"
#include "player/PlayerTypes.h"
#include "weapons/WeaponsTypes.h"

namespace sf {

void registerAllTypes(TypeRegistry& registry) {
  // A new module needs its call in this list. The `check` and `types` commands both fill the
  // global registry through it before they look up a type.
  registerCoreTypes(registry);
  registerPhysicsTypes(registry);
  registerNavTypes(registry);
  registerAnimTypes(registry);
  registerAudioTypes(registry);
  registerUiTypes(registry);
  registerServicesTypes(registry);
  registerKitTypes(registry);
  registerFlowTypes(registry);
  registerPlayerTypes(registry);
  registerEnemiesTypes(registry);
  registerWeaponsTypes(registry);
  registerMissionsTypes(registry);
}

}  // namespace sf
