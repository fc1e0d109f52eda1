/*
 * Puts the game's rules around the kit's damage handling. A hit must get past two filters, may
 * then have the enemy's health zeroed by name, and is finally applied by the kit, which calls back
 * into `beforeReaction` when a reaction is due.
 */
#include "enemies/v_AIMotor.h"

#include "flow/level_catalogue.h"
#include "missions/LookAt.h"
#include "platform/core/RequireComponent.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace sf {

namespace lc = level_catalogue;

SF_DEFINE_COMPONENT(v_AIMotor)

void v_AIMotor::describe(TypeBuilder<v_AIMotor>& t) {
  t.summary("The kit's AI motor with the game's damage rules: named enemies, the alarm.");
  t.field("loseDilogue", &v_AIMotor::loseDilogue);
  t.field("youlosepanel", &v_AIMotor::youlosepanel);
  t.field("youwonpanel", &v_AIMotor::youwonpanel);
  t.state("enemy", &v_AIMotor::enemy);
}

void v_AIMotor::onStart() {
  loseDilogue = scene().find("loseDiloge");
  youwonpanel = scene().find("Youwon");
}

void v_AIMotor::TakeDamage(const DamageRecord& damage, bool hitReaction) {
  if (ignoresHit()) return;
  if (dodges(damage)) return;
  // Runs after the filters, so an ignored or dodged hit kills nobody, and before the hit is
  // applied: a hit worth 10 then ends at -10.
  namedEnemyRule();
  applyHit(damage, hitReaction);
}

void v_AIMotor::beforeReaction(const DamageRecord& /*damage*/) {
  const std::string& sceneName = runtime().sceneName();
  if (sceneName == lc::level2 || sceneName == lc::level5) soundTheAlarm();
  log("EnemyAttakc");
}

void v_AIMotor::namedEnemyRule() {
  const std::string& name = sceneObject().name();
  if (name == "vEnemyAI2") currentHealth = 0.0f;
  if (name == "vEnemyAI4") {
    currentHealth = 0.0f;
    log("RemoveEemy");
  }
  // Names are compared whole, so each numbered copy needs its own test.
  if (name == "vEnemyAI4 (1)") {
    currentHealth = 0.0f;
    log("RemoveEemy");
  }
  if (name == "vEnemyAI4 (2)") currentHealth = 0.0f;
  if (name == "vEnemyAI3") {
    currentHealth = 0.0f;
    log("Youwon");
  }
}

void v_AIMotor::soundTheAlarm() {
  // `found_` holds plain pointers for this pass; `enemy` keeps the same objects as references.
  scene().findAllWithTag("Enemy", found_);
  enemy.assign(found_.begin(), found_.end());
  // In order: an "Enemy" without a LookAt ends the step there.
  for (SceneObject* e : found_) requireComponent<LookAt>(*e).enemyfire = false;
}

}  // namespace sf
