#include "enemies/RobbersScript.h"

#include "platform/anim/Animator.h"
#include "platform/nav/NavAgent.h"

namespace sf {

SF_DEFINE_COMPONENT(RobbersScript)

void RobbersScript::describe(TypeBuilder<RobbersScript>& t) {
  t.summary("The robbers who chase the player with the bag; a catch shows the lose panel 2 s later.");
  t.field("player", &RobbersScript::player);
  t.field("YoulosePanel", &RobbersScript::YoulosePanel);
  t.field("UI", &RobbersScript::UI);
  t.field("cam1", &RobbersScript::cam1);
  t.field("cam2", &RobbersScript::cam2);
  t.field("speed", &RobbersScript::speed);
  t.state("distance", &RobbersScript::distance);
  t.state("nav", &RobbersScript::nav);
  t.state("anim", &RobbersScript::anim);
  t.sequence("youlose", &RobbersScript::youlose);
}

void RobbersScript::onStart() {
  nav = getComponent<NavAgent>();
  anim = getComponent<Animator>();
}

void RobbersScript::onUpdate() {
  distance = math::distance(sceneObject().position(), player->position());
  if (distance <= 0.1f) {
    nav->setEnabled(false);
    anim->play("Closing");
    cam1->setActive(false);
    cam2->setActive(true);
    UI->setActive(false);
    log("Youlose");
    startSequence(&RobbersScript::youlose);
    return;
  }
  sceneObject().lookAt(player->position());
  nav->setDestination(player->position());
}

Sequence RobbersScript::youlose() {
  co_await waitSeconds(2);
  YoulosePanel->setActive(true);
}

}  // namespace sf
