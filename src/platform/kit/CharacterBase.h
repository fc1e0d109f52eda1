#pragma once
// The character kit's character base: health, stamina, the is-dead flag, the
// receive-damage event and the death. A character is dead once its current health is 0
// or less; the death is noticed by the character's own end-of-frame loop (see
// `checkDeath`), which sets the animator's "isDead" parameter, plays its death state
// and tells the death listeners (the game controller keeps the body).

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/TypeBuilder.h"
#include "platform/kit/DamageRoles.h"
#include "platform/services/ViewSources.h"

namespace sf {

class Animator;

class CharacterBase : public Behaviour, public DamageReceiver, public Vitals {
  SF_COMPONENT(CharacterBase, Behaviour)
 public:
  static void describe(TypeBuilder<CharacterBase>& t);

  float maxHealth = 100.0f;
  /// Set to `maxHealth` at start; the game's own changes to it are not clamped.
  float currentHealth = 100.0f;
  float healthRecovery = 0.0f;       // health regained per second while alive
  float healthRecoveryDelay = 0.0f;  // seconds after a hit before recovery begins
  float currentHealthRecoveryDelay = 0.0f;
  float maxStamina = 200.0f;
  float currentStamina = 200.0f;
  bool isDead = false;
  /// The animator state played at death (on the layer that has it).
  std::string deathState = "Death";
  /// Seconds after its death at which the character's object is hidden (the body falls and
  /// is gone); below 0 the body stays.
  float hideBodyDelay = -1.0f;
  /// Raised with every hit taken (authored listeners) and heard by code through `onDamage`.
  Event onReceiveDamage;
  Event onDead;

  using DeathListener = std::function<void(CharacterBase&)>;
  using DamageListener = std::function<void(CharacterBase&, const DamageRecord&)>;
  /// Code listeners; they live as long as the character (owners outliving it must not rely
  /// on being told).
  void listenDeath(DeathListener listener) { deathListeners_.push_back(std::move(listener)); }
  void listenDamage(DamageListener listener) { damageListeners_.push_back(std::move(listener)); }

  /// Takes a hit: lowers the current health by the record's value, restarts the recovery
  /// countdown and raises the receive-damage event; a hit that uses the health up is the
  /// death at once (see checkDeath). Nothing happens once dead.
  void TakeDamage(const DamageRecord& damage, bool hitReaction = true) override;
  /// Whether the current health is used up.
  bool healthUsedUp() const { return currentHealth <= 0.0f; }
  /// The animator on this character's object (null when it has none).
  Animator* characterAnimator() const;
  /// Whether a layer of the character's animator has the state `state`.
  bool hasAnimatorState(std::string_view state) const;

  void onStart() override;

  float vitalsHealth() const override { return currentHealth; }
  float vitalsMaxHealth() const override { return maxHealth; }
  bool vitalsDead() const override { return isDead || healthUsedUp(); }

 protected:
  /// Notices a health at 0 or less: marks the character dead, plays the death animation and
  /// tells the listeners, once. The kit's update loops call it every frame.
  void checkDeath();
  /// Health recovery after the delay, in scaled time.
  void recoverHealth(double dt);
  /// The kit's start-up, for derived classes that replace the start step.
  void initCharacter();
  /// Hides the body `hideBodyDelay` seconds after the death.
  Sequence HideBody();
  /// Tells the damage listeners and raises the receive-damage event with `damage`.
  void notifyDamage(const DamageRecord& damage);

 private:
  std::vector<DeathListener> deathListeners_;
  std::vector<DamageListener> damageListeners_;
};

}  // namespace sf
