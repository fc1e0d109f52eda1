/*
 * Makes the kit's component classes known to the type registry that the caller passes in, with one
 * `add` call per class.
 */
#include "platform/kit/KitTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/kit/AIMotor.h"
#include "platform/kit/AimCanvas.h"
#include "platform/kit/AmmoListData.h"
#include "platform/kit/AmmunitionStore.h"
#include "platform/kit/CharacterAnimatorLayer.h"
#include "platform/kit/CharacterBase.h"
#include "platform/kit/FollowCamera.h"
#include "platform/kit/GameControllerBase.h"
#include "platform/kit/HeadTrack.h"
#include "platform/kit/HealthBar.h"
#include "platform/kit/InputLock.h"
#include "platform/kit/MeleeCombatInput.h"
#include "platform/kit/MeleeHitObject.h"
#include "platform/kit/MeleeManager.h"
#include "platform/kit/ProjectileController.h"
#include "platform/kit/Ragdoll.h"
#include "platform/kit/ThirdPersonInput.h"
#include "platform/kit/ThirdPersonMotor.h"
#include "platform/kit/WeaponManager.h"

namespace sf {

// A derived component needs its own entry beside its base's: `MeleeCombatInput` derives from
// `ThirdPersonInput`, and both are added. Plain data such as `InventoryItem` is no component and
// has no entry.
void registerKitTypes(TypeRegistry& registry) {
  registry.add<CharacterBase>();
  registry.add<ThirdPersonMotor>();
  registry.add<CharacterAnimatorLayer>();
  registry.add<ThirdPersonInput>();
  registry.add<GameControllerBase>();
  registry.add<MeleeManager>();
  registry.add<MeleeCombatInput>();
  registry.add<AmmoListData>();
  registry.add<AmmunitionStore>();
  registry.add<WeaponManager>();
  registry.add<ProjectileController>();
  registry.add<FollowCamera>();
  registry.add<AimCanvas>();
  registry.add<HeadTrack>();
  registry.add<AIMotor>();
  registry.add<MeleeHitObject>();
  registry.add<HealthBar>();
  registry.add<Ragdoll>();
  registry.add<InputLock>();
}

}  // namespace sf
