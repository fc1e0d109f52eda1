#pragma once
// The kit's AI motor with the game's damage rules (`TakeDamage`):
//  - hits are ignored while rolling, once the health is 0 or less, or while the animator is
//    disabled; unless the hit ignores defence or movement is locked, the kit's dodge may
//    roll it away;
//  - the enemies named "vEnemyAI2", "vEnemyAI4", "vEnemyAI4 (1)", "vEnemyAI4 (2)" and
//    "vEnemyAI3" die from the first hit that lands, whatever its value (their health is set
//    to 0 before the value is taken, so it ends below 0); "vEnemyAI4" and "vEnemyAI4 (1)"
//    log "RemoveEemy", "vEnemyAI3" logs "Youwon" (a log line only);
//  - in "level2" and "level5" a hit with a reaction animation sets off the alarm: every
//    active object tagged "Enemy" stops holding fire (its `LookAt`). Each of them must carry
//    one; at the first that does not, the hit's step ends (after the health was taken, before
//    its log line "EnemyAttakc", reaction and damage event).
//
// A bare motor (not a controller) only looks up, when it starts, the active objects named
// "loseDiloge" and "Youwon"; it does not run the AI.

#include <vector>

#include "platform/kit/AIMotor.h"

namespace sf {

class v_AIMotor : public AIMotor {
  SF_COMPONENT(v_AIMotor, AIMotor)
 public:
  static void describe(TypeBuilder<v_AIMotor>& t);

  // Authored.
  Ref<SceneObject> loseDilogue;
  Ref<SceneObject> youlosepanel;  // no rule reads it
  Ref<SceneObject> youwonpanel;
  // Set by the damage rule in "level2" and "level5".
  std::vector<Ref<SceneObject>> enemy;

  /// The kit's hit with the game's rules: the named enemies die from it, and a hit that
  /// plays the reaction (see `beforeReaction`) sounds the alarm in "level2" and "level5"
  /// and logs "EnemyAttakc" before the reaction's parameters are set.
  void TakeDamage(const DamageRecord& damage, bool hitReaction = true) override;
  void onStart() override;

 private:
  void beforeReaction(const DamageRecord& damage) override;
  /// The named enemies that die from the first hit.
  void namedEnemyRule();
  /// Every "Enemy" of "level2" and "level5" opens fire.
  void soundTheAlarm();
  std::vector<SceneObject*> found_;
};

}  // namespace sf
