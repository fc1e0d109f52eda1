/*
 * Turns two kinds of contact into two endings. Each callback filters by tag, lets struckBy play
 * the shared reaction, then starts its own sequence for the delayed panel. struckBy uses the
 * animator that onStart fetched.
 */
#include "missions/Presidentscript.h"

#include "platform/anim/Animator.h"
#include "platform/core/RequireComponent.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsBody.h"

namespace sf {

SF_DEFINE_COMPONENT(Presidentscript)

void Presidentscript::describe(TypeBuilder<Presidentscript>& t) {
  t.summary("The president: the player's touch wins the level, the player's bullet loses it.");
  t.state("anim", &Presidentscript::anim);
  t.field("youwon", &Presidentscript::youwon);
  t.field("YOulose", &Presidentscript::YOulose);
  t.sequence("youwons", &Presidentscript::youwons);
  t.sequence("youlose", &Presidentscript::youlose);
}

void Presidentscript::onStart() { anim = getComponent<Animator>(); }

void Presidentscript::struckBy(const SceneObject& other) {
  anim->play("Idle@Roll Kicking");
  log("CollidePlayer");
  // Looked up before the forces and before the callers go on: without a body the lookup ends the
  // callback here, so no outcome sequence starts and a bullet is not destroyed.
  auto& body = requireComponent<PhysicsBody>(sceneObject());
  body.addForce(sceneObject().up() * 200.0f);
  body.addForce(other.forward() * 150.0f);
}

void Presidentscript::onCollisionEnter(const Collision& collision) {
  if (!collision.sceneObject->compareTag("Player")) return;
  struckBy(*collision.sceneObject);
  startSequence(&Presidentscript::youwons);
}

void Presidentscript::onTriggerEnter(Collider& other) {
  SceneObject& bullet = other.sceneObject();
  if (!bullet.compareTag("playerBullet")) return;
  // The push reads the bullet's forward direction, so it comes before the bullet is destroyed.
  struckBy(bullet);
  scene().destroy(bullet);
  startSequence(&Presidentscript::youlose);
}

Sequence Presidentscript::youwons() {
  co_await waitSeconds(2);
  // Frozen only after the 2 s wait, which leaves the push time to move him.
  requireComponent<PhysicsBody>(sceneObject()).freezeAll();
  youwon->setActive(true);
}

Sequence Presidentscript::youlose() {
  co_await waitSeconds(2);
  requireComponent<PhysicsBody>(sceneObject()).freezeAll();
  YOulose->setActive(true);
}

}  // namespace sf
