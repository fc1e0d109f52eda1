#pragma once
// A street thug that wakes when the player comes within 4 units (straight-line distance),
// runs at him over the navigation mesh and dies from a single kick (a trigger contact with
// a collider tagged "Kicking" costs 100). While the player stays within 4 it refreshes the
// destination every frame; beyond 4 it does nothing, so it walks on to the last destination.
// At death it plays "Running@Zombie Death", stops its agent, loses its minimap icon and is
// destroyed 3 s later. A kick in those 3 s plays the hit and the death steps again; the
// object still goes 3 s after the first death.

#include "platform/core/TypeBuilder.h"
#include "platform/services/ViewSources.h"

namespace sf {

class Animator;
class NavAgent;

class Mafia : public Behaviour, public Vitals {
  SF_COMPONENT(Mafia, Behaviour)
 public:
  static void describe(TypeBuilder<Mafia>& t);

  // Authored.
  Ref<SceneObject> player;
  /// Passed to the minimap when the icon goes: true removes it at once.
  bool icon = false;
  int maxhealth = 100;

  // Set by the code.
  int currentHealth = 0;
  bool death = true;  // alive
  float distance = 0.0f;
  Ref<Animator> anim;
  Ref<NavAgent> nav;

  void onStart() override;
  float vitalsHealth() const override { return static_cast<float>(currentHealth); }
  float vitalsMaxHealth() const override { return static_cast<float>(maxhealth); }
  bool vitalsDead() const override { return !death; }  // the flag is set while alive
  void onUpdate() override;
  void onTriggerEnter(Collider& other) override;

  /// Sets the health to `amount` and performs the death when it is 0 or less.
  void Die(int amount);
};

}  // namespace sf
