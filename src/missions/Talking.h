#pragma once
// A dialogue marker: a visible trigger volume that the player walks into to start a short
// cut-scene between the player's side (bubbles `usertalk`, `usertalk1`) and the gang's side
// (`mafiatalk`, `mafiatalk1`). The marker hides itself and its minimap icon, cuts from the
// play camera to the dialogue camera and alternates the bubbles in step with the talking
// clips; after a fixed time it releases the fight or the next task and removes itself.
//
// What the entry does depends on the running scene:
//   "level4"              the task: after 25 s the camera shows `boys` for 3 s, then play
//                         resumes with `ui` and `ui1`; `Youloe` is not released.
//   "ShootingMode"        the fight: after 6 s `EnemyOpen` and `amfiaONfight` release the
//                         enemies and `Youloe`; `EnemyOpen` removes the component in that
//                         same frame, so the second half of `amfiaONfight` only runs when
//                         `EnemyOpen` stopped at a missing object.
//   "ArrivalFightingMain" after 6 s `EnemyOpen` shows `Enmy1` to `Enmy3` and releases
//                         `Youloe`.
//   any other scene       nothing; the marker stays armed.
// The removal of the minimap icon needs a MinimapItem on the marker: without one the entry
// ends there (the sequences it started run on, the interface stays shown).
//
// The turn sequences call each other, so the turns go on until the component is removed.
// `fight` is started by nothing in the game; scene data or a scenario may start it by name.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Animator;
class ClipAsset;

class Talking : public Behaviour {
  SF_COMPONENT(Talking, Behaviour)
 public:
  static void describe(TypeBuilder<Talking>& t);

  // Authored.
  Ref<SceneObject> Fight;  // shown at the fight and hidden 0.5 s later ("ShootingMode")
  /// While false both main bubbles are hidden every frame; cleared when the enemies come.
  bool dilougenotshow = true;
  Ref<SceneObject> mafiatalk, usertalk;     // first bubble of the gang's and the player's side
  Ref<SceneObject> mafiatalk1, usertalk1;   // second bubbles ("level4")
  Ref<SceneObject> boys;                    // the gang shown with the task ("level4")
  Ref<SceneObject> enemy1;                  // hidden at the fight ("ShootingMode")
  Ref<SceneObject> enemy2, enemy3, enemy4;  // shown at the fight ("ShootingMode")
  Ref<SceneObject> colider, sensor;         // shown at the fight ("ShootingMode")
  /// A fighter's animator: bools "IsStrafing", "Punch", "WeakAattack" ("ShootingMode").
  Ref<Animator> mafiaAnim;
  Ref<SceneObject> Enmy1, Enmy2, Enmy3;  // shown when the dialogue ends
  Ref<SceneObject> mafia;                // the gang's speaker, facing `gangster` at the start
  Ref<SceneObject> gangster;             // the player's side's speaker
  /// Plays "Talking" at the start and each turn; its bool "Talk" is cleared by `fight` and
  /// when a collision with the marker ends.
  Ref<Animator> anim;
  /// Its bool "Talk" follows the turns; `fight` plays its state "gansteranim".
  Ref<Animator> gansteranim;
  Ref<ClipAsset> Animation;          // the player's side's turn: times `gangsterTalking`(1)
  Ref<ClipAsset> animationgagnster;  // the gang's turn: times `mafiaTalking`(1)
  Ref<SceneObject> cam1;             // the play camera
  Ref<SceneObject> cam2;             // the dialogue camera
  Ref<SceneObject> cam3;             // the camera on `boys` ("level4")
  Ref<SceneObject> mainmafia;        // kept for the scene data; unused
  /// Handed to the minimap as its "remove at once" flag.
  bool icon = false;
  /// Cleared by `fight`; nothing reads it.
  bool fights = true;
  Ref<SceneObject> ui;   // the in-level interface, hidden during the dialogue
  Ref<SceneObject> ui1;  // a second interface group ("level4")
  Vec3 pos{0.0f};        // kept for the scene data; unused

  // Set by the code.
  /// Speaker turns taken in the "level4" dialogue.
  int count = 0;

  void onTriggerEnter(Collider& other) override;
  void onUpdate() override;
  void onCollisionExit(const Collision& collision) override;

  /// The player's side's turn: shows the player's bubble `usertalk` (not in "ShootingMode").
  Sequence gangsterTalking();
  /// The gang's turn (timed by `animationgagnster`); then `gangsterTalking` again.
  Sequence mafiaTalking();
  /// "level4"'s player-side turn: counts it and hands the word to the gang's bubbles.
  Sequence gangsterTalking1();
  /// "level4"'s gang-side turn: counts it and shows the player's second bubble at turn 2.
  Sequence mafiaTalking1();
  /// "level4": the camera on the gang (`boys`) with the task, then back to play.
  Sequence TaskAssign();
  /// "ShootingMode", "ArrivalFightingMain": 6 s in, the enemies come and the dialogue ends.
  Sequence EnemyOpen();
  /// "ShootingMode": 6 s in, the gang's fighters come ("mafia on fight").
  Sequence amfiaONfight();
  /// 10 s in: `anim`'s "Talk" is cleared, `gansteranim` plays its state, the play camera is back.
  Sequence fight();

 private:
  /// Marker off, `mafia` faces `gangster`, dialogue camera, "Talking" plays.
  void commonOpening();
  /// The marker can no longer be seen or entered.
  void disableMarker();
  void removeIcon();
  /// `Youloe`'s won panel may now show, when the scene has one.
  void releaseYouloe();
  void removeSelf();
};

}  // namespace sf
