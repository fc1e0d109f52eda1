#pragma once
// The enemy placed in the levels: the kit's AI controller (perception, chase, melee, dodge,
// health bar, death, all from the kit) on the game's motor, with the game's own steps.
//
// A kick (a trigger contact with a collider tagged "Kicking") plays `aud`, logs "Lifelose"
// and costs 20 health, with no hit animation, health-bar update or damage event; it replaces
// the kit's trigger-entry step. Every frame: once the health is 0 or less the marker
// `Destroyicon` hides. In "ShootingMode 2" the boss also shows `youwonpanel` every frame
// while his health is 0 or less; at 50 or less (once) he drops and talks (`talk`: `punch`
// hides, `usertalk` shows, and `mafiatalks` runs: 6 s later `mafiatalk` replies, 10 s after
// that `kick` shows and his capsule collider is on again, so kicks finish him); at 15 or
// less his marker hides. The drop makes his body kinematic, turns his capsule collider off
// and sets the animator's "isDead" while his health is still above 0.
//
// `Youwon` (started by the scene data) shows `youwonpanel` 2 s later.

#include "enemies/v_AIMotor.h"

namespace sf {

class Animator;
class AudioSource;

class v_AIController : public v_AIMotor {
  SF_COMPONENT(v_AIController, v_AIMotor)
 public:
  static void describe(TypeBuilder<v_AIController>& t);

  // Authored.
  Ref<SceneObject> youlose;    // no rule reads it
  Ref<SceneObject> kick;       // the kick button, shown when the boss can be finished
  Ref<SceneObject> punch;      // the punch button, hidden when the boss drops
  Ref<SceneObject> usertalk;   // the player's bubble in the boss dialogue
  Ref<SceneObject> mafiatalk;  // the boss's reply bubble
  Ref<SceneObject> Destroyicon;

  // Set by the code.
  Ref<AudioSource> aud;
  Ref<Animator> anim;
  bool talking = true;  // the boss dialogue has not started yet

  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(Collider& other) override;

  /// Starts the boss dialogue.
  void talk();

  /// The boss dialogue after the drop: the boss's reply, then the kick button.
  Sequence mafiatalks();
  Sequence Youwon();
};

}  // namespace sf
