#pragma once
// A prop that breaks: on any damage (whatever its value), when the rolling player stays in
// its trigger (`breakOnPlayerRoll`), or when it hits something while its own body moves
// faster than 5 units per second (`breakOnCollision`; its own speed before the contact, not
// the contact's relative velocity). It breaks once: its body and collider go at once, and at
// the end of the frame the broken version (`brokenObject`, a hidden child) is detached in
// place and shown, `OnBroken` is raised and the prop is destroyed. Without `brokenObject`
// the prop stays where it is, without body and collider.

#include "platform/core/Event.h"
#include "platform/core/TypeBuilder.h"
#include "platform/kit/DamageRoles.h"

namespace sf {

class Collider;
class PhysicsBody;

class vBreakableObject : public Behaviour, public DamageReceiver {
  SF_COMPONENT(vBreakableObject, Behaviour)
 public:
  static void describe(TypeBuilder<vBreakableObject>& t);

  /// The collision speed above which the prop breaks, units per second.
  static constexpr float kBreakSpeed = 5.0f;

  // Authored.
  Ref<SceneObject> brokenObject;
  bool breakOnPlayerRoll = true;
  bool breakOnCollision = true;
  Event OnBroken;

  // Set by the code.
  bool isBroken = false;
  Ref<Collider> ownCollider;
  Ref<PhysicsBody> ownBody;

  void onStart() override;
  void onTriggerStay(Collider& other) override;
  void onCollisionEnter(const Collision& collision) override;
  void TakeDamage(const DamageRecord& damage, bool hitReaction = true) override;

  Sequence BreakObjet();

 private:
  void breakNow();
};

}  // namespace sf
