/*
 * Turns trigger contacts into damage records while the volume is switched on. Switching on clears
 * the memory of earlier targets and enables the collider; each contact is then checked against the
 * attacker's own body and that memory before a record is sent. Without a manager, this object
 * itself counts as the attacker.
 */
#include "platform/kit/MeleeHitObject.h"

#include "platform/kit/CharacterBase.h"
#include "platform/kit/DamageRoles.h"
#include "platform/kit/MeleeManager.h"
#include "platform/physics/Collider.h"

namespace sf {

SF_DEFINE_COMPONENT(MeleeHitObject)

void MeleeHitObject::describe(TypeBuilder<MeleeHitObject>& t) {
  t.summary("A melee hit volume: while switched on, hits each object it touches once.");
  t.field("bodyPart", &MeleeHitObject::bodyPart);
  t.field("damageValue", &MeleeHitObject::damageValue);
  t.field("recoilId", &MeleeHitObject::recoilId);
  t.field("reactionId", &MeleeHitObject::reactionId);
  t.field("attackName", &MeleeHitObject::attackName);
  t.state("activeDamage", &MeleeHitObject::activeDamage);
  t.state("manager", &MeleeHitObject::manager);
}

// Brings the collider in line with the flag; with the default of false, the volume starts
// disabled.
void MeleeHitObject::onStart() { setActiveDamage(activeDamage); }

void MeleeHitObject::setActiveDamage(bool active) {
  activeDamage = active;
  // Resetting the count is enough, since `alreadyHit` reads only the entries below it.
  if (active) hitCount_ = 0;
  // The volume is in the world only while it deals hits, so every window meets what it
  // touches anew.
  if (Collider* volume = getComponent<Collider>()) volume->setEnabled(active);
}

bool MeleeHitObject::alreadyHit(const SceneObject& target) const {
  for (int i = 0; i < hitCount_; ++i)
    if (hit_[i] == target.slotId()) return true;
  return false;
}

void MeleeHitObject::onTriggerEnter(Collider& other) {
  if (!activeDamage) return;
  SceneObject& target = other.sceneObject();
  MeleeManager* owner = manager.get();
  SceneObject* attacker = owner ? &owner->sceneObject() : &sceneObject();
  // A hit on the attacker's own body (its capsule, its body parts) is no hit.
  for (const SceneObject* o = &target; o; o = o->parent())
    if (o == attacker) return;
  // Matches by touched object, so a second collider on the same object is not a new target.
  if (alreadyHit(target)) return;
  if (hitCount_ < kMaxTargets) hit_[hitCount_++] = target.slotId();

  DamageRecord record(damageValue);
  record.recoilId = recoilId;
  record.reactionId = reactionId;
  record.attackName = attackName;
  record.sender = attacker;
  record.receiver = &target;
  record.hitPosition = target.position();
  damage::sendAttack(target, record, owner ? owner->fighter() : nullptr);
}

}  // namespace sf
