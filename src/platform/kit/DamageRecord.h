#pragma once
// One hit: made by the attacker, passed by reference to a character's take-damage
// operation. A new record holds the defaults below; `DamageRecord{25}` sets only the value.

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace sf {

struct DamageRecord {
  int damageValue = 15;
  float staminaBlockCost = 5.0f;
  float staminaRecoveryDelay = 1.0f;
  bool ignoreDefense = false;
  bool activeRagdoll = false;
  Ref<SceneObject> sender;
  Ref<SceneObject> receiver;
  Vec3 hitPosition{0.0f};
  int recoilId = 0;
  int reactionId = 0;
  std::string attackName;

  DamageRecord() = default;
  explicit DamageRecord(int value) : damageValue(value) {}
};

}  // namespace sf
