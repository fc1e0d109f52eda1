/*
 * Swaps a prop for its broken version, once. Damage, a rolling player and a fast collision each
 * test `isBroken` and then meet in `breakNow`, which starts the `BreakObjet` sequence. `onStart`
 * has to run first, as it finds the body and collider that the collision test and the sequence
 * use.
 */
#include "player/vBreakableObject.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsBody.h"
#include "player/vThirdPersonController.h"

namespace sf {

SF_DEFINE_COMPONENT(vBreakableObject)

void vBreakableObject::describe(TypeBuilder<vBreakableObject>& t) {
  t.summary("A prop that breaks on damage, under the rolling player or in a fast collision.");
  t.field("brokenObject", &vBreakableObject::brokenObject);
  t.field("breakOnPlayerRoll", &vBreakableObject::breakOnPlayerRoll);
  t.field("breakOnCollision", &vBreakableObject::breakOnCollision);
  t.field("OnBroken", &vBreakableObject::OnBroken);
  t.state("isBroken", &vBreakableObject::isBroken);
  t.state("ownCollider", &vBreakableObject::ownCollider);
  t.state("ownBody", &vBreakableObject::ownBody);
  t.sequence("BreakObjet", &vBreakableObject::BreakObjet);
}

void vBreakableObject::onStart() {
  ownCollider = getComponent<Collider>();
  ownBody = getComponent<PhysicsBody>();
}

void vBreakableObject::TakeDamage(const DamageRecord& /*damage*/, bool /*hitReaction*/) {
  if (!isBroken) breakNow();
}

void vBreakableObject::onTriggerStay(Collider& other) {
  const SceneObject& o = other.sceneObject();
  if (!breakOnPlayerRoll || !o.compareTag("Player")) return;
  // The tag is compared first, so other objects in the trigger cost no component look-up.
  const auto* player = o.getComponent<vThirdPersonController>();
  if (player && player->isRolling && !isBroken) breakNow();
}

void vBreakableObject::onCollisionEnter(const Collision& collision) {
  if (breakOnCollision && ownBody.get() && glm::length(collision.ownVelocity) > kBreakSpeed &&
      !isBroken)
    breakNow();
}

void vBreakableObject::breakNow() {
  // Set before the sequence starts, so a second hit in the same frame cannot start another.
  isBroken = true;
  startSequence(&vBreakableObject::BreakObjet);
}

Sequence vBreakableObject::BreakObjet() {
  if (PhysicsBody* body = ownBody.get()) scene().destroy(*body);
  if (Collider* collider = ownCollider.get()) scene().destroy(*collider);
  co_await endOfFrame();
  // Detached before the prop is destroyed, or the child would go with its parent.
  brokenObject->setParent(nullptr, true);
  brokenObject->setActive(true);
  // Raised while the prop still exists, as its path is handed to the listeners.
  OnBroken.invoke(runtime(), sceneObject().path());
  scene().destroy(sceneObject());
}

}  // namespace sf
