#include "missions/LookAt.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/RequireComponent.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/kit/CharacterBase.h"
#include "platform/services/MeshRenderer.h"
#include "player/vThirdPersonController.h"

namespace sf {

SF_DEFINE_COMPONENT(LookAt)

void LookAt::describe(TypeBuilder<LookAt>& t) {
  t.summary(
      "An enemy's rifle: holds fire until the player comes near, then shoots every "
      "maxtime / 2.5 s for 3 health.");
  t.field("player", &LookAt::player);
  t.field("aud", &LookAt::aud);
  t.field("rend", &LookAt::rend);
  t.field("maxtime", &LookAt::maxtime);
  t.state("time", &LookAt::time);
  t.state("enemyfire", &LookAt::enemyfire);
  t.state("dis", &LookAt::dis);
  t.state("enemy", &LookAt::enemy);
}

void LookAt::onStart() { time = maxtime; }

void LookAt::onUpdate() {
  if (characterDown()) {
    // A rifleman killed in the frame of his shot puts his flash out; one that never fired
    // has nothing lit.
    if (!enemyfire) rend->setEnabled(false);
    return;
  }
  dis = math::distance(sceneObject().position(), player->position());
  if (dis < 3.0f) {
    enemyfire = false;
  } else if (enemyfire) {
    return;
  }
  sceneObject().lookAt(player->position());
  time -= 2.5f * static_cast<float>(runtime().deltaTime());
  if (time > 0.0f) {
    rend->setEnabled(false);
    return;
  }
  shoot();
}

void LookAt::shoot() {
  rend->setEnabled(true);
  aud->play();
  vThirdPersonController::_instance->currentHealth -= 3.0f;
  time = maxtime;
  scene().findAllWithTag("Enemy", found_);
  enemy.assign(found_.begin(), found_.end());
  // In order: an "Enemy" without an animator ends the loop there, after the ones before it.
  for (SceneObject* e : found_) requireComponent<Animator>(*e).play("Rifle_Shoot");
}

bool LookAt::characterDown() const {
  const CharacterBase* character = sceneObject().getComponentInParent<CharacterBase>();
  return character && character->healthUsedUp();
}

}  // namespace sf
