/*
 * Adds a scripted boss fight to the motor's enemy. Trigger contacts only lower the health; the
 * per-frame update reads it and decides what follows, so a kick's consequences show in the update.
 * In the boss scene the update hands over once to a timed dialogue, which later restores the
 * collider that the update turned off.
 */
#include "enemies/v_AIController.h"

#include "flow/level_catalogue.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/RequireComponent.h"
#include "platform/core/Runtime.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"

namespace sf {

namespace lc = level_catalogue;

SF_DEFINE_COMPONENT(v_AIController)

void v_AIController::describe(TypeBuilder<v_AIController>& t) {
  t.summary("An enemy: the kit's AI with the game's kicks, the boss fight and the marker.");
  t.field("youlose", &v_AIController::youlose);
  t.field("kick", &v_AIController::kick);
  t.field("punch", &v_AIController::punch);
  t.field("usertalk", &v_AIController::usertalk);
  t.field("mafiatalk", &v_AIController::mafiatalk);
  t.field("Destroyicon", &v_AIController::Destroyicon);
  t.state("aud", &v_AIController::aud);
  t.state("anim", &v_AIController::anim);
  t.state("talking", &v_AIController::talking);
  t.sequence("mafiatalks", &v_AIController::mafiatalks);
  t.sequence("Youwon", &v_AIController::Youwon);
}

// Replaces the motor's start step without calling it, so `youwonpanel` is not looked up by name
// here.
void v_AIController::onStart() {
  aud = getComponent<AudioSource>();
  anim = getComponent<Animator>();
  initAI();
  startAIRoutines();
}

void v_AIController::onTriggerEnter(Collider& other) {
  if (!other.sceneObject().compareTag("Kicking")) return;
  aud->play();
  log("Lifelose");
  // From 60 health, one kick leaves 40, which the update then finds at or below 50.
  currentHealth -= 20.0f;
}

void v_AIController::onUpdate() {
  const bool bossLevel = runtime().sceneName() == lc::ShootingMode2;
  if (bossLevel && currentHealth <= 0.0f) youwonpanel->setActive(true);
  if (bossLevel) {
    // `talking` starts true and is cleared below, so health that stays low cannot restart the
    // dialogue.
    if (currentHealth <= 50.0f && talking) {
      talk();
      talking = false;
      // A body under gravity would fall through the floor once its collider is off; a kinematic
      // one stays put.
      requireComponent<PhysicsBody>(sceneObject()).setKinematic(true);
      requireComponent<CapsuleCollider>(sceneObject()).setEnabled(false);
      anim->setBool("isDead", true);
    }
    if (currentHealth <= 15.0f) Destroyicon->setActive(false);
  }
  if (currentHealth <= 0.0f) Destroyicon->setActive(false);
}

void v_AIController::talk() {
  punch->setActive(false);
  usertalk->setActive(true);
  startSequence(&v_AIController::mafiatalks);
}

Sequence v_AIController::mafiatalks() {
  co_await waitSeconds(6);
  usertalk->setActive(false);
  mafiatalk->setActive(true);
  // The waits add up: the collider returns 16 s after `talk`.
  co_await waitSeconds(10);
  kick->setActive(true);
  requireComponent<CapsuleCollider>(sceneObject()).setEnabled(true);
  mafiatalk->setActive(false);
}

Sequence v_AIController::Youwon() {
  co_await waitSeconds(2);
  youwonpanel->setActive(true);
}

}  // namespace sf
