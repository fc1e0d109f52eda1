/*
 * Hands a hit to the components of an object that play a damage role, found by testing each
 * component's dynamic type. `sendAttack` tries the fighter first and uses `apply` only when there
 * is none, so one attack takes one route, not both.
 */
#include "platform/kit/DamageRoles.h"

#include <array>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sf::damage {

int apply(SceneObject& target, const DamageRecord& damage, bool hitReaction) {
  // Collect first: a receiver may add or remove components of the object it sits on.
  constexpr size_t kMax = 16;
  std::array<DamageReceiver*, kMax> receivers{};
  size_t n = 0;
  for (const auto& c : target.components()) {
    if (n == kMax) break;
    // The role classes are not derived from the component class, so this casts across the object
    // and gives null for a component without the role.
    if (auto* r = dynamic_cast<DamageReceiver*>(c.get())) receivers[n++] = r;
  }
  for (size_t i = 0; i < n; ++i) receivers[i]->TakeDamage(damage, hitReaction);
  return static_cast<int>(n);
}

MeleeFighter* fighterOf(const SceneObject& target) {
  for (const auto& c : target.components()) {
    if (auto* f = dynamic_cast<MeleeFighter*>(c.get())) return f;
  }
  return nullptr;
}

bool sendAttack(SceneObject& target, const DamageRecord& damage, MeleeFighter* attacker) {
  if (MeleeFighter* f = fighterOf(target)) {
    f->OnReceiveAttack(damage, attacker);
    return true;
  }
  return apply(target, damage, true) > 0;
}

}  // namespace sf::damage
