#pragma once
// A melee hit volume of the character kit: a trigger collider on a fist, foot or weapon
// (on this object) that deals hits while its damage is switched on (and is out of the world
// otherwise). Each time it is switched
// on it hits every object it touches at most once; a hit goes through the kit's damage
// dispatch (`damage::sendAttack`): to the fighter of the touched object when it has one,
// otherwise to its receivers. Its own character (the one its melee manager belongs to) is
// never hit.
//
// The record of a hit: `damageValue`, `recoilId`, `reactionId` and `attackName` from here,
// the sender is the character that attacks, the receiver is the touched object and the hit
// position is the touched object's position.

#include <array>
#include <string>

#include "platform/core/TypeBuilder.h"
#include "platform/kit/DamageRecord.h"

namespace sf {

class MeleeManager;

class MeleeHitObject : public Behaviour {
  SF_COMPONENT(MeleeHitObject, Behaviour)
 public:
  static void describe(TypeBuilder<MeleeHitObject>& t);

  // Authored.
  /// The body part it sits on, e.g. "RightLowerArm"; the melee manager switches hit objects
  /// by these names.
  std::string bodyPart;
  int damageValue = 15;
  int recoilId = 0;
  int reactionId = 0;
  std::string attackName;

  // State.
  bool activeDamage = false;
  /// The melee manager this hit object belongs to (set by the manager when it starts).
  Ref<MeleeManager> manager;

  /// Starts (true) or stops dealing hits; starting forgets who was hit before. The trigger
  /// collider on this object is enabled only while it deals hits.
  void setActiveDamage(bool active);
  void onStart() override;
  void onTriggerEnter(Collider& other) override;

  /// Hits dealt since the last switch-on (at most `kMaxTargets` objects are remembered).
  int hitsThisWindow() const { return hitCount_; }

 private:
  static constexpr int kMaxTargets = 8;
  bool alreadyHit(const SceneObject& target) const;
  std::array<SlotId, kMaxTargets> hit_{};
  int hitCount_ = 0;
};

}  // namespace sf
