// The shooter in a firefight, built in code: the player aiming with an automatic gun, ten
// armed characters standing in front of him, and twenty bullets in flight with swept
// collision. Reports the cost of a whole frame while he fires, the heap allocations of a
// steady frame in which nothing is spawned (he holds the trigger on an empty clip), and the
// cost of one shot with its bullet's spawn.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorControllerAsset.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/InputRuntime.h"
#include "platform/input/InputState.h"
#include "platform/kit/AimCanvas.h"
#include "platform/kit/AmmunitionStore.h"
#include "platform/kit/CharacterBase.h"
#include "platform/kit/FollowCamera.h"
#include "platform/kit/HeadTrack.h"
#include "platform/kit/ProjectileController.h"
#include "platform/kit/WeaponManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/services/Camera.h"
#include "platform/services/Light.h"
#include "player/vShooterMeleeInput.h"
#include "player/vThirdPersonController.h"
#include "support/AllocationCounter.h"
#include "weapons/ShooterFixture.h"
#include "weapons/vAmmoListData.h"
#include "weapons/vShooterWeapon.h"

using namespace sf;

namespace {

using test::placed;

std::shared_ptr<const AnimatorController> controller() {
  AnimatorController c;
  c.name = "shooter";
  c.parameters = test::ShooterRange::shooterParameters();
  AnimatorLayer base;
  base.name = "Base Layer";
  base.states = {AnimatorState{"Idle", {}, nullptr, {}}, AnimatorState{"Death", {}, nullptr, {}}};
  AnimatorLayer arms;
  arms.name = "OnlyArms";
  arms.states = {AnimatorState{"Hold", {}, nullptr, {}}};
  c.layers = {base, arms};
  return std::make_shared<const AnimatorController>(std::move(c));
}

/// A gun below `hand` that fires `bullet`.
vShooterWeapon& gunBelow(Scene& s, SceneObject& hand, SceneObject& bullet, AudioClipAsset* shot) {
  // The offsets add up down the chain hand, gun, muzzle: with no rotation the muzzle sits 0.1 +
  // 0.2 = 0.3 ahead of the hand on z.
  SceneObject& g = placed(s, "Gun", {0, 0, 0.1f}, &hand);
  SceneObject& muzzle = placed(s, "Muzzle", {0, 0, 0.2f}, &g);
  auto& light = muzzle.addComponent<Light>();
  light.setEnabled(false);
  auto& gun = g.addComponent<vShooterWeapon>();
  gun.source = &g.addComponent<AudioSource>();
  gun.fireClip = shot;
  gun.muzzle = &muzzle;
  gun.aimReference = &g;
  gun.lightOnShot = &light;
  gun.projectile = &bullet;
  gun.clipSize = 30;
  gun.ammo = 30;
  // Must match the id of the "Rifle" entry in the scene's ammo list, which is also the key passed
  // to entry(1) when the stock is emptied.
  gun.ammoID = 1;
  gun.maxDamage = 1;
  return gun;
}

struct Firefight {
  Runtime rt;
  vShooterWeapon* gun = nullptr;
  WeaponManager* manager = nullptr;

  Firefight() {
    rt.log().setKeepEntries(false);
    rt.fixFrameRate(60);
    installInput(rt);
    rt.install(std::make_shared<PreferencesStore>(PreferencesStore::inMemory()));
    auto* ctrl = static_cast<AnimatorControllerAsset*>(
        &rt.assets().add(std::make_unique<AnimatorControllerAsset>(controller())));
    auto* shot = static_cast<AudioClipAsset*>(
        &rt.assets().add(std::make_unique<AudioClipAsset>("shot", 0.2)));
    rt.catalogue().add("firefight", [=](Runtime& r, Diagnostics&) {
      auto sp = std::make_unique<Scene>(r, "firefight");
      Scene& s = *sp;
      placed(s, "Ground", {0, -0.5f, 0}).addComponent<BoxCollider>().setSize({200, 1, 200});
      SceneObject& bullet = s.createTemplate("Bullet");
      auto& body = bullet.addComponent<PhysicsBody>();
      body.setMass(0.05f);
      body.setUseGravity(false);
      body.setContinuous(true);
      bullet.addComponent<SphereCollider>().setRadius(0.05f);
      bullet.addComponent<ProjectileController>().lifetime = 0.0f;

      SceneObject& cam = placed(s, "Main Camera", {0, 1.6f, -2.5f});
      cam.setTag("MainCamera");
      cam.addComponent<Camera>();
      auto& follow = cam.addComponent<FollowCamera>();
      follow.states = {{"Default", 1.6f, 2.5f, 0.3f, 60}, {"Aiming", 1.6f, 1.5f, 0.3f, 50}};
      SceneObject& ui = placed(s, "Canvas", {0, 0, 0});
      auto& aim = placed(s, "Aim", {0, 0, 0}, &ui).addComponent<AimCanvas>();
      aim.reticles = {&placed(s, "Reticle", {0, 0, 0}, &ui)};
      SceneObject& list = placed(s, "AmmoList", {0, 0, 0});
      list.addComponent<vAmmoListData>().ammos = {{"Rifle", 1, 100000}};

      SceneObject& p = placed(s, "Player", {0, 0, 0});
      p.setTag("Player");
      p.setLayer(8);
      test::characterBody(p);
      SceneObject& arm = placed(s, "RightUpperArm", {0.3f, 1.4f, 0}, &p);
      SceneObject& hand = placed(s, "RightHand", {0, -0.2f, 0.3f}, &arm);
      auto& anim = p.addComponent<Animator>();
      anim.controller = ctrl;
      anim.bones = {{"RightHand", &hand}, {"RightUpperArm", &arm}};
      p.addComponent<vThirdPersonController>();
      p.addComponent<vShooterMeleeInput>();
      p.addComponent<WeaponManager>();
      p.addComponent<AmmunitionStore>().ammoListData = list.getComponent<vAmmoListData>();
      p.addComponent<HeadTrack>();
      vShooterWeapon& g = gunBelow(s, hand, bullet, shot);
      g.automaticWeapon = true;
      g.shootFrequency = 0.1f;
      follow.mainTarget = &p;

      // Ten armed characters in a row 15 units ahead, one in the line of fire, tough enough to
      // stand the whole run.
      for (int i = 0; i < 10; ++i) {
        SceneObject& c =
            placed(s, "Enemy" + std::to_string(i), {-9.7f + 2.0f * static_cast<float>(i), 0, 15});
        c.setTag("Enemy");
        auto& cc = c.addComponent<CapsuleCollider>();
        cc.setCenter({0, 0.9f, 0});
        cc.setRadius(0.4f);
        c.addComponent<Animator>().controller = ctrl;
        c.addComponent<CharacterBase>().maxHealth = 1.0e9f;
        SceneObject& h = placed(s, "Hand", {0.3f, 1.2f, 0.3f}, &c);
        gunBelow(s, h, bullet, shot);
      }
      // Twenty bullets flying off sideways, out of everyone's way, swept every step.
      for (int i = 0; i < 20; ++i) {
        SceneObject& b =
            s.spawn(bullet, {-30.0f, 10.0f + 0.5f * static_cast<float>(i), 0}, math::kIdentity);
        b.getComponent<PhysicsBody>()->setVelocity({-380.0f, 0, 0});
      }
      return sp;
    });
    rt.startScene("firefight");
    Scene& s = *rt.scene();
    manager = s.findPath("Player")->getComponent<WeaponManager>();
    if (!manager) manager = s.findActiveComponent<WeaponManager>();
    gun = manager ? dynamic_cast<vShooterWeapon*>(manager->currentWeapon.get()) : nullptr;
    InputState& in = rt.service<InputState>();
    in.setHeld("Mouse1", true);
    for (int i = 0; i < 60; ++i) rt.runFrame();
    gun = dynamic_cast<vShooterWeapon*>(manager->currentWeapon.get());
  }
  InputState& input() { return rt.service<InputState>(); }
};

// The player fires automatic at the row (a bullet every 0.1 s) while twenty bullets fly.
void BM_FirefightFrame(benchmark::State& state) {
  Firefight f;
  f.input().setHeld("Mouse0", true);
  for (int i = 0; i < 60; ++i) f.rt.runFrame();
  for (auto _ : state) {
    // Refilled before every frame so that the clip never runs dry and no reload interrupts the
    // firing.
    f.gun->ammo = 30;
    f.rt.runFrame();
  }
  state.counters["bullets"] = static_cast<double>(f.rt.scene()->countActiveNamed("Bullet(Clone)"));
}
BENCHMARK(BM_FirefightFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the trigger held on an empty clip: clicks and the aim pass, nothing
// spawned; the heap allocations per frame are counted.
void BM_FirefightSteadyFrame(benchmark::State& state) {
  Firefight f;
  f.gun->ammo = 0;
  // The stock has to be emptied as well as the clip, or its 100000 rounds could feed a reload and
  // shots would spawn bullets again.
  f.manager->ammoManager->entry(1)->count = 0;
  f.input().setHeld("Mouse0", true);
  // Two seconds of warm-up, so that buffers growing to their working size are not counted as
  // allocations of a steady frame.
  for (int i = 0; i < 120; ++i) f.rt.runFrame();
  const std::uint64_t before = test::allocationCount();
  for (auto _ : state) f.rt.runFrame();
  const std::uint64_t allocations = test::allocationCount() - before;
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FirefightSteadyFrame)->Unit(benchmark::kMicrosecond);

// One shot: the lock-out, the round, the effects, the bullet's spawn and preparation.
void BM_OneShot(benchmark::State& state) {
  Firefight f;
  Scene& s = *f.rt.scene();
  // The aim point lies in the row, inside the capsule of enemy 5, which spans x from -0.1 to 0.7.
  const Vec3 aim{0, 1.4f, 15};
  int spawned = 0;
  for (auto _ : state) {
    // No frame runs between shots to end the previous one, so the lock-out is cleared by hand and
    // the clip refilled. Otherwise later calls could return without firing.
    f.manager->isShooting = false;
    f.gun->ammo = 30;
    f.manager->Shoot(aim);
    // Every 64 shots the fired bullets are removed with the timer paused, so the scene stays
    // bounded and the clean-up is not charged to the shots.
    if (++spawned == 64) {
      state.PauseTiming();
      // Gathered first and destroyed afterwards, so the list of roots is not changed while it is
      // being walked.
      std::vector<SceneObject*> copies;
      // Fired bullets fly mainly along z, with x velocity near 0, and pass the -100 test. The
      // twenty sideways ones move at -380 and are left flying.
      for (SceneObject* o : s.roots())
        if (o->name() == "Bullet(Clone)" && o->getComponent<PhysicsBody>()->velocity().x > -100.0f)
          copies.push_back(o);
      for (SceneObject* o : copies) s.destroy(*o);
      f.rt.runFrame();
      spawned = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_OneShot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
