#pragma once
// The president, a character with his own physics body. An object tagged "Player" running
// into him wins the level; an object tagged "playerBullet" entering him through a trigger
// volume loses it and is destroyed. Either way he plays "Idle@Roll Kicking", is pushed (200
// along his own up, then 150 along the other object's forward, for one physics step) and 2 s
// later his body is frozen on every axis and the outcome panel shows.
//
// He keeps no state: every such contact pushes him again and starts another panel, so a
// bullet after a winning touch (or the reverse) shows the other panel as well. Without a
// physics body each reaction ends after its log line.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Animator;

class Presidentscript : public Behaviour {
  SF_COMPONENT(Presidentscript, Behaviour)
 public:
  static void describe(TypeBuilder<Presidentscript>& t);

  // Set by the code.
  Ref<Animator> anim;  // the animator on the president's object
  // Authored.
  Ref<SceneObject> youwon;   // the you-won panel
  Ref<SceneObject> YOulose;  // the you-lose panel

  void onStart() override;
  void onCollisionEnter(const Collision& collision) override;
  void onTriggerEnter(Collider& other) override;

  Sequence youwons();
  Sequence youlose();

 private:
  /// The hit: the animation, the log line and the push away from `other`.
  void struckBy(const SceneObject& other);
};

}  // namespace sf
