#include "enemies/PoliceCaught.h"

#include "platform/anim/Animator.h"
#include "platform/nav/NavAgent.h"

namespace sf {

SF_DEFINE_COMPONENT(PoliceCaught)

void PoliceCaught::describe(TypeBuilder<PoliceCaught>& t) {
  t.summary("A police officer who chases the player and shows the lose panel at once when he catches him.");
  t.field("player", &PoliceCaught::player);
  t.field("youlose", &PoliceCaught::youlose);
  t.field("UI", &PoliceCaught::UI);
  t.field("cam1", &PoliceCaught::cam1);
  t.field("cam2", &PoliceCaught::cam2);
  t.field("speed", &PoliceCaught::speed);
  t.state("distance", &PoliceCaught::distance);
  t.state("nav", &PoliceCaught::nav);
  t.state("anim", &PoliceCaught::anim);
}

void PoliceCaught::onStart() {
  nav = getComponent<NavAgent>();
  anim = getComponent<Animator>();
}

void PoliceCaught::onUpdate() {
  distance = math::distance(sceneObject().position(), player->position());
  if (distance <= 0.1f) {
    nav->setEnabled(false);
    anim->play("Closing");
    cam1->setActive(false);
    cam2->setActive(true);
    UI->setActive(false);
    youlose->setActive(true);
    log("Youlose");
    return;
  }
  sceneObject().lookAt(player->position());
  nav->setDestination(player->position());
}

}  // namespace sf
