#pragma once
// A street fighter that runs at the player, fights him at close range (0.3 units or less)
// with punches and kicks whose hit volumes animation events switch, and dies after five
// kicks (a trigger contact with a collider tagged "Kicking" costs 20).
//
// Before its first close contact `chace`, `idle` and `died` are all set. In the scene
// "ArrivalFightingMain" it then idles ("New State", agent off) until the player, measured in
// the previous frame, is nearer than 3 and farther than 0.3, and runs at him ("Run", agent
// on); that scene rule keeps running after the fight and after death. Elsewhere the agent
// keeps its state from the scene data until the first contact. After the first contact the
// agent is on whenever the player is farther than 0.3. At death the agent goes off for good,
// the capsule collider goes off (no further kicks), the marker and the extra collider hide
// and the minimap icon goes; the object stays.

#include "platform/core/TypeBuilder.h"
#include "platform/services/ViewSources.h"

namespace sf {

class Animator;
class AudioSource;
class NavAgent;

class MafiaScript : public Behaviour, public Vitals {
  SF_COMPONENT(MafiaScript, Behaviour)
 public:
  static void describe(TypeBuilder<MafiaScript>& t);

  // Authored.
  Ref<SceneObject> player;
  Ref<SceneObject> punchcolider;  // fist hit volume
  Ref<SceneObject> footcolider;   // foot hit volume
  Ref<SceneObject> destroyicon;   // marker, hidden at death
  Ref<SceneObject> enemycolid;    // a further collider object, hidden at death
  bool icon = false;
  int maxhealth = 100;

  // Set by the code.
  int currentHealth = 0;
  bool chace = true;  // while set the per-frame step never switches the agent on
  bool idle = true;
  bool died = true;
  float distance = 0.0f;  // to the player, measured in the last frame
  Ref<AudioSource> aud;
  Ref<Animator> anim;
  Ref<NavAgent> nav;

  void onStart() override;
  float vitalsHealth() const override { return static_cast<float>(currentHealth); }
  float vitalsMaxHealth() const override { return static_cast<float>(maxhealth); }
  bool vitalsDead() const override { return !died; }  // the flag is set while alive
  void onUpdate() override;
  void onTriggerEnter(Collider& other) override;

  /// Sets the health to `amount` and performs the death when it is 0 or less.
  void Die(int amount);

  // Bound by name to the punch and kick animations' events.
  void punchcollideOn();
  void punchcollideOff();
  void FootcollideOn();
  void FootcollideOff();
};

}  // namespace sf
