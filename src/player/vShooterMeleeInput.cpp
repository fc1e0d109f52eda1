/*
 * Turns the gun bindings into an aim state and carries that state into the skeleton, the reticle,
 * the camera and the animator. InputHandle settles isAiming first; UpdateAimBehaviour then poses
 * the arms, tests for obstacles, finds the aim point and fires last. The steps pass their results
 * on through members, so their order matters: aimConditions and aimPosition, written late in one
 * pass, steer the arm in the next. Steps that need a gun look it up again from the weapon manager
 * and return early without one. The blend weights persist between passes and ease toward targets
 * chosen afresh.
 */
#include "player/vShooterMeleeInput.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/MissingReference.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/InputState.h"
#include "platform/kit/AimCanvas.h"
#include "platform/kit/CharacterAnimatorLayer.h"
#include "platform/kit/FollowCamera.h"
#include "platform/kit/HeadTrack.h"
#include "platform/kit/InputBindingField.h"
#include "platform/kit/MeleeManager.h"
#include "platform/kit/WeaponManager.h"
#include "platform/physics/Physics.h"
#include "platform/services/Camera.h"
#include "weapons/vShooterWeapon.h"

namespace sf {

namespace {

// Handed to setFloat along with the step time, so blend parameters such as MoveSet_ID glide to a
// new value instead of jumping.
constexpr float kDampTime = 0.2f;

}  // namespace

SF_DEFINE_COMPONENT(vShooterMeleeInput)

void vShooterMeleeInput::describe(TypeBuilder<vShooterMeleeInput>& t) {
  t.summary(
      "The player's shooter input: aim, fire, reload, camera shoulder and scope view on top of "
      "the melee input; the aim point, aim conditions, reticle, camera states and animator sync.");
  t.placedBefore<HeadTrack>(
      "the head track's aim pass reads the aim that the shooter input's late step sets in the "
      "same frame");
  t.field("aimInput", &vShooterMeleeInput::aimInput);
  t.field("shotInput", &vShooterMeleeInput::shotInput);
  t.field("reloadInput", &vShooterMeleeInput::reloadInput);
  t.field("switchCameraSideInput", &vShooterMeleeInput::switchCameraSideInput);
  t.field("switchScopeViewInput", &vShooterMeleeInput::switchScopeViewInput);
  t.state("shooterManager", &vShooterMeleeInput::shooterManager);
  t.state("rightHand", &vShooterMeleeInput::rightHand);
  t.state("rightUpperArm", &vShooterMeleeInput::rightUpperArm);
  t.state("onlyArmsLayer", &vShooterMeleeInput::onlyArmsLayer);
  t.state("headTrack", &vShooterMeleeInput::headTrack);
  t.state("isAiming", &vShooterMeleeInput::isAiming);
  t.state("aimConditions", &vShooterMeleeInput::aimConditions);
  t.state("isUsingScopeView", &vShooterMeleeInput::isUsingScopeView);
  t.state("isCameraRightSwitched", &vShooterMeleeInput::isCameraRightSwitched);
  t.state("isReloading", &vShooterMeleeInput::isReloading);
  t.state("isEquipping", &vShooterMeleeInput::isEquipping);
  t.state("updateIK", &vShooterMeleeInput::updateIK);
  t.state("aimPosition", &vShooterMeleeInput::aimPosition);
  t.state("lastAimDistance", &vShooterMeleeInput::lastAimDistance);
  t.state("aimWeight", &vShooterMeleeInput::aimWeight);
  t.state("onlyArmsLayerWeight", &vShooterMeleeInput::onlyArmsLayerWeight);
  t.state("rightRotationWeight", &vShooterMeleeInput::rightRotationWeight);
  t.state("lIKWeight", &vShooterMeleeInput::lIKWeight);
  t.state("upperArmRotation", &vShooterMeleeInput::upperArmRotation);
  t.state("handRotation", &vShooterMeleeInput::handRotation);
  // Reads "none" until UpdateLeftIK first gets past its gun and useLeftIK checks, because that
  // step makes the solver.
  t.runtimeField("leftIK", "two-bone IK solver or none", [](const vShooterMeleeInput& in) {
    if (!in.leftIK) return std::string("none");
    return std::string(in.leftIK->valid() ? "the left hand's chain" : "an incomplete chain");
  });
  // The entry points and steps, callable by name (a scenario's `call`, say).
  t.op("InputHandle", &vShooterMeleeInput::InputHandle);
  t.op("AimInput", &vShooterMeleeInput::AimInput);
  t.op("ShotInput", &vShooterMeleeInput::ShotInput);
  t.op("ReloadInput", &vShooterMeleeInput::ReloadInput);
  t.op("SwitchCameraSide", &vShooterMeleeInput::SwitchCameraSide);
  t.op("SwitchScopeViewInput", &vShooterMeleeInput::SwitchScopeViewInput);
  t.op("BlockingInput", &vShooterMeleeInput::BlockingInput);
  t.op("UpdateAimBehaviour", &vShooterMeleeInput::UpdateAimBehaviour);
  t.op("SetHeadTrackOffSet", &vShooterMeleeInput::SetHeadTrackOffSet);
  t.op("RotateRightArm", &vShooterMeleeInput::RotateRightArm);
  t.op("RotateRightHand", &vShooterMeleeInput::RotateRightHand);
  t.op("CheckAimCondiction", &vShooterMeleeInput::CheckAimCondiction);
  t.op("UpdateLeftIK", &vShooterMeleeInput::UpdateLeftIK);
  t.op("UpdateAimPosition", &vShooterMeleeInput::UpdateAimPosition);
  t.op("UpdateAimHud", &vShooterMeleeInput::UpdateAimHud);
  t.op("UpdateCameraStates", &vShooterMeleeInput::UpdateCameraStates);
  t.op("UpdateMeleeAnimations", &vShooterMeleeInput::UpdateMeleeAnimations);
  t.op("UpdateShooterAnimations", &vShooterMeleeInput::UpdateShooterAnimations);
}

// ---- look-ups -----------------------------------------------------------------------

vShooterWeapon* vShooterMeleeInput::weapon() const {
  // The manager holds its weapon as a general component. One of another type fails the cast and
  // counts as no gun, just like an empty hand or a missing manager.
  const WeaponManager* manager = shooterManager.get();
  Component* gun = manager ? manager->currentWeapon.get() : nullptr;
  return gun ? dynamic_cast<vShooterWeapon*>(gun) : nullptr;
}

bool vShooterMeleeInput::hasWeapon() const { return weapon() != nullptr; }

// Reads cc unchecked, so the character layer must have been found before this is called;
// InputHandle returns early when it is missing.
bool vShooterMeleeInput::inAction() const { return cc->isRolling || cc->isInCustomAction(); }

AimCanvas* vShooterMeleeInput::aimCanvas() {
  // A failed search is not remembered: without a canvas each call searches the scene again, so one
  // that becomes active later is picked up with no further setup.
  if (AimCanvas* canvas = aimCanvas_.get()) return canvas;
  AimCanvas* found = scene().findActiveComponent<AimCanvas>();
  if (found) aimCanvas_ = found;
  return found;
}

Animator* vShooterMeleeInput::animator() {
  // Filling cc here lets a caller get the animator even when nothing has looked up the character
  // layer yet.
  if (!cc.get()) cc = getComponent<CharacterAnimatorLayer>();
  return characterAnimator();
}

Animator& vShooterMeleeInput::requireAnimator() {
  if (Animator* a = animator()) return *a;
  throw MissingReference(kTypeName, "animator", false);
}

// ---- start and physics step ---------------------------------------------------------

void vShooterMeleeInput::onStart() {
  // Fetched ahead of the base start, so an override reached from there could already look up the
  // gun.
  shooterManager = getComponent<WeaponManager>();
  MeleeCombatInput::onStart();
  Animator& anim = requireAnimator();
  rightHand = anim.bone("RightHand");
  rightUpperArm = anim.bone("RightUpperArm");
  // The index may be negative; both places that set this layer's weight then skip the write.
  onlyArmsLayer = anim.layerIndex("OnlyArms");
  headTrack = getComponent<HeadTrack>();
  // This subscription is what drives the aim pass, and with it firing; without a head track this
  // class starts the pass from nowhere else. The handler is bound by name, so the string must
  // match the op registered in describe.
  if (HeadTrack* h = headTrack.get())
    h->onFinishUpdate.add(&sceneObject(), "UpdateAimBehaviour", std::nullopt,
                          &vShooterMeleeInput::staticType());
  // Only a warning, as play goes on without a reticle: the users of the canvas test it for null.
  if (!aimCanvas()) logWarning("Don't exist a AimCanvas in current scene");
  // In this mode the updateIK test at the top of UpdateAimBehaviour takes effect. In another mode
  // the pass would run on each head track event.
  anim.updateMode = AnimatorUpdateMode::Physics;
}

void vShooterMeleeInput::onPhysicsStep() {
  MeleeCombatInput::onPhysicsStep();
  UpdateMeleeAnimations();
  // Permits one aim pass. Three physics steps before the next pass set the same flag three times
  // and still give a single pass.
  updateIK = true;
}

// ---- the late step's input ----------------------------------------------------------

void vShooterMeleeInput::InputHandle() {
  CharacterAnimatorLayer* c = cc.get();
  if (!c) return;
  // isAiming still holds the previous frame's value here, since AimInput runs further down. The
  // frame in which aiming begins can therefore still read a melee attack.
  if (MeleeAttackConditions() && !isAiming && !isReloading && !lockInventoryInput) {
    WeakAttackInput();
    StrongAttackInput();
    BlockingInput();
  } else {
    // BlockingInput is not called on this path, so a block begun earlier has to be dropped here.
    isBlocking = false;
  }
  if (isAttacking) {
    // Stops steering during an attack. The animator parameters are still refreshed, by the call in
    // onPhysicsStep.
    c->input = Vec3{0.0f};
  } else {
    // Kept outside the movement test below, so it is also read while movement is locked or the
    // character is a ragdoll.
    ExitGameInput();
    if (!c->lockMovement && !c->ragdolled) {
      MoveInput();
      SprintInput();
      CrouchInput();
      StrafeInput();
      JumpInput();
      RollInput();
    }
    UpdateMeleeAnimations();
  }
  // Latched before the weapon test, so a press made without a gun or without aiming is stored too;
  // the next ShotInput takes it and drops it.
  if (shotInput.pressed(inputState())) shotPressed_ = true;
  if (!hasWeapon() || lockInventoryInput) {
    isAiming = false;
  } else {
    // AimInput goes first because SwitchScopeViewInput decides from the isAiming it sets.
    AimInput();
    ReloadInput();
    SwitchCameraSide();
    SwitchScopeViewInput();
  }
}

bool vShooterMeleeInput::lockInventory() const {
  // isReloading mirrors the animator's Reload tag as of the last UpdateShooterAnimations, so this
  // part of the lock follows the animation and not the key press.
  return MeleeCombatInput::lockInventory() || isReloading;
}

void vShooterMeleeInput::BlockingInput() {
  if (!hasWeapon()) MeleeCombatInput::BlockingInput();
}

void vShooterMeleeInput::StrafeInput() {
  // The flag is refreshed in UpdateMeleeAnimations, so a weapon change reaches this binding only
  // after that method has next run.
  if (strafeUsable_) MeleeCombatInput::StrafeInput();
}

void vShooterMeleeInput::AimInput() {
  CharacterAnimatorLayer& c = *cc;
  // Leaves before anything is changed: isAiming, the canvas and the gun keep their state in this
  // locomotion type.
  if (c.locomotionType == LocomotionType::OnlyFree) {
    log("Shooter behaviour needs to be OnlyStrafe or Free with Strafe. \n Please change the "
        "Locomotion Type.");
    return;
  }
  AimCanvas* canvas = aimCanvas();
  vShooterWeapon* gun = weapon();
  if (!gun) {
    if (canvas) {
      canvas->SetActiveAim(false);
      canvas->SetActiveScopeCamera(false);
    }
    isAiming = false;
    return;
  }
  // The first half needs the binding held, or alwaysAim, with no reload and no action going on.
  // The second half ignores the binding: an action while the jump flag is set counts as aiming by
  // itself.
  isAiming = (!isReloading && (aimInput.held(inputState()) || shooterManager->alwaysAim) &&
              !inAction() && !c.isInCustomAction()) ||
             (inAction() && c.isJumping);
  if (HeadTrack* h = headTrack.get()) h->alwaysFollowCamera = isAiming;
  // The call takes no target state, so it is made only while the two flags differ.
  if (c.locomotionType == LocomotionType::FreeWithStrafe && isAiming != c.isStrafing) c.Strafe();
  if (canvas) {
    if (isAiming && !canvas->isAimActive)
      canvas->SetActiveAim(true);
    else if (!isAiming && canvas->isAimActive)
      canvas->SetActiveAim(false);
  }
  // The gun's own aim also needs a clear line, so an obstacle switches it off while the canvas aim
  // stays on.
  gun->SetActiveAim(isAiming && aimConditions);
  gun->SetActiveScope(isAiming && isUsingScopeView);
}

void vShooterMeleeInput::ReloadInput() {
  // A press during a roll, a custom action or a ragdoll is dropped, not kept for later as a shot
  // press is.
  if (hasWeapon() && reloadInput.pressed(inputState()) && !inAction() && !cc->ragdolled)
    shooterManager->ReloadWeapon();
}

void vShooterMeleeInput::SwitchCameraSide() {
  FollowCamera* cam = tpCamera.get();
  if (!cam || !switchCameraSideInput.pressed(inputState())) return;
  // Toggled only once a camera is known to exist, so the flag and the side passed to that camera
  // change together: -1 when switched, 1 otherwise.
  isCameraRightSwitched = !isCameraRightSwitched;
  cam->SetSide(isCameraRightSwitched ? -1.0f : 1.0f);
}

void vShooterMeleeInput::SwitchScopeViewInput() {
  vShooterWeapon* gun = weapon();
  if (!gun) return;
  AimCanvas* canvas = aimCanvas();
  if (isAiming && aimConditions && switchScopeViewInput.pressed(inputState())) {
    // A gun without a scope target cannot enter the scope view; the press then changes nothing.
    if (canvas && gun->scopeTarget.get()) {
      isUsingScopeView = !isUsingScopeView;
      canvas->SetActiveScopeCamera(isUsingScopeView, gun->useUI);
    }
    return;
  }
  // Scope view ends without a press: lowering the gun or an obstacle in front of it clears the
  // flag and switches the scope camera off.
  if ((canvas && !isAiming) || !aimConditions) {
    isUsingScopeView = false;
    if (canvas) canvas->SetActiveScopeCamera(false);
  }
}

void vShooterMeleeInput::ShotInput() {
  // Taken and cleared ahead of the checks, so a press made during a reload or a shot's lock-out is
  // lost and does not fire once that ends.
  const bool pressed = shotPressed_;
  shotPressed_ = false;
  WeaponManager* manager = shooterManager.get();
  vShooterWeapon* gun = weapon();
  if (!manager || !gun || !isAiming || manager->isShooting || !aimConditions || isReloading ||
      isAttacking)
    return;
  // The aim point follows the main camera's view: while a cut-scene camera is on there is
  // none, and a press fires nothing.
  if (!Camera::main(scene())) return;
  // An automatic gun asks for a shot in each pass while the binding is held, paced by the
  // isShooting check above. Other guns need a new press per shot.
  const bool fire = gun->automaticWeapon ? shotInput.held(inputState()) : pressed;
  if (fire) manager->Shoot(aimPosition);
}

// ---- the aim behaviour pass ---------------------------------------------------------

void vShooterMeleeInput::UpdateAimBehaviour() {
  if (!updateIK && requireAnimator().updateMode == AnimatorUpdateMode::Physics) return;
  updateIK = false;
  // The upper arm turns before the hand because turning it moves the hand and the gun from which
  // RotateRightHand measures. The aim point is found before the reticle and the shot, so both use
  // this pass's point.
  SetHeadTrackOffSet();
  RotateRightArm();
  RotateRightHand();
  CheckAimCondiction();
  UpdateLeftIK();
  UpdateAimPosition();
  UpdateAimHud();
  ShotInput();
}

void vShooterMeleeInput::CheckAimCondiction() {
  if (!hasWeapon()) return;
  const WeaponManager& manager = *shooterManager;
  // Without a main camera (a cut-scene's camera is on) there is no view to aim along.
  const Camera* main = Camera::main(scene());
  if (!main) return;
  const Camera& cam = *main;
  // Sweeps a sphere from the right upper arm along the camera's view. A hit on blockAimLayer
  // within minimumAimDistance means the gun has no room, which stops arm alignment, scope view and
  // firing.
  const bool blocked = Physics::sphereCast(scene(), rightUpperArm->position(),
                                           manager.checkAimRadius, cam.sceneObject().forward(),
                                           manager.minimumAimDistance, manager.blockAimLayer)
                           .has_value();
  aimConditions = !blocked;
  // aimConditions flips at once, while this weight follows slowly: blocked at 1 with a step of
  // 0.02 s, it becomes 0.98. updateRightRotationWeight uses it as its target when no shot kicks.
  aimWeight = math::lerp(aimWeight, blocked ? 0.0f : 1.0f,
                         math::clamp01(static_cast<float>(runtime().deltaTime())));
}

void vShooterMeleeInput::UpdateAimPosition() {
  vShooterWeapon* gun = weapon();
  if (!gun) return;
  const WeaponManager& manager = *shooterManager;
  Camera* mainCam = Camera::main(scene());
  if (!mainCam) return;
  Camera& main = *mainCam;
  AimCanvas* canvas = aimCanvas();
  Camera* view = &main;
  // In scope view the gun's own zoom camera takes precedence over the canvas's shared one; with
  // neither, the main camera stays the view.
  if (isUsingScopeView && canvas && canvas->scopeCamera.get())
    view = gun->zoomScopeCamera.get() ? gun->zoomScopeCamera.get() : canvas->scopeCamera.get();
  const SceneObject& viewObject = view->sceneObject();
  const Vec3 viewPosition = viewObject.position();
  const Vec3 forward = viewObject.forward();
  Vec3 origin = viewPosition;
  // Starts the ray one forward vector ahead of the view, past things right at the camera.
  // Distances are still measured from viewPosition.
  if (canvas && canvas->isScopeCameraActive) origin += forward;
  // The fallback when ray casting is off or nothing is hit: a view at the origin facing +z aims at
  // z = 100.
  aimPosition = viewPosition + forward * 100.0f;
  // Frozen in scope view, because armAimPoint and UpdateAimHud use it along the main camera, while
  // the ray below may then start from a scope camera.
  if (!isUsingScopeView) lastAimDistance = 100.0f;
  if (manager.raycastAimTarget && gun->raycastAimTarget) {
    // The range is the main camera's far clip even for a scope camera's ray; with a far clip above
    // 100 a hit can lie beyond the fallback point.
    if (auto hit =
            Physics::raycast(scene(), origin, forward, main.farClip, manager.aimTargetLayer)) {
      aimPosition = hit->point;
      if (!isUsingScopeView) lastAimDistance = math::distance(viewPosition, hit->point);
    }
    // The show-check-aim debug line is drawn only in an editor; headless there is none.
  }
}

void vShooterMeleeInput::UpdateAimHud() {
  vShooterWeapon* gun = weapon();
  AimCanvas* canvas = aimCanvas();
  if (!gun || !canvas) return;
  canvas->SetAimCanvasID(gun->scopeID);
  if (canvas->scopeCameraShown()) {
    canvas->SetAimToCenter(aimConditions);
  } else if (isAiming && aimConditions) {
    // The camera can see past a corner that the muzzle cannot. The reticle is put on the first
    // obstacle between muzzle and aim point, while aimPosition itself stays unchanged.
    const auto hit = Physics::linecast(scene(), gun->muzzle->position(), aimPosition,
                                       shooterManager->blockAimLayer);
    canvas->SetWordPosition(hit ? hit->point : aimPosition, true);
  } else {
    canvas->SetAimToCenter(false);
  }
  const Camera* mainCam = Camera::main(scene());
  if (SceneObject* scopeTarget = gun->scopeTarget.get(); scopeTarget && mainCam) {
    const SceneObject& main = mainCam->sceneObject();
    const Vec3 lookPoint =
        main.position() + main.forward() * (isUsingScopeView ? lastAimDistance : 100.0f);
    // The look point lies on the main camera's line, so the scope camera turns toward what the
    // player faced. A gun with its own zoom camera passes a zoom of 0.
    canvas->UpdateScopeCamera(scopeTarget->position(), lookPoint,
                              gun->zoomScopeCamera.get() ? 0.0f : gun->scopeZoom);
  }
}

Vec2 vShooterMeleeInput::AimDirection() {
  if (!hasWeapon()) return Vec2{0.0f};
  const SceneObject& self = sceneObject();
  const Quat look = math::lookRotation(aimPosition - rightUpperArm->position(), self.up());
  Vec3 angles = math::toEuler(look) - self.eulerAngles();
  for (int i = 0; i < 3; ++i) {
    // Brings the difference back to the short way round: a look yaw of 350 against a body yaw of
    // 10 gives 340, which becomes -20.
    if (angles[i] > 180.0f)
      angles[i] -= 360.0f;
    else if (angles[i] < -180.0f)
      angles[i] += 360.0f;
  }
  return Vec2{angles.x, angles.y};
}

// ---- camera states and turning ------------------------------------------------------

void vShooterMeleeInput::UpdateCameraStates() {
  FollowCamera* cam = followCamera();
  if (!cam) return;
  CharacterAnimatorLayer& c = *cc;
  // A custom camera state gives way as soon as the character strafes; the choice below applies
  // then.
  if (changeCameraState && !c.isStrafing) {
    cam->ChangeState(customCameraState, customlookAtPoint, smoothCameraState);
    return;
  }
  const bool armed = hasWeapon();
  // The first match wins. Crouching beats aiming, and an armed character who strafes without
  // aiming gets "Default", since "Strafing" is for empty hands.
  const char* state = c.isCrouching            ? "Crouch"
                      : c.isStrafing && !armed ? "Strafing"
                      : isAiming && armed      ? "Aiming"
                                               : "Default";
  cam->ChangeState(state, true);
}

void vShooterMeleeInput::RotateWithCamera(SceneObject& cameraTransform) {
  CharacterAnimatorLayer& c = *cc;
  if (!c.isStrafing || inAction() || c.lockMovement) return;
  FollowCamera* cam = tpCamera.get();
  // A lock target takes precedence over the view. Without one, a character who neither moves nor
  // aims keeps its facing while the camera orbits.
  if (SceneObject* lock = cam ? cam->lockTarget.get() : nullptr) {
    c.RotateToTarget(*lock);
  } else if (c.input.x != 0.0f || c.input.z != 0.0f || isAiming) {
    c.RotateWithAnotherTransform(cameraTransform);
  }
}

// ---- animator -----------------------------------------------------------------------

void vShooterMeleeInput::UpdateMeleeAnimations() {
  Animator* anim = animator();
  if (!anim) return;
  const bool armed = hasWeapon();
  strafeUsable_ = !armed;
  const float dt = stepTime();
  if (!armed && meleeManager.get()) {
    MeleeCombatInput::UpdateMeleeAnimations();
    anim->setFloat("UpperBody_ID", 0.0f, kDampTime, dt);
  } else if (armed) {
    // That method blends the arms layer toward its own target, so returning here keeps the fade
    // below from pulling the weight to 0 in the same step.
    UpdateShooterAnimations();
    return;
  } else {
    anim->setFloat("MoveSet_ID", 0.0f, kDampTime, dt);
    anim->setFloat("UpperBody_ID", 0.0f, kDampTime, dt);
    anim->setBool("CanAim", false);
    anim->setBool("IsAiming", false);
  }
  // Without a gun the layer fades out: at 0.02 s a weight of 1 drops to 0.88, then to about 0.77.
  onlyArmsLayerWeight = math::lerp(onlyArmsLayerWeight, 0.0f, dt * 6.0f);
  if (onlyArmsLayer >= 0) anim->setLayerWeight(onlyArmsLayer, onlyArmsLayerWeight);
}

void vShooterMeleeInput::UpdateShooterAnimations() {
  WeaponManager* manager = shooterManager.get();
  if (!manager) return;
  Animator& anim = requireAnimator();
  const bool armed = hasWeapon();
  const float dt = stepTime();
  const MeleeManager* melee = meleeManager.get();
  // The melee manager supplies the ID only when it exists and the player is not aiming; otherwise
  // the weapon manager does.
  anim.setInt("AttackID", isAiming || !melee ? manager->GetAttackID() : melee->GetAttackID());
  // The arms layer carries the gun pose while it is merely held, and fades out when aiming.
  const float layerTarget = isAiming ? 0.0f : (armed ? 1.0f : 0.0f);
  onlyArmsLayerWeight = math::lerp(onlyArmsLayerWeight, layerTarget, dt * 6.0f);
  if (onlyArmsLayer >= 0) anim.setLayerWeight(onlyArmsLayer, onlyArmsLayerWeight);
  if (armed)
    anim.setFloat("MoveSet_ID", isAiming ? static_cast<float>(manager->GetMoveSetID()) : 0.0f,
                  kDampTime, dt);
  anim.setFloat("UpperBody_ID", static_cast<float>(manager->GetUpperBodyID()), kDampTime, dt);
  anim.setBool("CanAim", aimConditions);
  anim.setBool("IsAiming", isAiming && !isAttacking);
  // Read back from the animator's tags and not set by the key, so a reload lasts as long as its
  // tagged state plays.
  isReloading = cc->isAnyLayerInTag("Reload");
  isEquipping = cc->isAnyLayerInTag("IsEquipping");
}

// ---- arm, hand and head corrections -------------------------------------------------

namespace {

/// Whether a stored quaternion stands for a rotation: every component a number, and a
/// length (the all-zero start has none).
bool usableRotation(const Quat& q) {
  // The finite tests are needed besides the length: an infinite component would pass the length
  // test.
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
         glm::dot(q, q) > 1e-12f;
}

float frameTime(const Runtime& rt) { return static_cast<float>(rt.deltaTime()); }

}  // namespace

void vShooterMeleeInput::SetHeadTrackOffSet() {
  HeadTrack* head = headTrack.get();
  if (!head) return;
  const vShooterWeapon* gun = weapon();
  Vec2 target{0.0f};
  // Without a gun or without aiming the target stays 0, so the spine offset eases back instead of
  // snapping.
  if (gun && isAiming) target = cc->isCrouching ? gun->headTrackOffsetCrouch : gun->headTrackOffset;
  // Clamped so that a long frame lands on the target and does not overshoot. With smooth at 10, a
  // frame of 0.02 s covers 0.2 of the gap.
  const float t = math::clamp01(head->smooth * frameTime(runtime()));
  head->offsetSpine += (target - head->offsetSpine) * t;
}

void vShooterMeleeInput::RotateRightArm() {
  vShooterWeapon* gun = weapon();
  if (!gun || !isAiming || !aimConditions || !gun->alignRightUpperArmToAim) return;
  // Without a main camera (a cut-scene's camera is on) there is no view to aim along.
  const Camera* main = Camera::main(scene());
  if (!main) return;
  SceneObject& arm = *rightUpperArm;
  const SceneObject& reference = *gun->aimReference;
  const Vec3 toAim = armAimPoint(*main) - arm.position();
  // Must come before aimedRotation, which blends by the weight updated here.
  updateRightRotationWeight(*gun);
  const Quat q = aimedRotation(arm, reference, gun->recoilUp, toAim);
  if (handFollowsAim(*gun, *main)) upperArmRotation = smoothedHandRotation(upperArmRotation, q);
  // Written in every pass that gets here, also when it held.
  if (usableRotation(upperArmRotation)) arm.setRotation(upperArmRotation);
}

void vShooterMeleeInput::RotateRightHand() {
  vShooterWeapon* gun = weapon();
  if (!gun || !gun->alignRightHandToAim || !isAiming || !aimConditions) return;
  const Camera* main = Camera::main(scene());
  if (!main) return;
  SceneObject& hand = *rightHand;
  const SceneObject& reference = *gun->aimReference;
  const Vec3 aimPoint = armAimPoint(*main);
  // From the aim reference, not the hand: the gun's own line reaches the point.
  const Vec3 toAim = aimPoint - reference.position();
  // RotateRightArm has already moved the weight in this pass when arm alignment is on; a second
  // call would ease it twice as fast.
  if (!gun->alignRightUpperArmToAim) updateRightRotationWeight(*gun);
  const Quat q = aimedRotation(hand, reference, gun->recoilUp, toAim);
  if (handFollowsAim(*gun, *main)) handRotation = smoothedHandRotation(handRotation, q);
  if (usableRotation(handRotation)) hand.setRotation(handRotation);
  gun->SetScopeLookTarget(aimPoint);
}

void vShooterMeleeInput::UpdateLeftIK() {
  const WeaponManager* manager = shooterManager.get();
  vShooterWeapon* gun = weapon();
  if (!manager || !gun || !manager->useLeftIK) return;
  const CharacterAnimatorLayer& c = *cc;
  Animator& anim = requireAnimator();

  const float vertical = anim.getFloat("InputVertical").value_or(0.0f);
  const float horizontal = anim.getFloat("InputHorizontal").value_or(0.0f);
  // Each of these four flags is true when its situation does not apply or the gun allows IK in it.
  // Standing still, c.input has length 0, so idle rests on useIkOnIdle alone.
  const bool idle = !(glm::length(c.input) < 0.1f) || gun->useIkOnIdle;
  const bool strafe =
      !(glm::length(Vec2{vertical, horizontal}) > 0.1f && c.isStrafing) || gun->useIkOnStrafe;
  const bool free = !(vertical > 0.1f && !c.isStrafing) || gun->useIkOnFree;
  const bool attack = !isAttacking || gun->useIkAttacking;

  if (!leftIK) leftIK.emplace(anim, IKGoal::LeftHand);

  bool state = false;
  // On the ground the hand needs only unlocked movement; in the air it also needs aiming. A time
  // scale of 0, a reload or an equip leaves state false.
  if (gun->handIKTarget.get() && runtime().timeScale() > 0.0 && !isReloading && !inAction() &&
      !c.isInCustomAction() && !isEquipping)
    state = c.isGrounded ? !c.lockMovement : isAiming && !c.lockMovement;

  const bool hold = idle && strafe && free && attack && state;
  // At 0.02 s the weight rises 0, 0.2, 0.36 and onward, so the hand glides onto the grip and off
  // it.
  lIKWeight = math::lerp(lIKWeight, hold ? 1.0f : 0.0f, frameTime(runtime()) * 10.0f);
  if (lIKWeight <= 0.0f) return;  // the left arm keeps its animated pose

  leftIK->setWeight(lIKWeight);
  const SceneObject& grip = *gun->handIKTarget;
  const Quat gripRotation = grip.rotation();
  // The offset in the grip's axes: forward by z, right by x, up by y.
  leftIK->setGoalPosition(grip.position() + gripRotation * manager->ikPositionOffset);
  // Multiplied on the right, so the offset turns about the grip's own axes and not the world's.
  leftIK->setGoalRotation(gripRotation * math::euler(manager->ikRotationOffset));
}

Vec3 vShooterMeleeInput::armAimPoint(const Camera& main) {
  AimCanvas* canvas = aimCanvas();
  // aimPosition comes from a scope camera's view in this mode, so the point is rebuilt along the
  // main camera's line.
  if (isUsingScopeView && canvas && canvas->scopeCamera.get()) {
    const SceneObject& view = main.sceneObject();
    return view.position() + view.forward() * lastAimDistance;
  }
  return aimPosition;
}

void vShooterMeleeInput::updateRightRotationWeight(vShooterWeapon& gun) {
  // An empty-clip click sets the lock-out too, but with no rounds nothing kicks.
  const float target = shooterManager->isShooting && gun.ammoCount() > 0 ? 0.0f : aimWeight;
  // In aimedRotation 1 is the full aim and 0 the full recoil pose; a shot takes 1 to 0.8 in the
  // first 0.02 s and the weight climbs back after the lock-out.
  rightRotationWeight = math::lerp(rightRotationWeight, target, frameTime(runtime()) * 10.0f);
}

Quat vShooterMeleeInput::aimedRotation(const SceneObject& bone, const SceneObject& reference,
                                       float recoilUp, const Vec3& toAim) const {
  // A positive turn about the right axis tilts a direction down, so the recoil line points
  // `recoilUp` degrees above the aim.
  const Quat axes = reference.rotation();
  const Vec3 recoil = math::angleAxis(-recoilUp, axes * math::kRight) * toAim;
  const Vec3 forward = axes * math::kForward;
  const Quat current = bone.rotation();
  // The turn is measured on the gun's reference but applied to the bone, from the left and so in
  // world space. The gun follows the bone, so its line turns equally and the animated pose is kept
  // as the base.
  const Quat aim = math::fromToRotation(forward, toAim) * current;
  const Quat kicked = math::fromToRotation(forward, recoil) * current;
  return math::nlerp(kicked, aim, rightRotationWeight);
}

bool vShooterMeleeInput::handFollowsAim(vShooterWeapon& gun, const Camera& main) {
  AimCanvas* canvas = aimCanvas();
  const bool scopeMode = canvas && canvas->isScopeCameraActive;
  const Camera* scope = scopeMode ? canvas->scopeCamera.get() : nullptr;
  const Camera& view = scope ? *scope : main;
  const float angle =
      math::angle(aimPosition - gun.muzzle->position(), view.sceneObject().forward());
  // An aim point very close to the gun can lie far off the view direction; past the limit the
  // stored rotation holds instead of twisting the arm. Scope mode passes at whatever angle.
  return angle <= shooterManager->maxHandAngle || scopeMode;
}

Quat vShooterMeleeInput::smoothedHandRotation(const Quat& stored, const Quat& to) const {
  const float t = math::clamp01(shooterManager->smoothHandRotation * frameTime(runtime()));
  // Nothing to turn from (the all-zero start): the first step takes the target.
  if (!usableRotation(stored)) return t > 0.0f ? to : stored;
  // Normalized because the result is stored and fed back in on the next pass, where rounding
  // errors would add up.
  return glm::normalize(math::slerp(stored, to, t));
}

}  // namespace sf
