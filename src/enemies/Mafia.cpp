/*
 * Each frame measures the distance to the player and, while the thug lives and the player is near,
 * turns him and renews his agent's goal. Kicks arrive separately as trigger contacts and pass
 * through Die, which clears `death`; that flag is what stops the update from chasing again.
 */
#include "enemies/Mafia.h"

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/services/MinimapItem.h"

namespace sf {

SF_DEFINE_COMPONENT(Mafia)

void Mafia::describe(TypeBuilder<Mafia>& t) {
  t.summary("A thug that wakes within 4 units of the player, runs at him and dies from one kick.");
  t.field("player", &Mafia::player);
  t.field("icon", &Mafia::icon);
  t.field("maxhealth", &Mafia::maxhealth);
  t.state("currentHealth", &Mafia::currentHealth);
  t.state("death", &Mafia::death);
  t.state("distance", &Mafia::distance);
  t.state("anim", &Mafia::anim);
  t.state("nav", &Mafia::nav);
}

void Mafia::onStart() {
  currentHealth = maxhealth;
  anim = getComponent<Animator>();
  nav = getComponent<NavAgent>();
}

void Mafia::onUpdate() {
  distance = math::distance(sceneObject().position(), player->position());
  // `death` is true while he is alive. Exactly 4.0 still wakes him.
  if (distance <= 4.0f && death) {
    log("Updtare");
    nav->setEnabled(true);
    sceneObject().lookAt(player->position());
    anim->setBool("fight", true);
    nav->setDestination(player->position());
  }
}

void Mafia::onTriggerEnter(Collider& other) {
  if (!other.sceneObject().compareTag("Kicking")) return;
  anim->play("Rib Hit");
  // With a `maxhealth` of 100 the first kick leaves 0 and kills; with 150 it would leave 50, and
  // the second kick would kill.
  currentHealth -= 100;
  Die(currentHealth);
}

void Mafia::Die(int amount) {
  currentHealth = amount;
  if (currentHealth > 0) return;
  // Must be cleared, or the next update with the player near would switch the agent back on.
  death = false;
  anim->play("Running@Zombie Death");
  nav->setEnabled(false);
  MinimapItem::removeIconOf(sceneObject(), icon);
  scene().destroy(sceneObject(), 3.0);
}

}  // namespace sf
