/*
 * Keeps a character's health from start-up through hits and recovery to its death. A hit lowers
 * the health, tells the listeners and tests for death at once; a derived class's loop can run the
 * same test every frame, and `isDead` ensures that the death is handled once. Hits and recovery
 * share one countdown, which each hit restarts.
 */
#include "platform/kit/CharacterBase.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorPlayback.h"
#include "platform/core/Runtime.h"

namespace sf {

SF_DEFINE_COMPONENT(CharacterBase)

void CharacterBase::describe(TypeBuilder<CharacterBase>& t) {
  t.summary("A character with health and stamina; dead once its health is 0 or less.");
  t.field("maxHealth", &CharacterBase::maxHealth);
  t.state("currentHealth", &CharacterBase::currentHealth);
  t.field("healthRecovery", &CharacterBase::healthRecovery);
  t.field("healthRecoveryDelay", &CharacterBase::healthRecoveryDelay);
  t.state("currentHealthRecoveryDelay", &CharacterBase::currentHealthRecoveryDelay);
  t.field("maxStamina", &CharacterBase::maxStamina);
  t.state("currentStamina", &CharacterBase::currentStamina);
  t.state("isDead", &CharacterBase::isDead);
  t.field("deathState", &CharacterBase::deathState);
  t.field("hideBodyDelay", &CharacterBase::hideBodyDelay);
  t.field("onReceiveDamage", &CharacterBase::onReceiveDamage);
  t.field("onDead", &CharacterBase::onDead);
  t.sequence("HideBody", &CharacterBase::HideBody);
}

void CharacterBase::initCharacter() {
  isDead = false;
  currentHealth = maxHealth;
  currentStamina = maxStamina;
  // The countdown starts full, so health lowered by a direct write, without a hit, also waits out
  // the delay before it recovers.
  currentHealthRecoveryDelay = healthRecoveryDelay;
}

void CharacterBase::onStart() { initCharacter(); }

Animator* CharacterBase::characterAnimator() const { return getComponent<Animator>(); }

bool CharacterBase::hasAnimatorState(std::string_view state) const {
  Animator* anim = characterAnimator();
  AnimatorPlayback* playback = anim ? anim->playback() : nullptr;
  if (!playback) return false;
  for (const AnimatorLayer& layer : playback->controller().layers)
    if (layer.findState(state)) return true;
  return false;
}

void CharacterBase::TakeDamage(const DamageRecord& damage, bool /*hitReaction*/) {
  if (isDead) return;
  currentHealthRecoveryDelay = healthRecoveryDelay;
  // There is no floor at 0: a hit of 25 on a health of 10 leaves -15, which is why the death test
  // asks for 0 or less.
  currentHealth -= static_cast<float>(damage.damageValue);
  // Listeners run before the death test and see the lowered health with `isDead` still false; one
  // that lifts the health above 0 averts the death.
  notifyDamage(damage);
  // A character without the kit's update loop (a shot bystander) dies at once.
  checkDeath();
}

void CharacterBase::notifyDamage(const DamageRecord& damage) {
  // The size is read anew on each turn, so a listener added by another during the loop is called
  // for this hit too.
  for (size_t i = 0; i < damageListeners_.size(); ++i) damageListeners_[i](*this, damage);
  // Only with listeners: naming the owner for error lines costs an allocation per hit.
  if (!onReceiveDamage.listeners.empty()) onReceiveDamage.invoke(runtime(), sceneObject().path());
}

void CharacterBase::checkDeath() {
  if (isDead || !healthUsedUp()) return;
  // Set before anyone is told, so a listener that deals damage again returns early instead of
  // starting a second death.
  isDead = true;
  if (Animator* anim = characterAnimator()) {
    anim->setBool("isDead", true);
    anim->play(deathState);
  }
  for (size_t i = 0; i < deathListeners_.size(); ++i) deathListeners_[i](*this);
  onDead.invoke(runtime(), sceneObject().path());
  // A delay of 0 still hides the body, through the sequence; only a negative one leaves it.
  if (hideBodyDelay >= 0.0f) startSequence(&CharacterBase::HideBody);
}

Sequence CharacterBase::HideBody() {
  co_await waitSeconds(hideBodyDelay);
  sceneObject().setActive(false);
}

void CharacterBase::recoverHealth(double dt) {
  if (isDead || healthRecovery <= 0.0f || currentHealth >= maxHealth) return;
  // The frame that ends the countdown restores nothing: with a 1 s delay and 0.25 s frames, four
  // frames count down and the fifth is the first to heal.
  if (currentHealthRecoveryDelay > 0.0f) {
    currentHealthRecoveryDelay -= static_cast<float>(dt);
    return;
  }
  currentHealth = std::min(maxHealth, currentHealth + healthRecovery * static_cast<float>(dt));
}

}  // namespace sf
