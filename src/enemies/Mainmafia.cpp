/*
 * Points an agent at the player's current position every frame, with no distance check, so the
 * goal keeps moving with him.
 */
#include "enemies/Mainmafia.h"

#include "platform/nav/NavAgent.h"

namespace sf {

SF_DEFINE_COMPONENT(Mainmafia)

void Mainmafia::describe(TypeBuilder<Mainmafia>& t) {
  t.summary("A follower that walks after the player all the time.");
  t.field("player", &Mainmafia::player);
  t.field("follow", &Mainmafia::follow);
  t.state("nav", &Mainmafia::nav);
}

// Fetched once and reused by every update.
void Mainmafia::onStart() { nav = getComponent<NavAgent>(); }

void Mainmafia::onUpdate() {
  sceneObject().lookAt(player->position());
  nav->setDestination(player->position());
}

}  // namespace sf
