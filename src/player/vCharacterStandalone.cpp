/*
 * Keeps a health total that `onStart` fills and `TakeDamage` lowers until `isDead` is set. The
 * health bar and the input service are both optional: a hit counts without them.
 */
#include "player/vCharacterStandalone.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputState.h"
#include "platform/kit/HealthBar.h"

namespace sf {

SF_DEFINE_COMPONENT(vCharacterStandalone)

void vCharacterStandalone::describe(TypeBuilder<vCharacterStandalone>& t) {
  t.summary("A character with health and no motor: every hit lowers its health.");
  t.state("healthSlider", &vCharacterStandalone::healthSlider);
}

void vCharacterStandalone::onStart() {
  isDead = false;
  currentHealthRecoveryDelay = healthRecoveryDelay;
  currentStamina = maxStamina;
  currentHealth = maxHealth;
  healthSlider = sceneObject().getComponentInChildren<HealthBar>(true);
}

void vCharacterStandalone::TakeDamage(const DamageRecord& damage, bool /*hitReaction*/) {
  if (isDead) return;
  // Each hit restarts the wait before health recovery.
  currentHealthRecoveryDelay = healthRecoveryDelay;
  currentHealth -= static_cast<float>(damage.damageValue);
  if (HealthBar* bar = healthSlider.get()) bar->Damage(static_cast<float>(damage.damageValue));
  if (InputState* input = runtime().findService<InputState>()) input->vibrate(0.25);
  // Comes last, so listeners find the health already lowered.
  notifyDamage(damage);
}

}  // namespace sf
