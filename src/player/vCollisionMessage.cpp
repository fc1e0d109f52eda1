/*
 * Sends what strikes one body part on to the character behind its ragdoll. `onStart` finds the
 * ragdoll, and without one the handlers do nothing. Impacts and received damage share
 * `inAddDamage`, which `ResetAddDamage` clears by a timer, so one blow is not counted again as an
 * impact; melee attacks go round that flag.
 */
#include "player/vCollisionMessage.h"

#include <cmath>

#include "platform/kit/CharacterBase.h"
#include "platform/kit/Ragdoll.h"
#include "platform/physics/Collision.h"

namespace sf {

SF_DEFINE_COMPONENT(vCollisionMessage)

void vCollisionMessage::describe(TypeBuilder<vCollisionMessage>& t) {
  t.summary("A body part: passes hits and hard impacts on to its ragdoll's character.");
  t.field("damageMultiplier", &vCollisionMessage::damageMultiplier);
  t.state("ragdoll", &vCollisionMessage::ragdoll);
  t.state("inAddDamage", &vCollisionMessage::inAddDamage);
  t.op("ResetAddDamage", &vCollisionMessage::ResetAddDamage);
}

void vCollisionMessage::onStart() { ragdoll = sceneObject().getComponentInParent<Ragdoll>(); }

void vCollisionMessage::onCollisionEnter(const Collision& collision) {
  Ragdoll* body = ragdoll.get();
  if (!collision.sceneObject || !body) return;
  // The ragdoll hears of each contact, even while impact damage is held back.
  body->OnRagdollCollisionEnter(sceneObject(), collision);
  if (inAddDamage) return;
  const Vec3& rv = collision.relativeVelocity;
  // A velocity of (6, -3, 9) sums to 12 and gives 2 damage; (20, -20, 0) sums to 0 and gives none.
  const float v = rv.x + rv.y + rv.z;
  // Written with negations so that a sum that is not a number also leaves here.
  if (!(v > 10.0f) && !(v < -10.0f)) return;
  inAddDamage = true;
  DamageRecord record(static_cast<int>(std::abs(v)) - 10);
  record.ignoreDefense = true;
  record.sender = collision.sceneObject;
  record.hitPosition = collision.contact().point;
  body->ApplyDamage(record);
  invokeAfter("ResetAddDamage", 0.1);
}

void vCollisionMessage::TakeDamage(const DamageRecord& damage, bool /*hitReaction*/) {
  Ragdoll* body = ragdoll.get();
  if (!body || characterDead()) return;
  inAddDamage = true;
  body->ApplyDamage(damage);
  invokeAfter("ResetAddDamage", 0.1);
}

void vCollisionMessage::OnReceiveAttack(const DamageRecord& damage, MeleeFighter* attacker) {
  Ragdoll* body = ragdoll.get();
  if (!body || characterDead()) return;
  DamageRecord copy = damage;
  // A multiplier of 1.5 turns 25 into 37.
  copy.damageValue = static_cast<int>(damageMultiplier * static_cast<float>(damage.damageValue));
  SceneObject& character = body->sceneObject();
  // The character's own fighter; a body part on the character's own object is not it.
  MeleeFighter* fighter = nullptr;
  for (const auto& c : character.components()) {
    auto* f = dynamic_cast<MeleeFighter*>(c.get());
    // On the character's own object the search would meet this part too, and calling it would
    // recurse without end.
    if (f && f != this) {
      fighter = f;
      break;
    }
  }
  if (fighter)
    fighter->OnReceiveAttack(copy, attacker);
  else
    damage::apply(character, copy, true);
}

CharacterBase* vCollisionMessage::Character() {
  Ragdoll* body = ragdoll.get();
  return body ? body->character.get() : nullptr;
}

void vCollisionMessage::ResetAddDamage() { inAddDamage = false; }

bool vCollisionMessage::characterDead() const {
  // Callers check `ragdoll` before they ask.
  const CharacterBase* character = ragdoll->character.get();
  return character && character->isDead;
}

}  // namespace sf
