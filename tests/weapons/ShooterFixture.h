#pragma once
// A small range for the shooter, built in code and run at 50 frames per second (one physics
// step per frame): ground, a main camera with the follow camera, an aim canvas with a scope
// camera, the player with the shooter input, weapon manager, ammunition store and head
// track, a pistol below his right hand firing the "Bullet" template (it aims along its own
// forward and has a grip within reach of the left arm, which hangs from the spine), and a
// target 10 units ahead. Tests change the gun and the range through `setUp`. The player controller
// keeps the kit's single-instance slot: only one range may be open at a time.

#include <functional>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/kit/AimCanvas.h"
#include "platform/kit/AmmunitionStore.h"
#include "platform/kit/CharacterBase.h"
#include "platform/kit/FollowCamera.h"
#include "platform/kit/HeadTrack.h"
#include "platform/kit/KitFixture.h"
#include "platform/kit/ProjectileController.h"
#include "platform/kit/WeaponManager.h"
#include "platform/physics/SphereCollider.h"
#include "platform/services/Light.h"
#include "player/vShooterMeleeInput.h"
#include "player/vThirdPersonController.h"
#include "weapons/vAmmoListData.h"
#include "weapons/vShooterWeapon.h"

namespace sf::test {

/// The player's layer: out of the aim and block masks, as in the shipped scenes.
inline constexpr int kPlayerLayer = 8;

struct ShooterRange : KitFixture {
  explicit ShooterRange(double fps = 50) : KitFixture(fps) {}

  vThirdPersonController* player = nullptr;
  vShooterMeleeInput* shooter = nullptr;
  WeaponManager* manager = nullptr;
  vShooterWeapon* gun = nullptr;
  AimCanvas* canvas = nullptr;
  FollowCamera* camera = nullptr;
  CharacterBase* target = nullptr;

  /// The parameters the shooter input and the weapons write (the benchmarks' shooters
  /// declare the same).
  static std::vector<AnimatorParameter> shooterParameters() {
    using K = ParameterKind;
    std::vector<AnimatorParameter> out;
    for (const char* f : {"MoveSet_ID", "UpperBody_ID", "InputVertical", "InputHorizontal"})
      out.push_back({f, K::Float});
    for (const char* b : {"CanAim", "IsAiming", "isDead", "IsBlocking"})
      out.push_back({b, K::Bool});
    for (const char* i : {"AttackID", "ReloadID", "DefenseID"}) out.push_back({i, K::Int});
    for (const char* t : {"Shoot", "Reload", "WeakAttack", "StrongAttack"})
      out.push_back({t, K::Trigger});
    return out;
  }

  static AnimatorController shooterController() {
    AnimatorController c;
    c.name = "shooter";
    c.parameters = shooterParameters();
    AnimatorLayer base;
    base.name = "Base Layer";
    base.states = {animState("Idle"),
                   animState("Reload", "Reload",
                             std::make_shared<const Clip>(Clip{"reload", 1.0, false, {}}), "Idle"),
                   animState("Equip", "IsEquipping",
                             std::make_shared<const Clip>(Clip{"equip", 1.0, false, {}}), "Idle"),
                   animState("Death")};
    base.transitions = {AnimatorTransition{std::string(kAnyState), "Reload", "Reload", {}}};
    AnimatorLayer arms;
    arms.name = "OnlyArms";
    arms.states = {animState("Hold")};
    c.layers = {base, arms};
    return c;
  }

  /// Adds and starts the range; `setUp` may change anything before the first frame.
  void open(std::function<void(Scene&, ShooterRange&)> setUp = {}) {
    auto* ctrl = static_cast<AnimatorControllerAsset*>(
        &rt.assets().add(std::make_unique<AnimatorControllerAsset>(
            std::make_shared<const AnimatorController>(shooterController()))));
    auto* shot = static_cast<AudioClipAsset*>(
        &rt.assets().add(std::make_unique<AudioClipAsset>("shot", 0.2)));
    addScene("range", [=, this](Scene& s) {
      ground(s);
      SceneObject& cam = mainCamera(s, {0, 1.6f, -2.5f});
      auto& follow = cam.addComponent<FollowCamera>();
      follow.states = {{"Default", 1.6f, 2.5f, 0.3f, 60},
                       {"Crouch", 1.0f, 2.0f, 0.3f, 60},
                       {"Strafing", 1.6f, 2.5f, 0.3f, 60},
                       {"Aiming", 1.6f, 1.5f, 0.3f, 50}};
      SceneObject& scope = placed(s, "ScopeCamera", {0, 0, 0});
      scope.addComponent<Camera>();
      SceneObject& ui = placed(s, "Canvas", {0, 0, 0});
      SceneObject& aim = placed(s, "Aim", {0, 0, 0}, &ui);
      auto& aimCanvas = aim.addComponent<AimCanvas>();
      aimCanvas.reticles = {&placed(s, "Reticle", {0, 0, 0}, &aim)};
      aimCanvas.scopeCamera = scope.getComponent<Camera>();
      placed(s, "YouLose", {0, 0, 0}, &ui).setActive(false);

      SceneObject& list = placed(s, "AmmoList", {0, 0, 0});
      list.addComponent<vAmmoListData>().ammos = {{"Pistol", 1, 30}};

      SceneObject& o = placed(s, "Player", {0, 0, 0});
      o.setTag("Player");
      o.setLayer(kPlayerLayer);
      characterBody(o);
      SceneObject& arm = placed(s, "RightUpperArm", {0.3f, 1.4f, 0}, &o);
      SceneObject& hand = placed(s, "RightHand", {0, -0.2f, 0.3f}, &arm);
      SceneObject& gunObject = placed(s, "Pistol", {0, 0, 0.1f}, &hand);
      SceneObject& muzzle = placed(s, "Muzzle", {0, 0, 0.2f}, &gunObject);
      SceneObject& flash = placed(s, "Flash", {0, 0, 0}, &muzzle);
      auto& light = flash.addComponent<Light>();
      light.setEnabled(false);
      // The left arm hangs from the spine and can reach the pistol's grip.
      SceneObject& spine = placed(s, "Spine", {0, 1.1f, 0}, &o);
      SceneObject& leftArm = placed(s, "LeftUpperArm", {-0.15f, 0.3f, 0.05f}, &spine);
      SceneObject& leftForearm = placed(s, "LeftLowerArm", {0.05f, -0.3f, 0.1f}, &leftArm);
      SceneObject& leftHand = placed(s, "LeftHand", {0.1f, 0, 0.3f}, &leftForearm);
      auto& animator = o.addComponent<Animator>();
      animator.controller = ctrl;
      animator.bones = {
          {"RightHand", &hand},       {"RightUpperArm", &arm},        {"Spine", &spine},
          {"LeftUpperArm", &leftArm}, {"LeftLowerArm", &leftForearm}, {"LeftHand", &leftHand}};
      auto& p = o.addComponent<vThirdPersonController>();
      p.youlosepanel = s.findPath("Canvas/YouLose");
      o.addComponent<vShooterMeleeInput>();
      auto& weapons = o.addComponent<WeaponManager>();
      weapons.aimTargetLayer = LayerMask::of(0);
      weapons.blockAimLayer = LayerMask::of(0);
      o.addComponent<AmmunitionStore>().ammoListData = list.getComponent<vAmmoListData>();
      o.addComponent<HeadTrack>();

      auto& g = gunObject.addComponent<vShooterWeapon>();
      g.source = &gunObject.addComponent<AudioSource>();
      g.fireClip = shot;
      g.muzzle = &muzzle;
      g.aimReference = &gunObject;
      g.handIKTarget = &placed(s, "Grip", {-0.06f, -0.06f, -0.05f}, &gunObject);
      g.lightOnShot = &light;
      g.clipSize = 12;
      g.ammo = 12;
      g.ammoID = 1;
      g.shootFrequency = 0.2f;
      g.maxDamage = 40;
      g.minDamage = 10;
      g.moveSetID = 2.7f;
      g.upperBodyID = 1.2f;
      g.attackID = 3.9f;

      SceneObject& bullet = s.createTemplate("Bullet");
      auto& body = bullet.addComponent<PhysicsBody>();
      body.setMass(0.3f);
      body.setUseGravity(false);
      body.setContinuous(true);
      bullet.addComponent<SphereCollider>().setRadius(0.05f);
      bullet.addComponent<ProjectileController>();
      g.projectile = &bullet;

      SceneObject& t = placed(s, "Target", {0.3f, 0, 10});
      auto& capsule = t.addComponent<CapsuleCollider>();
      capsule.setRadius(0.4f);
      capsule.setHeight(1.8f);
      capsule.setCenter({0, 0.9f, 0});
      auto& c = t.addComponent<CharacterBase>();
      c.maxHealth = 100;
      c.hideBodyDelay = 0.5f;

      follow.mainTarget = &o;
      if (setUp) setUp(s, *this);
    });
    start("range");
    frames(1);
    player = &*scene().findActiveComponent<vThirdPersonController>();
    shooter = player->getComponent<vShooterMeleeInput>();
    manager = player->getComponent<WeaponManager>();
    gun = scene().findActiveComponent<vShooterWeapon>();
    canvas = scene().findActiveComponent<AimCanvas>();
    camera = scene().findActiveComponent<FollowCamera>();
    target = at("Target").getComponent<CharacterBase>();
  }

  void hold(const char* control) { input().setHeld(control, true); }
  void release(const char* control) { input().setHeld(control, false); }
  void press(const char* control) { input().pressForOneFrame(control); }
  /// Aims (holds the aim binding) and lets a few frames settle the aim.
  void aim() {
    hold("Mouse1");
    frames(3);
  }
  int bullets() { return scene().countActiveNamed("Bullet(Clone)"); }
  int shots() { return gun->source->playCount(); }
};

}  // namespace sf::test
