/*
 * Runs an enemy from three sequences that meet in `currentTarget`. The search routine fills or
 * clears it, the destination routine sends the agent to it, and the per-frame state routine picks
 * idling, chasing or attacking and stops or releases the agent to match. Hits come in through
 * `TakeDamage`, which lowers the health but leaves death to the `checkDeath` call in
 * `updateState`. Death reaches `die` through the listener that `initAI` registers, so `initAI` has
 * to run before the routines start.
 */
#include "platform/kit/AIMotor.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/kit/HealthBar.h"
#include "platform/kit/MeleeManager.h"
#include "platform/kit/Ragdoll.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace sf {

SF_DEFINE_COMPONENT(AIMotor)

std::vector<std::string> choiceNames(AIState) { return {"Idle", "Chase", "Attack", "Dead"}; }

void AIMotor::describe(TypeBuilder<AIMotor>& t) {
  t.summary(
      "The kit's AI fighter: sees the player, chases him over the mesh, fights, dodges, dies.");
  t.field("viewDistance", &AIMotor::viewDistance);
  t.field("fieldOfView", &AIMotor::fieldOfView);
  t.field("eyeHeight", &AIMotor::eyeHeight);
  t.field("targetHeight", &AIMotor::targetHeight);
  t.field("obstacleLayers", &AIMotor::obstacleLayers);
  t.field("findTargetInterval", &AIMotor::findTargetInterval);
  t.field("chaseSpeed", &AIMotor::chaseSpeed);
  t.field("attackDistance", &AIMotor::attackDistance);
  t.field("updatePathInterval", &AIMotor::updatePathInterval);
  t.field("attackInterval", &AIMotor::attackInterval);
  t.field("attackCount", &AIMotor::attackCount);
  t.field("dodgeChance", &AIMotor::dodgeChance);
  t.field("rollSpeed", &AIMotor::rollSpeed);
  t.field("rollDuration", &AIMotor::rollDuration);
  t.field("useRagdollOnDeath", &AIMotor::useRagdollOnDeath);
  t.field("removeComponentsAfterDie", &AIMotor::removeComponentsAfterDie);
  t.field("onActiveRagdoll", &AIMotor::onActiveRagdoll);
  t.field("onActionEnter", &AIMotor::onActionEnter);
  t.state("currentTarget", &AIMotor::currentTarget);
  t.state("canSeeTarget", &AIMotor::canSeeTarget);
  t.state("state", &AIMotor::state);
  t.state("isRolling", &AIMotor::isRolling);
  t.state("lockMovement", &AIMotor::lockMovement);
  t.state("attackTimer", &AIMotor::attackTimer);
  t.state("agent", &AIMotor::agent);
  t.state("meleeManager", &AIMotor::meleeManager);
  t.state("healthBar", &AIMotor::healthBar);
  t.sequence("AIStateRoutine", &AIMotor::AIStateRoutine);
  t.sequence("FindTargetRoutine", &AIMotor::FindTargetRoutine);
  t.sequence("DestinationRoutine", &AIMotor::DestinationRoutine);
}

// ---- start ----------------------------------------------------------------------------

void AIMotor::onStart() {
  initAI();
  startAIRoutines();
}

// The components are looked up once and kept as references; later uses test them for null, so an
// enemy without an agent, melee manager or health bar still runs.
void AIMotor::initAI() {
  initCharacter();
  agent = getComponent<NavAgent>();
  if (NavAgent* a = agent.get()) a->setSpeed(chaseSpeed);
  meleeManager = getComponent<MeleeManager>();
  healthBar = sceneObject().getComponentInChildren<HealthBar>(true);
  candidates_.reserve(64);
  listenDeath([this](CharacterBase&) { die(); });
}

void AIMotor::startAIRoutines() {
  // Set even for a dead character, and before any sequence starts: it tells `onEnable` that
  // `initAI` has been done.
  routinesStarted_ = true;
  if (isDead) return;
  Sequence (AIMotor::*const routines[3])() = {&AIMotor::AIStateRoutine, &AIMotor::FindTargetRoutine,
                                              &AIMotor::DestinationRoutine};
  for (int i = 0; i < 3; ++i) {
    // A routine that is still running keeps its handle. Without this test a second call would
    // leave two copies running, and the attack timer would count down twice a frame.
    if (routines_[i] && scene().sequences().running(routines_[i])) continue;
    routines_[i] = startSequence(routines[i]);
  }
}

void AIMotor::onEnable() {
  if (routinesStarted_) startAIRoutines();
}

void AIMotor::onTriggerEnter(Collider& /*other*/) {
  if (!onActionEnter.listeners.empty()) onActionEnter.invoke(runtime(), sceneObject().path());
}

// ---- routines -------------------------------------------------------------------------

Sequence AIMotor::AIStateRoutine() {
  while (!isDead) {
    // A disabled component skips its work but keeps the sequence alive, so it resumes without a
    // restart.
    if (enabled()) updateState(static_cast<float>(runtime().deltaTime()));
    co_await nextFrame();
  }
}

Sequence AIMotor::FindTargetRoutine() {
  while (!isDead) {
    if (enabled()) findTarget();
    co_await waitSeconds(findTargetInterval);
  }
}

Sequence AIMotor::DestinationRoutine() {
  while (!isDead) {
    // Both references are resolved anew after each wait, because the agent or the target may have
    // gone while the sequence was suspended.
    NavAgent* a = agent.get();
    SceneObject* target = currentTarget.get();
    if (enabled() && a && target) a->setDestination(target->position());
    co_await waitSeconds(updatePathInterval);
  }
}

void AIMotor::updateState(float dt) {
  // Death is settled first, so a character found dead here neither recovers health nor acts in the
  // same frame.
  checkDeath();
  if (isDead) return;
  recoverHealth(dt);
  // Comes before the choices below, so the frame that ends a roll can already release the agent
  // and attack.
  updateRoll(dt);
  NavAgent* a = agent.get();
  Animator* anim = characterAnimator();
  SceneObject* target = currentTarget.get();
  if (lyingDown(anim)) {
    // Down as if dead while its health lasts: it lies still and lands no blows.
    if (a) a->setStopped(true);
    if (MeleeManager* melee = meleeManager.get(); melee && melee->attacking) melee->breakAttack();
  } else if (!target) {
    state = AIState::Idle;
    if (a) a->setStopped(true);
  } else {
    // Height is left out: a target 1 unit ahead and 3 units up is at distance 1 and within the
    // default reach of 1.2.
    Vec3 flat = target->position() - sceneObject().position();
    flat.y = 0.0f;
    if (glm::length(flat) <= attackDistance) {
      state = AIState::Attack;
      if (a) a->setStopped(true);
      // No turning during a roll, since `updateRoll` moves along the character's right and a turn
      // would bend its path. A target at almost the same spot gives no direction to face.
      if (!isRolling && glm::length(flat) > 1e-4f)
        sceneObject().setRotation(math::lookRotation(flat));
      // Counts down only while the target is in reach and the character is not lying down. It
      // starts at 0, so the first blow falls on the first free frame in reach; if a roll or a
      // movement lock holds it back, it falls as soon as that ends.
      attackTimer -= dt;
      if (attackTimer <= 0.0f && !isRolling && !lockMovement) {
        attack();
        attackTimer = attackInterval;
      }
    } else {
      state = AIState::Chase;
      if (a) a->setStopped(isRolling || lockMovement);
    }
  }
  if (anim) {
    const float speed = a ? glm::length(a->velocity()) : 0.0f;
    // At the default `chaseSpeed` of 3.5, a speed of 1.75 gives 0.5. A `chaseSpeed` of 0 gives 0
    // instead of a division by zero.
    anim->setFloat("InputVertical", chaseSpeed > 0.0f ? std::min(speed / chaseSpeed, 1.0f) : 0.0f);
  }
}

bool AIMotor::lyingDown(const Animator* anim) {
  return anim && anim->hasParameter("isDead") && anim->getBool("isDead").value_or(false);
}

void AIMotor::attack() {
  // The upper bound is excluded, so a count of 3 yields 0, 1 or 2. A count of 0 or less is treated
  // as 1 and yields 0.
  const int id = runtime().service<Random>().range(0, std::max(attackCount, 1));
  if (Animator* anim = characterAnimator()) {
    anim->setInt("AttackID", id);
    anim->setTrigger("WeakAttack");
  }
  if (MeleeManager* melee = meleeManager.get()) melee->beginAttack();
}

// ---- perception -----------------------------------------------------------------------

namespace {
/// The object tagged "Player" that a collider belongs to (its own object or a parent).
SceneObject* playerOf(SceneObject& o) {
  for (SceneObject* p = &o; p; p = p->parent())
    if (p->compareTag("Player")) return p;
  return nullptr;
}
bool within(const SceneObject& o, const SceneObject& root) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p == &root) return true;
  return false;
}
}  // namespace

// Keeps or drops the current target first, then searches. `canSeeTarget` follows the line of sight
// even for a kept target, so it can be false while `currentTarget` is set.
void AIMotor::findTarget() {
  const Vec3 here = sceneObject().position();
  if (SceneObject* target = currentTarget.get()) {
    // An engaged target is kept while it stays within reach, seen or not.
    canSeeTarget = canSee(*target);
    if (target->activeInHierarchy() && math::distance(here, target->position()) <= viewDistance)
      return;
    // A target that is hidden or out of range is dropped, and the search below runs in the same
    // call.
    currentTarget.reset();
  }
  Physics::overlapSphere(scene(), here, viewDistance, candidates_);
  SceneObject* best = nullptr;
  float bestDistance = 0.0f;
  for (Collider* c : candidates_) {
    SceneObject* player = playerOf(c->sceneObject());
    if (!player || player == best) continue;
    const float d = math::distance(here, player->position());
    // The distance is measured again because a collider can reach into the sphere while its
    // player's position lies outside. `canSee` comes last, so its line casts are spent only on a
    // player nearer than the best so far.
    if (d > viewDistance || (best && d >= bestDistance) || !canSee(*player)) continue;
    best = player;
    bestDistance = d;
  }
  canSeeTarget = best != nullptr;
  if (best) currentTarget = best;
}

bool AIMotor::canSee(const SceneObject& target) const {
  const SceneObject& self = sceneObject();
  const Vec3 here = self.position();
  Vec3 flat = target.position() - here;
  flat.y = 0.0f;
  // Half the angle to each side: 120 allows 60 degrees left or right. A target straight above or
  // below has no flat direction and skips this test.
  if (glm::length(flat) > 1e-4f && std::abs(hitAngle(target.position())) > fieldOfView * 0.5f)
    return false;
  const Vec3 eye = here + math::kUp * eyeHeight;
  const Vec3 aim = target.position() + math::kUp * targetHeight;
  // The nearest collider on the line decides, except the enemy's own (its capsule, its body
  // parts): the line goes on past them, so an arm in front of its eyes does not let it see
  // through the wall behind.
  const Vec3 line = aim - eye;
  if (glm::length(line) < 1e-4f) return true;
  // Each new cast starts a thousandth of a unit beyond the last hit, not on the surface just met.
  const Vec3 step = glm::normalize(line) * 1e-3f;
  Vec3 from = eye;
  for (int i = 0; i < kMaxOwnCollidersOnLine; ++i) {
    auto hit = Physics::linecast(scene(), from, aim, obstacleLayers);
    // An empty line counts as seen, so the target needs no collider on `obstacleLayers`.
    if (!hit || within(*hit->object, target)) return true;
    if (!within(*hit->object, self)) return false;
    from = hit->point + step;
  }
  return false;
}

float AIMotor::hitAngle(const Vec3& point) const {
  Vec3 to = point - sceneObject().position();
  Vec3 ahead = sceneObject().forward();
  to.y = 0.0f;
  ahead.y = 0.0f;
  if (glm::length(to) < 1e-6f || glm::length(ahead) < 1e-6f) return 0.0f;
  // Left-handed, y up: the cross product's y is positive when `to` is to the right.
  const float cross = ahead.z * to.x - ahead.x * to.z;
  const float dot = ahead.x * to.x + ahead.z * to.z;
  // Facing (0, 0, 1), a point one unit along +x gives cross 1 and dot 0, so 90 degrees; along -x
  // it gives -90. Only the ratio matters, so neither vector is normalised.
  return glm::degrees(std::atan2(cross, dot));
}

// ---- dodge ----------------------------------------------------------------------------

bool AIMotor::checkDodge() {
  if (dodgeChance <= 0.0f) return false;
  // With a chance of 0.25, a draw of 0.2 rolls and a draw of 0.25 does not. A chance of 0 returns
  // above without using up a number from the seeded sequence.
  if (runtime().service<Random>().range(0.0f, 1.0f) >= dodgeChance) return false;
  Roll();
  return true;
}

// Picks left (-1) or right (1) with equal chance and breaks off an attack in progress. The
// movement itself happens in `updateRoll`; calling this again during a roll restarts the timer.
void AIMotor::Roll() {
  isRolling = true;
  rollTimer_ = rollDuration;
  rollSide_ = runtime().service<Random>().range(0, 2) == 0 ? -1.0f : 1.0f;
  if (MeleeManager* melee = meleeManager.get()) melee->breakAttack();
  if (hasAnimatorState("Roll")) characterAnimator()->play("Roll");
}

void AIMotor::updateRoll(float dt) {
  if (!isRolling) return;
  // Moves the object directly, not through the agent. With the defaults, 4 units a second for 0.6
  // seconds comes to about 2.4 units.
  sceneObject().translate(sceneObject().right() * (rollSide_ * rollSpeed * dt));
  rollTimer_ -= dt;
  if (rollTimer_ <= 0.0f) isRolling = false;
}

// ---- damage ---------------------------------------------------------------------------

bool AIMotor::ignoresHit() const {
  const Animator* anim = characterAnimator();
  // Only a disabled animator blocks hits; a character with no animator can still be hurt.
  return isRolling || currentHealth <= 0.0f || (anim && !anim->enabled());
}

bool AIMotor::dodges(const DamageRecord& damage) {
  // `checkDodge` starts the roll itself, so it stands last: a hit that cannot be dodged neither
  // draws a number nor sets off a roll.
  return !damage.ignoreDefense && !lockMovement && checkDodge();
}

bool AIMotor::canReact(const DamageRecord& damage) const {
  const Animator* anim = characterAnimator();
  return anim && anim->enabled() && !damage.activeRagdoll && !isRolling;
}

void AIMotor::raiseDamageEvents(const DamageRecord& damage) {
  notifyDamage(damage);
  if (!damage.activeRagdoll) return;
  if (!onActiveRagdoll.listeners.empty()) onActiveRagdoll.invoke(runtime(), sceneObject().path());
  if (Ragdoll* ragdoll = getComponent<Ragdoll>()) ragdoll->ActivateRagdoll();
}

void AIMotor::TakeDamage(const DamageRecord& damage, bool hitReaction) {
  if (ignoresHit() || dodges(damage)) return;
  applyHit(damage, hitReaction);
}

void AIMotor::applyHit(const DamageRecord& damage, bool hitReaction) {
  // Every hit that lands restarts the wait before health recovers.
  currentHealthRecoveryDelay = healthRecoveryDelay;
  currentHealth -= static_cast<float>(damage.damageValue);
  if (HealthBar* bar = healthBar.get()) bar->Damage(static_cast<float>(damage.damageValue));
  if (canReact(damage)) {
    // `canReact` has just established that the animator exists.
    Animator& anim = *characterAnimator();
    const SceneObject* sender = damage.sender.get();
    // The cast drops the fraction, so -37.8 becomes -37. A hit without a sender counts as coming
    // from straight ahead.
    anim.setInt("HitDirection", static_cast<int>(sender ? hitAngle(sender->position()) : 0.0f));
    if (!hitReaction) {
      anim.setInt("RecoilID", damage.recoilId);
      anim.setTrigger("TriggerRecoil");
    } else {
      beforeReaction(damage);
      anim.setInt("ReactionID", damage.reactionId);
      anim.setTrigger("TriggerReaction");
    }
    anim.setTrigger("ResetState");
  }
  // Raised even when the animator could not react, and after the health has dropped, so listeners
  // see the new value.
  raiseDamageEvents(damage);
}

void AIMotor::OnReceiveAttack(const DamageRecord& damage, MeleeFighter* /*attacker*/) {
  TakeDamage(damage, true);
}

// ---- death ----------------------------------------------------------------------------

void AIMotor::die() {
  state = AIState::Dead;
  // The fatal hit's recoil or reaction (or an attack) may still wait in the animator: it would
  // take the body out of its death state, and its clip's end would stand it up again.
  if (Animator* anim = characterAnimator()) {
    for (const char* trigger : {"TriggerRecoil", "TriggerReaction", "ResetState", "WeakAttack"})
      if (anim->hasParameter(trigger)) anim->resetTrigger(trigger);
  }
  currentTarget.reset();
  if (NavAgent* a = agent.get()) a->setEnabled(false);
  if (MeleeManager* melee = meleeManager.get()) melee->breakAttack();
  if (useRagdollOnDeath)
    if (Ragdoll* ragdoll = getComponent<Ragdoll>()) ragdoll->ActivateRagdoll();
  if (!removeComponentsAfterDie) return;
  for (const auto& c : sceneObject().components()) {
    // The casts also match derived classes, so every kind of collider on this object goes; those
    // on child objects stay.
    if (dynamic_cast<NavAgent*>(c.get()) || dynamic_cast<MeleeManager*>(c.get()) ||
        dynamic_cast<Collider*>(c.get()))
      scene().destroy(*c);
  }
}

}  // namespace sf
