#pragma once
// The character kit's third-person motor: how a character moves over the ground.
//
// The motor turns a movement input vector (x to the right, z ahead, each -1..1) into a walk,
// run or sprint relative to the main camera's view (its forward flattened onto the ground),
// or relative to the world axes when the scene has no main camera. In free locomotion the
// character turns toward where it walks; while strafing it keeps facing the camera's view
// and steps sideways. The movement actions (sprint, crouch, strafe, jump, roll) are asked
// for by an input component and checked here against the character's state.
//
// Collisions. The motor moves the object's transform itself (a character carries a
// kinematic body so that trigger volumes see it) and keeps the upright capsule described
// by `capsuleRadius` and `capsuleHeight` out of every non-trigger collider on the
// `blockingLayers`: before each move it sweeps two spheres (at the capsule's lower and upper
// ends) along the move through the scene's physics world, stops short of the first hit and
// slides along what it hit. `groundCheck` finds the ground below the feet; without ground
// the character falls with `gravity` and is not grounded. In a scene without a physics
// world nothing blocks and the character stays grounded at its height.
//
// The motor does nothing by itself per frame: the kit's end-of-frame loop
// (CharacterAnimatorLayer) calls `updateMotor` once per frame with the frame's scaled time.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/kit/CharacterBase.h"

namespace sf {

/// How the character may move: turning freely and strafing on demand, only strafing (always
/// facing the camera's view), or only turning freely.
enum class LocomotionType { FreeWithStrafe, OnlyStrafe, OnlyFree };
/// "FreeWithStrafe", "OnlyStrafe", "OnlyFree".
std::vector<std::string> choiceNames(LocomotionType);

class ThirdPersonMotor : public CharacterBase {
  SF_COMPONENT(ThirdPersonMotor, CharacterBase)
 public:
  static void describe(TypeBuilder<ThirdPersonMotor>& t);

  // Authored.
  LocomotionType locomotionType = LocomotionType::FreeWithStrafe;
  /// Speeds over the ground, world units per second. Walking is used for a small input
  /// (magnitude up to `walkInputLimit`) and while crouching.
  float walkSpeed = 1.5f;
  float runningSpeed = 3.5f;
  float sprintSpeed = 6.0f;
  float walkInputLimit = 0.5f;
  /// Turning toward the walking direction in free locomotion, degrees per second.
  float rotationSpeed = 720.0f;
  /// Height of a jump, world units; horizontal speed in the air, world units per second.
  float jumpHeight = 1.0f;
  float airSpeed = 3.0f;
  /// 0..1: how much the input steers the character in the air (0 keeps the take-off
  /// velocity, 1 follows the input at once).
  float airControl = 0.5f;
  /// Downward acceleration while not grounded, world units per second squared.
  float gravity = 9.81f;
  /// The roll: forward speed and duration in seconds of scaled time.
  float rollSpeed = 5.0f;
  float rollDuration = 0.8f;
  /// Stamina spent per second of sprint, and per jump and roll; regained per second.
  float sprintStamina = 30.0f;
  float jumpStamina = 30.0f;
  float rollStamina = 25.0f;
  float staminaRecovery = 40.0f;
  /// The character's upright capsule, feet at the object's origin; world units.
  float capsuleRadius = 0.3f;
  float capsuleHeight = 1.8f;
  /// Steps up to this height are walked over; the ground is looked for this far below too.
  float stepOffset = 0.3f;
  /// Layers whose colliders block movement and count as ground.
  LayerMask blockingLayers = LayerMask::all();

  // State.
  /// Movement input: x to the right, z ahead, each -1..1 (y unused).
  Vec3 input{0.0f};
  bool isStrafing = false;
  bool isSprinting = false;
  bool isCrouching = false;
  bool isJumping = false;
  /// The roll is in progress.
  bool isRolling = false;
  bool isGrounded = true;
  /// A ragdoll has taken over the body; the motor stands still.
  bool ragdolled = false;
  /// An action of the game plays (set by game code or by state tags, see CharacterAnimatorLayer).
  bool customAction = false;
  /// Movement and turning are locked (input is ignored).
  bool lockMovement = false;
  /// While strafing the motor keeps the character facing the camera's view. An input that
  /// turns the character with the camera itself (the melee combat input) switches this off.
  bool strafeFacesCamera = true;
  /// The world direction of the last move, scaled by its input magnitude (0..1).
  Vec3 moveDirection{0.0f};
  /// The speed of the last move over the ground, world units per second.
  float moveSpeed = 0.0f;
  /// Upward speed, world units per second (negative while falling).
  float verticalVelocity = 0.0f;

  // Movement actions.
  /// Sprints while `value` is true, the character moves freely on the ground and stamina
  /// lasts; false stops the sprint.
  void Sprint(bool value);
  /// Toggles crouching (only on the ground and outside an action).
  void Crouch();
  /// Toggles strafing, when the locomotion type allows both ways of moving.
  void Strafe();
  /// Jumps when grounded, standing, outside an action and with stamina left.
  void Jump();
  /// Rolls forward for `rollDuration`, when grounded, outside an action and with stamina left.
  void Roll();
  /// The in-an-action test: a roll, a jump or a custom action is in progress.
  bool isInAnAction() const { return isRolling || isJumping || isInCustomAction(); }
  /// A custom action of the game is in progress: the flag (the animator layer adds tagged
  /// states). The character does not walk or turn meanwhile.
  virtual bool isInCustomAction() const { return customAction; }
  /// Turns the character at once to face `target` (about the vertical axis only).
  void RotateToTarget(const SceneObject& target);
  /// Turns the character at once to the heading of `reference` (about the vertical axis).
  void RotateWithAnotherTransform(const SceneObject& reference);

  /// The kit's set-up: health, stamina, and the standing state. Runs once; later calls do
  /// nothing. The input component calls it at its start, the update loop when nobody did.
  void initMotor();
  bool motorInitialised() const { return initialised_; }
  /// Moves the character by the current input for `dt` seconds of scaled time.
  void updateMotor(double dt);

  /// The world direction for a movement input, relative to the main camera's view (flattened)
  /// or to the world axes without one; its length is the input's, at most 1.
  Vec3 worldMoveDirection(const Vec3& moveInput) const;
  /// How far the capsule standing at `feet` can move along unit `direction`, up to
  /// `maxDistance`, before it touches a blocking collider; `hitNormal` receives the
  /// (horizontal) normal of what stops it. The one place movement asks the physics world.
  float freeDistance(const Vec3& feet, const Vec3& direction, float maxDistance,
                     Vec3* hitNormal = nullptr) const;
  /// The height of the ground below `feet`, looked for from `stepOffset` above down to
  /// `maxDrop` below; nullopt without ground. A scene without a physics world answers the
  /// feet's own height.
  std::optional<float> groundCheck(const Vec3& feet, float maxDrop) const;

 protected:
  /// The roll's movement, started by Roll.
  Sequence RollMovement();
  /// Moves horizontally by `delta` (world units), sliding along what blocks.
  void moveBlocked(const Vec3& delta);

 private:
  void updateStamina(float dt);
  void updateVertical(float dt);
  void turnToward(const Vec3& direction, float maxDegrees);
  bool initialised_ = false;
  Vec3 airVelocity_{0.0f};  // horizontal velocity carried through the air
};

}  // namespace sf
