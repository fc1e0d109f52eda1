/*
 * Hands the four weapon component classes to the given registry, one add call for each class.
 */
#include "weapons/WeaponsTypes.h"

#include "platform/core/TypeRegistry.h"
#include "weapons/BulletTarget.h"
#include "weapons/bulletMoveJs.h"
#include "weapons/vAmmoListData.h"
#include "weapons/vShooterWeapon.h"

namespace sf {

void registerWeaponsTypes(TypeRegistry& registry) {
  registry.add<vShooterWeapon>();
  registry.add<vAmmoListData>();
  registry.add<bulletMoveJs>();
  registry.add<BulletTarget>();
}

}  // namespace sf
