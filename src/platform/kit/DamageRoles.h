#pragma once
// The two roles through which a hit reaches a component, and the kit's damage dispatch.
//
// A receiver takes damage (`TakeDamage`); a fighter is told of a melee attack
// (`OnReceiveAttack`) and answers for its character. Melee hit objects prefer the fighter
// role of what they hit and fall back to its receivers; projectiles, explosives and damaging
// objects always go to the receivers. Components take a role by also deriving from the role
// class; the dispatch finds them on the hit object itself (not its parents or children).
// The dispatch reaches at most 16 receivers on one object.

#include "platform/kit/DamageRecord.h"

namespace sf {

class CharacterBase;
class SceneObject;

/// Something that takes damage: characters, body parts, breakable props.
class DamageReceiver {
 public:
  /// Takes one hit. `hitReaction` chooses the reaction animation (true) or the recoil (false).
  virtual void TakeDamage(const DamageRecord& damage, bool hitReaction = true) = 0;

 protected:
  ~DamageReceiver() = default;
};

/// Something that fights in melee: told of attacks aimed at it, and of its own attack window.
class MeleeFighter {
 public:
  /// A melee attack from `attacker` (null when the attacker is not a fighter) reached it.
  virtual void OnReceiveAttack(const DamageRecord& damage, MeleeFighter* attacker) = 0;
  /// The character this fighter fights for (null when none).
  virtual CharacterBase* Character() = 0;
  virtual void OnEnableAttack() {}
  virtual void OnDisableAttack() {}
  virtual void ResetAttackTriggers() {}
  virtual void BreakAttack(int /*attackId*/) {}
  virtual void OnRecoil(int /*recoilId*/) {}

 protected:
  ~MeleeFighter() = default;
};

namespace damage {

/// Calls `TakeDamage` on every receiver component (enabled or not, as a hit does not ask) of
/// `target`, in component order. Returns how many received it. A missing reference thrown by a
/// receiver ends the caller's step, as any other.
int apply(SceneObject& target, const DamageRecord& damage, bool hitReaction = true);

/// The first fighter component of `target`, or null.
MeleeFighter* fighterOf(const SceneObject& target);

/// A melee hit: the fighter of `target` receives the attack when it has one; otherwise the
/// record goes to its receivers. Returns whether anything took it.
bool sendAttack(SceneObject& target, const DamageRecord& damage, MeleeFighter* attacker);

}  // namespace damage

}  // namespace sf
