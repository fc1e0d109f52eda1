#pragma once
// The character kit's floating health bar: a `Slider` on a child of a character (on this
// object) that shows the character's health. At start it takes the range 0 to the
// character's maximum health and its current health; each hit (`Damage`) lowers it by the
// damage's value, and it follows the character's health every frame, so healing and the
// game's own changes show too. The character is the nearest character base on this object's
// parents.

#include "platform/core/TypeBuilder.h"

namespace sf {

class CharacterBase;
class Slider;

class HealthBar : public Behaviour {
  SF_COMPONENT(HealthBar, Behaviour)
 public:
  static void describe(TypeBuilder<HealthBar>& t);

  // Set at start.
  Ref<Slider> slider;
  Ref<CharacterBase> character;

  void onStart() override;
  void onUpdate() override;
  /// Shows a hit of `value` on the bar.
  void Damage(float value);
};

}  // namespace sf
