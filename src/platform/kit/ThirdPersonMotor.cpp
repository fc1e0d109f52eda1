/*
 * Moves a character by writing its transform directly, with physics queries to keep it out of
 * walls and on the ground. Action calls change flags, stamina and take-off velocity; updateMotor
 * then reads them to choose a speed, sweep the horizontal move, turn the character and settle its
 * height. A roll moves through its own sequence but uses the same sweep. Because state carries
 * over between frames, the order of steps within an update matters, from stamina first to the
 * vertical move last.
 */
#include "platform/kit/ThirdPersonMotor.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/services/Camera.h"

namespace sf {

namespace {

// Kept between the capsule and what it touches, so the next sweep does not start inside.
constexpr float kSkin = 0.02f;
// Casts may report a collider of the character's own hierarchy (a child's solid collider);
// they are stepped over this many times before giving up on the sweep.
constexpr int kMaxOwnHits = 3;

// The result is not normalized and is zero for a vertical vector, so callers that need a heading
// check its length.
Vec3 flat(const Vec3& v) { return Vec3{v.x, 0.0f, v.z}; }

// The root itself counts as within; a null object does not, so a hit without an object is treated
// as an obstacle.
bool isWithin(const SceneObject* object, const SceneObject& root) {
  for (const SceneObject* o = object; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

}  // namespace

std::vector<std::string> choiceNames(LocomotionType) {
  return {"FreeWithStrafe", "OnlyStrafe", "OnlyFree"};
}

SF_DEFINE_COMPONENT(ThirdPersonMotor)

void ThirdPersonMotor::describe(TypeBuilder<ThirdPersonMotor>& t) {
  t.summary(
      "The kit's third-person motor: camera-relative walking, running and sprinting, actions, "
      "collisions.");
  t.field("locomotionType", &ThirdPersonMotor::locomotionType);
  t.field("walkSpeed", &ThirdPersonMotor::walkSpeed);
  t.field("runningSpeed", &ThirdPersonMotor::runningSpeed);
  t.field("sprintSpeed", &ThirdPersonMotor::sprintSpeed);
  t.field("walkInputLimit", &ThirdPersonMotor::walkInputLimit);
  t.field("rotationSpeed", &ThirdPersonMotor::rotationSpeed);
  t.field("jumpHeight", &ThirdPersonMotor::jumpHeight);
  t.field("airSpeed", &ThirdPersonMotor::airSpeed);
  t.field("airControl", &ThirdPersonMotor::airControl);
  t.field("gravity", &ThirdPersonMotor::gravity);
  t.field("rollSpeed", &ThirdPersonMotor::rollSpeed);
  t.field("rollDuration", &ThirdPersonMotor::rollDuration);
  t.field("sprintStamina", &ThirdPersonMotor::sprintStamina);
  t.field("jumpStamina", &ThirdPersonMotor::jumpStamina);
  t.field("rollStamina", &ThirdPersonMotor::rollStamina);
  t.field("staminaRecovery", &ThirdPersonMotor::staminaRecovery);
  t.field("capsuleRadius", &ThirdPersonMotor::capsuleRadius);
  t.field("capsuleHeight", &ThirdPersonMotor::capsuleHeight);
  t.field("stepOffset", &ThirdPersonMotor::stepOffset);
  t.field("blockingLayers", &ThirdPersonMotor::blockingLayers);
  t.state("input", &ThirdPersonMotor::input);
  t.state("isStrafing", &ThirdPersonMotor::isStrafing);
  t.state("strafeFacesCamera", &ThirdPersonMotor::strafeFacesCamera);
  t.state("isSprinting", &ThirdPersonMotor::isSprinting);
  t.state("isCrouching", &ThirdPersonMotor::isCrouching);
  t.state("isJumping", &ThirdPersonMotor::isJumping);
  t.state("isRolling", &ThirdPersonMotor::isRolling);
  t.state("isGrounded", &ThirdPersonMotor::isGrounded);
  t.state("ragdolled", &ThirdPersonMotor::ragdolled);
  t.state("customAction", &ThirdPersonMotor::customAction);
  t.state("lockMovement", &ThirdPersonMotor::lockMovement);
  t.state("moveDirection", &ThirdPersonMotor::moveDirection);
  t.state("moveSpeed", &ThirdPersonMotor::moveSpeed);
  t.state("verticalVelocity", &ThirdPersonMotor::verticalVelocity);
  t.sequence("RollMovement", &ThirdPersonMotor::RollMovement);
}

void ThirdPersonMotor::initMotor() {
  // updateMotor calls this every frame, so the guard is what keeps health, stamina and stance from
  // being reset.
  if (initialised_) return;
  initialised_ = true;
  initCharacter();
  isStrafing = locomotionType == LocomotionType::OnlyStrafe;
  isGrounded = true;
  verticalVelocity = 0.0f;
}

// ---- actions ------------------------------------------------------------------------

void ThirdPersonMotor::Sprint(bool value) {
  // Recomputed on each call, so leaving the ground, crouching, strafing or running out of stamina
  // ends a sprint at the next call even with the control held.
  isSprinting = value && isGrounded && !isCrouching && !isStrafing && currentStamina > 0.0f;
}

void ThirdPersonMotor::Crouch() {
  if (!isGrounded || isInAnAction()) return;
  isCrouching = !isCrouching;
  if (isCrouching) isSprinting = false;
}

void ThirdPersonMotor::Strafe() {
  if (locomotionType != LocomotionType::FreeWithStrafe) return;
  isStrafing = !isStrafing;
  if (isStrafing) isSprinting = false;
}

// Any stamina above zero is enough, and the cost may take it below: 5 left minus 30 gives -25,
// which blocks sprint, jump and roll until recovery passes zero. With gravity 9.81 and height 1
// the take-off speed is the root of 19.62, about 4.43.
void ThirdPersonMotor::Jump() {
  if (!isGrounded || isCrouching || isInAnAction() || lockMovement || currentStamina <= 0.0f)
    return;
  currentStamina -= jumpStamina;
  isJumping = true;
  isGrounded = false;
  // The take-off speed that reaches `jumpHeight` under `gravity`.
  verticalVelocity = std::sqrt(2.0f * std::max(gravity, 0.0f) * std::max(jumpHeight, 0.0f));
  // Uses the direction and speed of the last update; the direction carries the input's magnitude,
  // so a half-tilted stick takes off at half the speed.
  airVelocity_ = moveDirection * moveSpeed;
}

void ThirdPersonMotor::Roll() {
  if (!isGrounded || isInAnAction() || lockMovement || currentStamina <= 0.0f) return;
  currentStamina -= rollStamina;
  isCrouching = false;
  startSequence(&ThirdPersonMotor::RollMovement);
}

Sequence ThirdPersonMotor::RollMovement() {
  isRolling = true;
  double left = rollDuration;
  while (left > 0.0) {
    co_await nextFrame();
    // The last step is cut to the time left, so an unblocked roll covers rollSpeed times
    // rollDuration, 5 * 0.8 = 4 units, at any frame rate. Death or a ragdoll stops the movement
    // but the time runs on, so isRolling still clears.
    double dt = std::min(runtime().deltaTime(), left);
    left -= runtime().deltaTime();
    if (!ragdolled && !isDead)
      moveBlocked(flat(sceneObject().forward()) * (rollSpeed * static_cast<float>(dt)));
  }
  isRolling = false;
}

void ThirdPersonMotor::RotateToTarget(const SceneObject& target) {
  Vec3 to = flat(target.position() - sceneObject().position());
  // A target straight above, below or at the same spot gives no heading, and the rotation stays as
  // it is.
  if (math::magnitude(to) > math::kEpsilon) sceneObject().setRotation(math::lookRotation(to));
}

void ThirdPersonMotor::RotateWithAnotherTransform(const SceneObject& reference) {
  Vec3 heading = flat(reference.forward());
  if (math::magnitude(heading) > math::kEpsilon)
    sceneObject().setRotation(math::lookRotation(heading));
}

// ---- movement -----------------------------------------------------------------------

Vec3 ThirdPersonMotor::worldMoveDirection(const Vec3& moveInput) const {
  Vec3 forward = math::kForward;
  Vec3 right = math::kRight;
  if (Camera* cam = Camera::main(scene())) {
    Vec3 f = math::normalized(flat(cam->sceneObject().forward()));
    // A camera looking straight up or down has no heading on the ground; the world axes stay in
    // use then.
    if (math::magnitude(f) > 0.0f) {
      forward = f;
      right = Vec3{f.z, 0.0f, -f.x};  // y up, left-handed: right is forward turned 90 degrees
    }
  }
  Vec3 dir = right * moveInput.x + forward * moveInput.z;
  float len = math::magnitude(dir);
  // Only longer input is shortened: (1, 0, 1) has length 1.41 and becomes 1, so diagonals are no
  // faster, while (0.3, 0, 0.4) keeps its 0.5.
  return len > 1.0f ? dir / len : dir;
}

void ThirdPersonMotor::updateMotor(double dt) {
  initMotor();
  float step = static_cast<float>(dt);
  // Applied every frame, so a change of locomotion type while running takes effect and a toggled
  // stance cannot outlast it.
  if (locomotionType == LocomotionType::OnlyStrafe) isStrafing = true;
  if (locomotionType == LocomotionType::OnlyFree) isStrafing = false;
  // Must come before moveSpeed is rewritten below, since the drain depends on whether the
  // character moved in the last update.
  updateStamina(step);
  // Returns before the vertical step too, so a dead or ragdolled character is neither dropped nor
  // snapped to the ground here.
  if (isDead || ragdolled || step <= 0.0f) {
    moveSpeed = 0.0f;
    return;
  }

  // During a roll the direction is zero, which leaves the horizontal move to RollMovement; gravity
  // and ground contact are still handled below.
  bool canMove = !lockMovement && !isRolling && !isInCustomAction();
  Vec3 dir = canMove ? worldMoveDirection(input) : Vec3{0.0f};
  float amount = math::magnitude(dir);
  moveDirection = dir;

  if (isGrounded) {
    // The chosen speed is scaled again by the input: magnitude 0.4 selects walking and covers 1.5
    // * 0.4 = 0.6 units per second, while moveSpeed still reports 1.5.
    if (isSprinting && amount > 0.0f)
      moveSpeed = sprintSpeed;
    else if (isCrouching || amount <= walkInputLimit)
      moveSpeed = walkSpeed;
    else
      moveSpeed = runningSpeed;
    if (amount > 0.0f)
      moveBlocked(math::normalized(dir) * (moveSpeed * amount * step));
    else
      moveSpeed = 0.0f;
  } else {
    // In the air the take-off velocity carries on, steered by the input as far as air control
    // allows.
    Vec3 wanted = dir * airSpeed;
    // The blend depends on frame time: air control 0.5 and a step of 0.02 s give 0.5 * 0.2 = 0.1,
    // a tenth of the way to the wanted velocity.
    airVelocity_ =
        math::lerp(airVelocity_, wanted, math::clamp01(airControl) * std::min(1.0f, step * 10.0f));
    moveSpeed = math::magnitude(airVelocity_);
    moveBlocked(airVelocity_ * step);
  }

  // Facing the view does not depend on canMove, so a strafing character turns with the camera
  // while standing, locked or rolling, and a roll bends with it.
  if (isStrafing) {
    if (Camera* cam = strafeFacesCamera ? Camera::main(scene()) : nullptr) {
      Vec3 view = flat(cam->sceneObject().forward());
      if (math::magnitude(view) > math::kEpsilon)
        sceneObject().setRotation(math::lookRotation(view));
    }
  } else if (canMove && amount > 0.0f) {
    // At 720 degrees per second a 0.02 s step turns at most 14.4 degrees.
    turnToward(dir, rotationSpeed * step);
  }
  // Comes last so that the ground is looked for under the position reached by the horizontal move.
  updateVertical(step);
}

void ThirdPersonMotor::turnToward(const Vec3& direction, float maxDegrees) {
  Quat target = math::lookRotation(flat(direction));
  sceneObject().setRotation(math::rotateTowards(sceneObject().rotation(), target, maxDegrees));
}

void ThirdPersonMotor::updateStamina(float dt) {
  // Holding sprint without moving costs nothing and falls through to recovery, which pauses during
  // a roll or jump.
  if (isSprinting && moveSpeed > 0.0f) {
    currentStamina -= sprintStamina * dt;
    if (currentStamina <= 0.0f) {
      currentStamina = 0.0f;
      isSprinting = false;
    }
  } else if (!isRolling && !isJumping && currentStamina < maxStamina) {
    currentStamina = std::min(maxStamina, currentStamina + staminaRecovery * dt);
  }
}

void ThirdPersonMotor::updateVertical(float dt) {
  Vec3 feet = sceneObject().position();
  float fall = verticalVelocity < 0.0f ? -verticalVelocity * dt : 0.0f;
  // No ground is looked for on the way up; otherwise the floor just left would end the jump in its
  // first frame.
  bool rising = verticalVelocity > 0.0f;
  std::optional<float> ground =
      rising ? std::nullopt : groundCheck(feet, std::max(fall, stepOffset));
  // A grounded character snaps to ground within the whole search range, which carries it down
  // steps. A falling one needs the ground within this frame's fall plus the skin, or it would be
  // pulled down early by up to stepOffset.
  if (ground && (isGrounded || feet.y - *ground <= fall + kSkin)) {
    // Standing: keep the feet on the ground, stepping up or down small steps.
    sceneObject().setPosition(Vec3{feet.x, *ground, feet.z});
    if (!isGrounded) airVelocity_ = Vec3{0.0f};
    isGrounded = true;
    isJumping = false;
    verticalVelocity = 0.0f;
    return;
  }
  isGrounded = false;
  verticalVelocity -= gravity * dt;
  float dy = verticalVelocity * dt;
  if (dy < 0.0f) {
    // The speed has just grown, so the drop is longer than the one searched above. Cutting it at
    // the ground keeps the feet from passing through; the next update then marks the character as
    // grounded.
    if (auto landing = groundCheck(feet, -dy); landing && feet.y + dy <= *landing)
      dy = *landing - feet.y;
  }
  sceneObject().setPosition(feet + Vec3{0.0f, dy, 0.0f});
  // Walking off an edge has no take-off velocity, so the walking velocity is carried into the
  // fall. A moving jump has already set its own.
  if (!isGrounded && airVelocity_ == Vec3{0.0f}) airVelocity_ = moveDirection * moveSpeed;
}

// Takes one straight sweep and at most one slide; the slide is swept as well but not redirected
// again, so a corner stops the character.
void ThirdPersonMotor::moveBlocked(const Vec3& delta) {
  float length = math::magnitude(delta);
  if (length <= 0.0f) return;
  Vec3 feet = sceneObject().position();
  Vec3 dir = delta / length;
  Vec3 normal{0.0f};
  float free = freeDistance(feet, dir, length, &normal);
  sceneObject().setPosition(feet + dir * free);
  float rest = length - free;
  // The normal stays zero when nothing was hit or the surface has no horizontal normal, and then
  // there is no direction to slide in.
  if (rest <= 0.0f || math::magnitude(normal) <= 0.0f) return;
  // Slide: the rest of the move, along the surface that stopped it.
  Vec3 along = flat(dir - normal * glm::dot(dir, normal)) * rest;
  float slideLength = math::magnitude(along);
  if (slideLength <= math::kEpsilon) return;
  Vec3 from = sceneObject().position();
  Vec3 slideDir = along / slideLength;
  sceneObject().setPosition(from + slideDir * freeDistance(from, slideDir, slideLength));
}

float ThirdPersonMotor::freeDistance(const Vec3& feet, const Vec3& direction, float maxDistance,
                                     Vec3* hitNormal) const {
  const PhysicsSystem* physics = scene().findSystem<PhysicsSystem>();
  if (!physics || maxDistance <= 0.0f) return std::max(maxDistance, 0.0f);
  float radius = std::max(capsuleRadius - kSkin, 0.01f);
  // With the defaults the radius is 0.28 and the centres are at 0.58 and 1.52. The lower sphere's
  // underside is then at 0.3, the step height, so low steps pass beneath it.
  float low = std::min(stepOffset + radius, capsuleHeight * 0.5f);
  float high = std::max(capsuleHeight - radius, low);
  float best = maxDistance;
  for (float height : {low, high}) {
    Vec3 origin = feet + Vec3{0.0f, height, 0.0f};
    float travelled = 0.0f;
    for (int i = 0; i <= kMaxOwnHits; ++i) {
      // The cast reaches one skin past the move so that a wall just beyond still keeps its gap:
      // for a move of 0.10 and a hit at 0.11, the allowed distance is 0.09.
      auto hit = physics->sphereCast(origin + direction * travelled, radius, direction,
                                     maxDistance + kSkin - travelled, blockingLayers);
      if (!hit) break;
      if (isWithin(hit->object, sceneObject())) {
        // Restarts a little past the character's own collider; the distance passed is added back
        // when the allowed move is computed.
        travelled += hit->distance + kSkin;
        continue;
      }
      // A hit closer than the skin gives zero rather than a move backwards. The shorter result of
      // the two heights wins, and the normal comes from that hit.
      float allowed = std::max(0.0f, travelled + hit->distance - kSkin);
      if (allowed < best) {
        best = allowed;
        if (hitNormal) *hitNormal = math::normalized(flat(hit->normal));
      }
      break;
    }
  }
  return best;
}

std::optional<float> ThirdPersonMotor::groundCheck(const Vec3& feet, float maxDrop) const {
  const PhysicsSystem* physics = scene().findSystem<PhysicsSystem>();
  if (!physics) return feet.y;
  Vec3 origin = feet + Vec3{0.0f, stepOffset, 0.0f};
  // The ray starts stepOffset above the feet so that a step up is found as well. With a drop of
  // 0.3 it is 0.62 long and ends 0.32 below the feet.
  float reach = stepOffset + std::max(maxDrop, 0.0f) + kSkin;
  float travelled = 0.0f;
  for (int i = 0; i <= kMaxOwnHits; ++i) {
    auto hit = physics->raycast(origin - math::kUp * travelled, -math::kUp, reach - travelled,
                                blockingLayers);
    if (!hit) return std::nullopt;
    if (!isWithin(hit->object, sceneObject())) return hit->point.y;
    travelled += hit->distance + kSkin;
  }
  // Reached when each cast met the character's own colliders; the caller then treats it as having
  // no ground.
  return std::nullopt;
}

}  // namespace sf
