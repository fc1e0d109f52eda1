#include "platform/kit/MeleeManager.h"

namespace sf {

SF_DEFINE_COMPONENT(MeleeManager)

void MeleeManager::describe(TypeBuilder<MeleeManager>& t) {
  t.summary("The kit's melee manager: the attack, defense and move-set ids of a fighter.");
  t.field("attackID", &MeleeManager::attackID);
  t.field("defenseID", &MeleeManager::defenseID);
  t.field("moveSetID", &MeleeManager::moveSetID);
}

}  // namespace sf
