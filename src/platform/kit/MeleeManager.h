#pragma once
// The character kit's melee manager: the hit volumes of a character's body, its attack
// windows, and the attack, defense and move-set ids that the melee input feeds to the
// animator. An attack (`beginAttack`) counts up the attacks begun and, `hitStart` seconds later
// (scaled time, counted by the per-frame step), switches on the hit objects of the attack's
// body part (all of them when no part is named) for `hitDuration` seconds. A new attack, or
// `breakAttack`, ends the running window at once. The fighter of the manager's object (the
// character) is the attacker that its hits name. Attacks allocate nothing.

#include <string>
#include <vector>

#include "platform/core/TypeBuilder.h"

namespace sf {

class MeleeFighter;
class MeleeHitObject;

class MeleeManager : public Behaviour {
  SF_COMPONENT(MeleeManager, Behaviour)
 public:
  static void describe(TypeBuilder<MeleeManager>& t);

  // Authored.
  /// The character's hit objects (on its fists, feet, weapon).
  std::vector<Ref<MeleeHitObject>> hitObjects;
  /// Seconds from the start of an attack to its hits, and how long they stay on.
  float hitStart = 0.3f;
  float hitDuration = 0.3f;

  /// The move set's ids, fed to the animator's "AttackID", "DefenseID" and "MoveSet_ID".
  int attackID = 0;
  int defenseID = 0;
  int moveSetID = 0;

  // State.
  /// Counts the attacks begun: the number of the running or last attack.
  int attackCount = 0;
  bool attacking = false;

  int GetAttackID() const { return attackID; }
  int GetDefenseID() const { return defenseID; }
  int GetMoveSetID() const { return moveSetID; }

  void onStart() override;
  void onUpdate() override;

  /// Begins an attack with the hit objects of `bodyPart` (all when empty); returns its number.
  int beginAttack(std::string_view bodyPart = {});
  /// Ends the running attack window, if any, and switches every hit object off.
  void breakAttack();
  /// Switches the hit objects of `bodyPart` (all when empty) on or off at once.
  void setActiveDamage(std::string_view bodyPart, bool active);
  /// By name (animation events, buttons): an attack with every hit object, and its end.
  void BeginAttack() { beginAttack(); }
  void BreakAttack() { breakAttack(); }
  /// The fighter of this object (the attacker that hits name), or null.
  MeleeFighter* fighter() const;

 private:
  std::string part_;
  double elapsed_ = 0.0;  // seconds since the running attack began
  bool hitsOn_ = false;
};

}  // namespace sf
