#pragma once
// The character kit's ragdoll, kept simple: when it is activated the character's animator
// and navigation agent stop and every physics body of the character (its own and those of
// its body parts) becomes a free, dynamic body under gravity, so the body falls and its
// body-part colliders take impacts. Body parts report their collisions to it
// (`OnRagdollCollisionEnter`, which plays `impactSound` when set) and pass their damage on
// through `ApplyDamage`. The character is the character base on this object.

#include "platform/core/TypeBuilder.h"

namespace sf {

class AudioSource;
class CharacterBase;
struct Collision;
struct DamageRecord;

class Ragdoll : public Behaviour {
  SF_COMPONENT(Ragdoll, Behaviour)
 public:
  static void describe(TypeBuilder<Ragdoll>& t);

  // Authored.
  /// Played when a body part collides (optional).
  Ref<AudioSource> impactSound;

  // State.
  Ref<CharacterBase> character;
  bool active = false;

  void onStart() override;

  /// The character's body goes limp (once).
  void ActivateRagdoll();
  /// A body part of this ragdoll collided.
  void OnRagdollCollisionEnter(SceneObject& bodyPart, const Collision& collision);
  /// Passes `damage` to the character, with the hit reaction.
  void ApplyDamage(const DamageRecord& damage);
};

}  // namespace sf
