#pragma once
// The character kit's melee manager, on a fighter's object: the attack, defense and
// move-set ids that the melee input feeds to the animator.

#include "platform/core/TypeBuilder.h"

namespace sf {

class MeleeManager : public Behaviour {
  SF_COMPONENT(MeleeManager, Behaviour)
 public:
  static void describe(TypeBuilder<MeleeManager>& t);

  int attackID = 0;
  int defenseID = 0;
  int moveSetID = 0;

  int GetAttackID() const { return attackID; }
  int GetDefenseID() const { return defenseID; }
  int GetMoveSetID() const { return moveSetID; }
};

}  // namespace sf
