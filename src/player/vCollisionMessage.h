#pragma once
// Sits on a body-part collider of a character that has the kit's ragdoll and routes what
// lands on the part to the character.
//
// Impacts: a collision of the part goes to the ragdoll's collision handler; then, unless
// damage was added in the last 0.1 s (`inAddDamage`), the sum of the relative velocity's
// three components (signed, not the speed) beyond 10 either way becomes damage of
// |sum| truncated, minus 10, ignoring defence, through the ragdoll. Components that cancel
// give nothing however fast the contact.
// Damage (receiver role): passed on unchanged through the ragdoll, unless the character is
// dead; it also keeps impacts out for 0.1 s. Each damage schedules its own reset, so an older
// reset can end the block sooner.
// Melee attacks (fighter role): a copy with the value scaled by `damageMultiplier`
// (truncated) goes to the character's fighter, or to its receivers when it has none. The
// incoming record is never changed.

#include "platform/core/TypeBuilder.h"
#include "platform/kit/DamageRoles.h"

namespace sf {

class Ragdoll;

class vCollisionMessage : public Behaviour, public DamageReceiver, public MeleeFighter {
  SF_COMPONENT(vCollisionMessage, Behaviour)
 public:
  static void describe(TypeBuilder<vCollisionMessage>& t);

  // Authored.
  float damageMultiplier = 1.0f;

  // Set by the code.
  Ref<Ragdoll> ragdoll;  // on this object or the nearest parent that has one
  bool inAddDamage = false;

  void onStart() override;
  void onCollisionEnter(const Collision& collision) override;

  // Receiver role.
  void TakeDamage(const DamageRecord& damage, bool hitReaction = true) override;
  // Fighter role.
  void OnReceiveAttack(const DamageRecord& damage, MeleeFighter* attacker) override;
  CharacterBase* Character() override;

  /// Clears `inAddDamage`; invoked by name 0.1 s after each damage.
  void ResetAddDamage();

 private:
  /// The ragdoll's character is there and dead.
  bool characterDead() const;
};

}  // namespace sf
