#pragma once
// The player character's controller: the kit's third-person controller (movement, health,
// stamina, animator layer, its end-of-frame loop) with the game's mission logic on top.
//
// Every frame it checks the running level's objective by scene name: the kill-all levels
// ("level2", "level4", "level5", "level6") are won once no active object tagged "Destroy"
// is left (the won panel 3 s later, or in the next frame when no "Destroy2" object is
// active either); "killthepresident" once its targets are gone and the president's rescue
// has cleared `presidentbool`. In every scene a current health of 0 or less shows the lose
// panel and, 2.8 s later, freezes the game (time scale 0). In "level4" it runs the bag
// mission: within 0.45 of `bag` the pick-up plays, the bag changes hands after the clip,
// the destination shows, and a second later the robbers' chase is switched on.
//
// Punches and kicks come from buttons and animation events by name (`Attack`, `Attack2`,
// `Attack1`, the collider switches); a punch and the kick of `Attack2` are locked out
// until a re-arm sequence of "ShootingMode 2", "level4" or "level6" sets them again, and
// elsewhere play once per level. A trigger contact with a "Punch" collider costs 5 health;
// one with the "Destination" shows the robbers' dialogue and hides the robbers.

#include "platform/core/Singleton.h"
#include "platform/kit/CharacterAnimatorLayer.h"

namespace sf {

class Animator;
class AudioSource;
class ClipAsset;

class vThirdPersonController : public CharacterAnimatorLayer {
  SF_COMPONENT(vThirdPersonController, CharacterAnimatorLayer)
 public:
  static void describe(TypeBuilder<vThirdPersonController>& t);

  // Authored (each needed only in the scenes whose steps use it).
  Ref<SceneObject> youwonpanel;
  Ref<SceneObject> youlosepanel;
  Ref<SceneObject> RoberDilogue;
  /// The robbers; their RobbersScript is disabled in the scene until the chase.
  Ref<SceneObject> people;
  /// The robbers' animator.
  Ref<Animator> anim1;
  /// The bag's pick-up point.
  Ref<SceneObject> bag;
  /// The bag lying in the world, and the bag in the player's hand.
  Ref<SceneObject> bag1;
  Ref<SceneObject> bag2;
  Ref<SceneObject> Destination;
  /// The pick-up clip; its length is the wait before the bag changes hands.
  Ref<ClipAsset> animation;
  /// Hand hit collider; foot hit collider of `Attack1`; second foot collider of the switches.
  Ref<SceneObject> colider;
  Ref<SceneObject> footcolider;
  Ref<SceneObject> FootColider;
  /// Sensor objects hidden while an attack plays.
  Ref<SceneObject> Sphersensor1, Sphersensor2, Sphersensor3, Sphersensor4, Sphersensor5;

  // Set by the code.
  Ref<AudioSource> aud;
  Ref<Animator> anim;
  int count1 = 0;             // active "Destroy2" objects at the last check
  int firstcount = 0;         // active "Destroy" objects at the last check (kill-all levels)
  int count2 = 0;             // active "Destroy" objects at the last check ("killthepresident")
  float distance = 0.0f;      // from the player to `bag` at the last check ("level4")
  bool won = true;            // true until the kill-all win has begun
  bool presidentbool = true;  // cleared by the president's rescue
  bool snch = true;           // true until the bag has been picked up

  // Class-wide.
  /// The punch is available.
  static inline bool attackcount = true;
  /// The kick of `Attack2` is available.
  static inline bool attackcount1 = true;
  /// The first player controller started in the running scene.
  static inline SingletonRef<vThirdPersonController> _instance{"vThirdPersonController",
                                                               "_instance"};

  // Engine-driven steps; each replaces the kit's.
  void onWake() override;
  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(Collider& other) override;

  // Bound by name to buttons and animation events.
  void Attack();
  void Attack2();
  void Attack1();
  void Collideron();
  void coolliderof();
  void footcolliderOn();
  void footcolliderOff();

  // Timed sequences.
  Sequence Youwon();
  Sequence Gemeover();
  Sequence sphersenoron();
  Sequence sphersenoron1();
  Sequence collideroff();
  Sequence bagcarry();
  Sequence runchase();

 private:
  /// Shows or hides `Sphersensor1` to `Sphersensor<count>`.
  void showSensors(int count, bool shown);
  /// The punch and kick with their lock-out: `flag` is the entry point's, `state` its animation.
  void attackWithLockout(bool& flag, std::string_view state);

  /// Starts `Gemeover`, the sequence of the loss, every frame while the player is dead. At
  /// time scale 0 a new one would wait for the very instant the one already waiting waits
  /// for, with the same steps, so it joins that one (SequenceScheduler::join) instead of
  /// holding a sequence of its own (the lose panel may stay up all night); the waiting one
  /// then performs its steps once for itself and once for each start that joined it.
  void startGemeover();
  SequenceHandle waitingGemeover_;
  double waitingGemeoverSince_ = 0.0;
  /// Where the Gemeover started last keeps its own handle, in its coroutine frame.
  SequenceHandle* lastGemeoverSelf_ = nullptr;
};

}  // namespace sf
