/*
 * Holds the chase shared by the catching characters: the update measures, then either hands over
 * to the derived class's catchPlayer or renews the pursuit. A derived catch calls beginCatch for
 * the common steps and adds its own outcome.
 */
#include "enemies/PlayerChaser.h"

#include "platform/anim/Animator.h"
#include "platform/nav/NavAgent.h"

namespace sf {

SF_DEFINE_COMPONENT(PlayerChaser)

void PlayerChaser::describe(TypeBuilder<PlayerChaser>& t) {
  t.field("player", &PlayerChaser::player);
  t.field("UI", &PlayerChaser::UI);
  t.field("cam1", &PlayerChaser::cam1);
  t.field("cam2", &PlayerChaser::cam2);
  t.field("speed", &PlayerChaser::speed);
  t.state("distance", &PlayerChaser::distance);
  t.state("nav", &PlayerChaser::nav);
  t.state("anim", &PlayerChaser::anim);
}

void PlayerChaser::onStart() {
  nav = getComponent<NavAgent>();
  anim = getComponent<Animator>();
}

void PlayerChaser::onUpdate() {
  distance = math::distance(sceneObject().position(), player->position());
  if (distance <= 0.1f) {
    catchPlayer();
    // Leaving here keeps the pursuit from giving a new destination to the agent that beginCatch
    // has just switched off.
    return;
  }
  sceneObject().lookAt(player->position());
  nav->setDestination(player->position());
}

void PlayerChaser::beginCatch() {
  nav->setEnabled(false);
  anim->play("Closing");
  cam1->setActive(false);
  // The old camera goes off before the new one comes on, so the two are not active together.
  cam2->setActive(true);
  UI->setActive(false);
}

}  // namespace sf
