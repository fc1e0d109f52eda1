/*
 * Turns an animated character into a falling body, once, and links its body parts to the
 * character. Activation first disables what drives the pose and the path, then walks the object
 * tree to free the bodies; damage and impact sounds take separate paths that do not depend on
 * activation.
 */
#include "platform/kit/Ragdoll.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/kit/CharacterBase.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/PhysicsBody.h"

namespace sf {

SF_DEFINE_COMPONENT(Ragdoll)

void Ragdoll::describe(TypeBuilder<Ragdoll>& t) {
  t.summary("A character's ragdoll: its bodies go free and its body parts pass damage on.");
  t.field("impactSound", &Ragdoll::impactSound);
  t.state("character", &Ragdoll::character);
  t.state("active", &Ragdoll::active);
  t.op("ActivateRagdoll", &Ragdoll::ActivateRagdoll);
}

void Ragdoll::onStart() { character = getComponent<CharacterBase>(); }

namespace {
void freeBodies(SceneObject& o) {
  if (PhysicsBody* body = o.getComponent<PhysicsBody>()) {
    body->setKinematic(false);
    body->setUseGravity(true);
    body->setFreeze(0);
  }
  for (SceneObject* child : o.children()) freeBodies(*child);
}
}  // namespace

void Ragdoll::ActivateRagdoll() {
  if (active) return;
  active = true;
  // Animator and agent are both optional; they are disabled before the bodies are freed so that
  // they do not compete with physics for the transforms.
  if (Animator* anim = getComponent<Animator>()) anim->setEnabled(false);
  if (NavAgent* agent = getComponent<NavAgent>()) agent->setEnabled(false);
  freeBodies(sceneObject());
}

void Ragdoll::OnRagdollCollisionEnter(SceneObject& /*bodyPart*/, const Collision& /*collision*/) {
  if (AudioSource* sound = impactSound.get()) sound->play();
}

// Needs the reference that onStart finds, so damage may arrive only after the start and on an
// object with a CharacterBase.
void Ragdoll::ApplyDamage(const DamageRecord& damage) { character->TakeDamage(damage, true); }

}  // namespace sf
