#pragma once
// The character kit's AI fighter: a character base that sees, chases, fights, dodges and
// dies on its own. The game's enemy classes build on it and leave these behaviours as they
// are.
//
// Perception. Every `findTargetInterval` seconds it asks the physics world for the colliders
// within `viewDistance` of it (an overlap query, so the cost grows with what is near, not
// with the scene) and takes the nearest object tagged "Player" (the collider's object or a
// parent) that lies within half of `fieldOfView` of its heading (about the vertical axis)
// and in plain sight: the line from its eyes (`eyeHeight` up) to the target's middle
// (`targetHeight` up) meets no collider on `obstacleLayers` other than the target's own and
// its own. Once it has a target it keeps it while it stays within `viewDistance`, seen or not.
//
// Chase and melee. Every `updatePathInterval` seconds the navigation agent is sent to the
// target. Within `attackDistance` (flat distance) the agent stops, the character faces the
// target and attacks every `attackInterval` seconds: the animator's int "AttackID" is set to
// a seeded random attack in [0, `attackCount`), the trigger "WeakAttack" fires, and the melee
// manager on the character opens its timed hit window. The animator's float "InputVertical"
// follows the agent's speed (0 to 1 of `chaseSpeed`). While its animator's "isDead" is set
// and its health lasts (a game rule has dropped it), it stands still and does not attack.
//
// Taking a hit (`TakeDamage`). Ignored while rolling, once the health is used up or while
// the animator is disabled. Unless the record ignores defence or movement is locked, the
// dodge check rolls the runtime's seeded random: below `dodgeChance` the character rolls
// aside (state "Roll", `rollDuration` seconds at `rollSpeed`) and the hit is ignored.
// Otherwise the health drops by the damage value and the health bar shows it; with an
// enabled animator, no ragdoll asked for and no roll, the animator gets "HitDirection" (the
// hit angle, degrees) and either the recoil ("RecoilID", "TriggerRecoil") or, with
// `hitReaction`, the reaction ("ReactionID", "TriggerReaction"), then "ResetState". Then the
// damage event, and the ragdoll when the record asks for it.
//
// Death. At 0 health or less (noticed each frame) the character base's death plays (the
// "isDead" parameter, the death state, the death listeners and `onDead`); hit and attack
// triggers still pending are dropped, so the death state stays; the agent and the
// hit windows stop, the AI's routines end, the ragdoll takes over when `useRagdollOnDeath`,
// and with `removeComponentsAfterDie` the agent, melee manager and colliders of the object
// are removed.
//
// The AI runs as three timed sequences started at start (`startAIRoutines`): the state
// routine (every frame), the target search and the destination routine, so a game class
// that replaces the per-frame step leaves them running; they start again when a hidden
// enemy is shown. A steady frame allocates nothing.

#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/kit/CharacterBase.h"

namespace sf {

class Animator;
class Collider;
class HealthBar;
class MeleeManager;
class NavAgent;

/// What the AI is doing: no target, walking to it, fighting it, dead.
enum class AIState { Idle, Chase, Attack, Dead };
/// "Idle", "Chase", "Attack", "Dead".
std::vector<std::string> choiceNames(AIState);

class AIMotor : public CharacterBase, public MeleeFighter {
  SF_COMPONENT(AIMotor, CharacterBase)
 public:
  static void describe(TypeBuilder<AIMotor>& t);

  // Authored: perception (world units, degrees, seconds).
  float viewDistance = 10.0f;
  float fieldOfView = 120.0f;
  float eyeHeight = 1.6f;
  float targetHeight = 1.0f;
  LayerMask obstacleLayers = LayerMask::all();
  float findTargetInterval = 0.2f;
  // Authored: chase and melee.
  float chaseSpeed = 3.5f;
  float attackDistance = 1.2f;
  float updatePathInterval = 0.25f;
  float attackInterval = 1.5f;
  int attackCount = 1;
  // Authored: dodge (chance per hit, 0..1) and death.
  float dodgeChance = 0.0f;
  float rollSpeed = 4.0f;
  float rollDuration = 0.6f;
  bool useRagdollOnDeath = false;
  bool removeComponentsAfterDie = false;
  /// Raised when a hit asks for the ragdoll; and when a trigger volume is entered.
  Event onActiveRagdoll;
  Event onActionEnter;

  // State.
  Ref<SceneObject> currentTarget;
  bool canSeeTarget = false;
  AIState state = AIState::Idle;
  bool isRolling = false;
  bool lockMovement = false;
  float attackTimer = 0.0f;
  Ref<NavAgent> agent;
  Ref<MeleeManager> meleeManager;
  Ref<HealthBar> healthBar;

  // Roles.
  void TakeDamage(const DamageRecord& damage, bool hitReaction = true) override;
  void OnReceiveAttack(const DamageRecord& damage, MeleeFighter* attacker) override;
  CharacterBase* Character() override { return this; }

  // Engine-driven steps: the kit's own, for enemies without a game class on top.
  void onStart() override;
  /// Starts the routines again when the object is shown after having been hidden (hiding
  /// ends sequences), once the AI has started.
  void onEnable() override;
  void onTriggerEnter(Collider& other) override;

  /// The target search, now (the search routine runs it every `findTargetInterval`).
  void findTarget();
  /// Whether `target` is within the view cone and in plain sight now.
  bool canSee(const SceneObject& target) const;
  /// The signed angle, degrees in (-180, 180], from the heading to `point` about the
  /// vertical axis (positive to the right).
  float hitAngle(const Vec3& point) const;
  /// The dodge: a roll of the seeded random below `dodgeChance` starts a roll; returns
  /// whether it did.
  bool checkDodge();
  /// Rolls aside for `rollDuration` seconds.
  void Roll();

 protected:
  /// The kit's initialisation: health, the agent, melee manager and health bar, the death.
  void initAI();
  /// Starts the state, target-search and destination routines (those not running).
  void startAIRoutines();
  /// A hit is ignored: rolling, health used up, or the animator disabled.
  bool ignoresHit() const;
  /// The dodge check of a hit that does not ignore defence, when movement is free.
  bool dodges(const DamageRecord& damage);
  /// The animator may react to the hit: it exists and is enabled, no ragdoll is asked for
  /// and no roll is on.
  bool canReact(const DamageRecord& damage) const;
  /// The damage event, and the ragdoll's when the record asks for it.
  void raiseDamageEvents(const DamageRecord& damage);
  /// A hit that was not ignored or dodged, in order: the health and its recovery delay, the
  /// health bar, the hit animation when the animator may react (the hit direction, then the
  /// recoil, or `beforeReaction` and the reaction; then the state reset), the damage events.
  void applyHit(const DamageRecord& damage, bool hitReaction);
  /// Runs in `applyHit` just before the reaction's parameters are set; game rules that come
  /// at that point of a hit override it. The kit does nothing here.
  virtual void beforeReaction(const DamageRecord& /*damage*/) {}

  Sequence AIStateRoutine();
  Sequence FindTargetRoutine();
  Sequence DestinationRoutine();

 private:
  /// Whether its animator shows it dead ("isDead") while it still lives.
  static bool lyingDown(const Animator* anim);
  void updateState(float dt);
  void updateRoll(float dt);
  void attack();
  void die();
  /// How many of its own colliders the line of sight may pass before it counts as blocked.
  static constexpr int kMaxOwnCollidersOnLine = 8;
  std::vector<Collider*> candidates_;
  SequenceHandle routines_[3]{};
  bool routinesStarted_ = false;
  float rollTimer_ = 0.0f;
  float rollSide_ = 1.0f;
};

}  // namespace sf
