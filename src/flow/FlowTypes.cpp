/*
 * Registers the flow components with the type registry in one call, naming each class as a
 * template argument, which is why all their headers are included here.
 */
#include "flow/FlowTypes.h"

#include "flow/Gamemanager.h"
#include "flow/InstersitalAds.h"
#include "flow/LevelManager.h"
#include "flow/Loadinglevel.h"
#include "flow/Mainmenumanager.h"
#include "flow/StartupInterstitial.h"
#include "flow/Youloe.h"
#include "flow/loading_animation.h"
#include "flow/vGameController.h"
#include "platform/core/TypeRegistry.h"

namespace sf {

void registerFlowTypes(TypeRegistry& registry) {
  // A new flow component needs its own line here and its header above.
  registry.add<Mainmenumanager>();
  registry.add<LevelManager>();
  registry.add<vGameController>();
  registry.add<Loadinglevel>();
  registry.add<loading_animation>();
  registry.add<Gamemanager>();
  registry.add<Youloe>();
  registry.add<InstersitalAds>();
  registry.add<StartupInterstitial>();
}

}  // namespace sf
