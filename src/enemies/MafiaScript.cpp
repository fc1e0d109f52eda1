/*
 * Runs a fighter from two sides: the frame update decides between idling, chasing and fighting,
 * and trigger contacts take health until Die ends it. The flags `chace`, `idle` and `died` carry
 * the state between them. In one named scene an extra rule runs first, on the distance of the
 * frame before; the general rule then measures afresh and may overrule the agent state just set.
 */
#include "enemies/MafiaScript.h"

#include "flow/level_catalogue.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/RequireComponent.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/services/MinimapItem.h"

namespace sf {

SF_DEFINE_COMPONENT(MafiaScript)

void MafiaScript::describe(TypeBuilder<MafiaScript>& t) {
  t.summary(
      "A thug that chases and fights the player through its hit volumes and dies after five "
      "kicks.");
  t.field("player", &MafiaScript::player);
  t.field("punchcolider", &MafiaScript::punchcolider);
  t.field("footcolider", &MafiaScript::footcolider);
  t.field("destroyicon", &MafiaScript::destroyicon);
  t.field("enemycolid", &MafiaScript::enemycolid);
  t.field("icon", &MafiaScript::icon);
  t.field("maxhealth", &MafiaScript::maxhealth);
  t.state("currentHealth", &MafiaScript::currentHealth);
  t.state("chace", &MafiaScript::chace);
  t.state("idle", &MafiaScript::idle);
  t.state("died", &MafiaScript::died);
  t.state("distance", &MafiaScript::distance);
  t.state("aud", &MafiaScript::aud);
  t.state("anim", &MafiaScript::anim);
  t.state("nav", &MafiaScript::nav);
  // The operations are found by these strings, so renaming one breaks the animation events that
  // call it.
  t.op("punchcollideOn", &MafiaScript::punchcollideOn);
  t.op("punchcollideOff", &MafiaScript::punchcollideOff);
  t.op("FootcollideOn", &MafiaScript::FootcollideOn);
  t.op("FootcollideOff", &MafiaScript::FootcollideOff);
}

void MafiaScript::onStart() {
  aud = getComponent<AudioSource>();
  anim = getComponent<Animator>();
  nav = getComponent<NavAgent>();
  currentHealth = maxhealth;
}

void MafiaScript::onUpdate() {
  if (runtime().sceneName() == level_catalogue::ArrivalFightingMain) {
    // Starts at 0, so the first frame in this scene falls to the idle branch wherever the player
    // stands. If he is then measured at 2.0, the next frame starts the run.
    const float d = distance;  // as measured in the previous frame
    // `died` is true until the first close contact or death, so this branch serves only the
    // approach before the fight.
    if (d < 3.0f && d > 0.3f && died) {
      anim->setTrigger("Run");
      nav->setEnabled(true);
    } else if (idle) {
      anim->play("New State");
      nav->setEnabled(false);
    } else if (d > 0.3f) {
      anim->setTrigger("Run");
    }
  }
  distance = math::distance(sceneObject().position(), player->position());
  // The health test matters after death: without it a player standing close would clear `chace`,
  // and the agent would be switched on again as soon as he stepped away.
  if (distance <= 0.3f && currentHealth > 0) {
    // None of the three is set back except `chace`, at death; from here on the fighter chases
    // whenever he is not in reach.
    chace = false;
    idle = false;
    died = false;
    sceneObject().lookAt(player->position());
    anim->setTrigger("Fight");
    nav->setEnabled(false);
  } else if (!chace) {
    nav->setEnabled(true);
  }
  // Given in every state, including frames that have just switched the agent off.
  nav->setDestination(player->position());
}

void MafiaScript::onTriggerEnter(Collider& other) {
  if (!other.sceneObject().compareTag("Kicking")) return;
  aud->play();
  anim->play("Rib Hit");
  log("Lifelose");
  // From 100 the kicks leave 80, 60, 40, 20 and 0, so the fifth kills; 110 would take six.
  currentHealth -= 20;
  Die(currentHealth);
}

void MafiaScript::Die(int amount) {
  currentHealth = amount;
  if (currentHealth > 0) return;
  MinimapItem::removeIconOf(sceneObject(), icon);
  // Together with `chace` below this shuts both branches of the update that switch the agent on,
  // so the disabling further down lasts.
  died = false;
  chace = true;
  requireComponent<CapsuleCollider>(sceneObject()).setEnabled(false);
  anim->play("Running@Zombie Death");
  nav->setEnabled(false);
  destroyicon->setActive(false);
  enemycolid->setActive(false);
}

// Each volume is switched on and off by a separate event, so an animation needs both for its blow
// to end.
void MafiaScript::punchcollideOn() { punchcolider->setActive(true); }
void MafiaScript::punchcollideOff() { punchcolider->setActive(false); }
void MafiaScript::FootcollideOn() { footcolider->setActive(true); }
void MafiaScript::FootcollideOff() { footcolider->setActive(false); }

}  // namespace sf
