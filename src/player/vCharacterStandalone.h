#pragma once
// A character with health but without the kit's motor: it starts at full health and every
// hit lowers it by the damage value, shows it on the health bar among its children (when
// there is one), asks the gamepad for a 0.25 s vibration and raises the receive-damage
// event. Nothing here marks it dead: the health may go to 0 and below and hits keep counting
// until something else sets the is-dead flag.

#include "platform/kit/CharacterBase.h"

namespace sf {

class HealthBar;

class vCharacterStandalone : public CharacterBase {
  SF_COMPONENT(vCharacterStandalone, CharacterBase)
 public:
  static void describe(TypeBuilder<vCharacterStandalone>& t);

  // Set at start.
  Ref<HealthBar> healthSlider;

  void onStart() override;
  void TakeDamage(const DamageRecord& damage, bool hitReaction = true) override;
};

}  // namespace sf
