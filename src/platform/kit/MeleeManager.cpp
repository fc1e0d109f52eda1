/*
 * Times melee attack windows and switches the matching hit volumes on and off. Beginning an attack
 * only stores the body part and restarts the clock; the per-frame update opens and closes the
 * window later. The stored part is used for both switches, so it must not change while volumes are
 * on.
 */
#include "platform/kit/MeleeManager.h"

#include "platform/core/Runtime.h"
#include "platform/kit/DamageRoles.h"
#include "platform/kit/MeleeHitObject.h"

namespace sf {

SF_DEFINE_COMPONENT(MeleeManager)

void MeleeManager::describe(TypeBuilder<MeleeManager>& t) {
  t.summary(
      "A character's melee hit volumes, timed attack windows, and its attack, defense and "
      "move-set ids.");
  t.field("hitObjects", &MeleeManager::hitObjects);
  t.field("hitStart", &MeleeManager::hitStart);
  t.field("hitDuration", &MeleeManager::hitDuration);
  t.field("attackID", &MeleeManager::attackID);
  t.field("defenseID", &MeleeManager::defenseID);
  t.field("moveSetID", &MeleeManager::moveSetID);
  t.state("attackCount", &MeleeManager::attackCount);
  t.state("attacking", &MeleeManager::attacking);
  t.op("BeginAttack", &MeleeManager::BeginAttack);
  t.op("BreakAttack", &MeleeManager::BreakAttack);
}

void MeleeManager::onStart() {
  for (Ref<MeleeHitObject>& h : hitObjects) {
    if (MeleeHitObject* hit = h.get()) hit->manager = this;
  }
  // Names of up to 32 characters can then be copied in without allocating.
  part_.reserve(32);
}

int MeleeManager::beginAttack(std::string_view bodyPart) {
  // Must come before `part_` changes; otherwise the old part's volumes would stay on, as the
  // window's end switches off only the new part.
  breakAttack();
  part_.assign(bodyPart);
  ++attackCount;
  attacking = true;
  elapsed_ = 0.0;
  return attackCount;
}

void MeleeManager::breakAttack() {
  attacking = false;
  hitsOn_ = false;
  // The empty name matches every hit object, so volumes switched on directly through
  // `setActiveDamage` go off too.
  setActiveDamage({}, false);
}

void MeleeManager::setActiveDamage(std::string_view bodyPart, bool active) {
  for (Ref<MeleeHitObject>& h : hitObjects) {
    MeleeHitObject* hit = h.get();
    if (hit && (bodyPart.empty() || hit->bodyPart == bodyPart)) hit->setActiveDamage(active);
  }
}

MeleeFighter* MeleeManager::fighter() const { return damage::fighterOf(sceneObject()); }

void MeleeManager::onUpdate() {
  if (!attacking) return;
  elapsed_ += runtime().deltaTime();
  // The same tolerance as timed waits, so a window of whole frames does not slip one.
  constexpr double kEpsilon = 1e-6;
  // With `hitStart` at 0.3, eighteen frames of 1/60 s add up to about 0.3, and the tolerance
  // absorbs the rounding so the hits start on that frame.
  if (!hitsOn_ && elapsed_ + kEpsilon >= hitStart) {
    hitsOn_ = true;
    setActiveDamage(part_, true);
  }
  // Measured from the attack's start: 0.3 plus a duration of 0.3 closes the window at 0.6 seconds.
  if (hitsOn_ && elapsed_ + kEpsilon >= static_cast<double>(hitStart) + hitDuration) {
    attacking = false;
    hitsOn_ = false;
    setActiveDamage(part_, false);
  }
}

}  // namespace sf
