#pragma once
// The character kit's animator layer: the top of the third-person controller chain
// (CharacterBase -> ThirdPersonMotor -> CharacterAnimatorLayer). It feeds the motor's state
// to the character's animator, answers state-tag questions, keeps the kit's single-instance
// slot for the player controller and runs the kit's end-of-frame update loop.
//
// The update loop is a timed sequence that waits for the end of each frame and then moves
// the character (`updateMotor`), feeds the animator (`updateAnimator`), notices a death
// (`checkDeath`) and recovers health. Because it is a sequence and not a per-frame step, it
// keeps running when a game class replaces the per-frame step. It is started at wake
// (`startUpdateLoop`) and again whenever the object is shown after having been hidden,
// which ends sequences. While the component is disabled a pass does nothing.
//
// Animator parameters fed every pass: "InputVertical" and "InputHorizontal" (the movement
// input, relative to the character's heading while strafing, the input's strength in free
// locomotion), and, when the controller declares them, "IsGrounded", "IsStrafing",
// "IsCrouching", "IsSprinting" and "VerticalVelocity". A roll plays the state "Roll" when a
// layer has it.

#include "platform/core/Singleton.h"
#include "platform/kit/ThirdPersonMotor.h"

namespace sf {

class CharacterAnimatorLayer : public ThirdPersonMotor {
  SF_COMPONENT(CharacterAnimatorLayer, ThirdPersonMotor)
 public:
  static void describe(TypeBuilder<CharacterAnimatorLayer>& t);

  /// Damping of the fed input parameters, seconds.
  float inputDampTime = 0.1f;
  /// A state tag that marks an action of the game (a punch, a pick-up): while a layer is
  /// in a state tagged so, the character is in a custom action and does not walk.
  std::string customActionTag = "CustomAction";

  /// The kit's single-instance slot: the player controller that took it first in the
  /// running scene (see claimInstanceSlot).
  static inline SingletonRef<CharacterAnimatorLayer> instance{"CharacterAnimatorLayer", "instance"};

  /// Whether any layer of the character's animator is in a state tagged `tag`; false
  /// without an animator.
  bool isAnyLayerInTag(std::string_view tag) const;
  bool isInCustomAction() const override;

  /// Feeds the animator the motor's state (see the file comment), for `dt` seconds.
  void updateAnimator(double dt);

  // Engine-driven steps: the kit's own, for characters without a game class on top.
  /// Starts the update loop.
  void onWake() override;
  /// Restarts the update loop after the object was hidden.
  void onEnable() override;
  /// The kit's start: set-up, then the single-instance rule.
  void onStart() override;

 protected:
  /// Starts the end-of-frame update loop unless it runs.
  void startUpdateLoop();
  /// The kit's single-instance rule: when the slot already holds another live controller,
  /// destroys this character's object and returns false. Otherwise takes the slot, appends
  /// " Instance" to the object's name and returns true.
  bool claimInstanceSlot();
  /// One pass of the loop, for tests and for classes that drive the loop themselves.
  void updatePass(double dt);
  Sequence ControllerUpdateLoop();

 private:
  bool hasState(std::string_view state) const;
  SequenceHandle loop_{};
  bool wasRolling_ = false;
};

}  // namespace sf
