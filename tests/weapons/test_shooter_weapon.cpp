// The gun and the weapon manager: fire modes and rate, rounds, clip and reload, pellets and
// dispersion, damage fall-off, bullets that must not tunnel, the muzzle light, the hidden
// round, the scope zoom and the aim and scope events.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ShooterFixture.h"
#include "platform/core/Random.h"
#include "platform/services/ParticleEffect.h"
#include "platform/ui/Text.h"

using namespace sf;
using namespace sf::test;

namespace {

/// Counts the calls of an operation bound to one of the gun's events.
class Counter : public Behaviour {
  SF_COMPONENT(Counter, Behaviour)
 public:
  int hits = 0;
  std::vector<std::string> gone;
  void Hit() { ++hits; }
  void Gone(SceneObject* o) { gone.push_back(o ? o->name() : "none"); }
  static void describe(TypeBuilder<Counter>& t) {
    t.op("Hit", &Counter::Hit);
    t.op("Gone", &Counter::Gone);
  }
};
SF_DEFINE_COMPONENT(Counter)

Counter& listenTo(Scene& s, Event& e, const std::string& name) {
  SceneObject& o = s.createObject(name);
  auto& c = o.addComponent<Counter>();
  e.add(&o, "Hit");
  e.add(&o, "Gone");
  return c;
}

TEST(vShooterWeapon, FireModesAndTheShotLockOut) {
  struct Case {
    const char* what;
    bool automatic;
    float frequency;
    bool holdTrigger;  // hold the shot binding for the whole second, else press every 5 frames
    int shots;
  };
  const Case cases[] = {
      {"automatic, held", true, 0.1f, true, 10},
      {"semi-automatic, held", false, 0.1f, true, 1},
      {"semi-automatic, tapped apart", false, 0.05f, false, 10},
      // Taps 0.1 s apart into a 0.15 s lock-out: every other tap is lost.
      {"semi-automatic, tapped into the lock-out", false, 0.15f, false, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShooterRange r;
    r.open([&](Scene&, ShooterRange&) {});
    r.gun->automaticWeapon = k.automatic;
    r.gun->shootFrequency = k.frequency;
    r.gun->ammo = 100;
    r.aim();
    if (k.holdTrigger) {
      r.hold("Mouse0");
      r.frames(50);
    } else {
      for (int i = 0; i < 10; ++i) {
        r.press("Mouse0");
        r.frames(5);
      }
    }
    EXPECT_EQ(r.shots(), k.shots);
    EXPECT_EQ(r.gun->ammo, 100 - k.shots);
  }
}

TEST(vShooterWeapon, NoShotWithoutAimingOrWhileReloading) {
  ShooterRange r;
  r.open();
  r.press("Mouse0");
  r.frames(3);
  EXPECT_EQ(r.shots(), 0);  // not aiming: the binding is the weak melee attack
  r.aim();
  r.gun->ammo = 5;
  r.press("R");
  r.frames(2);
  EXPECT_TRUE(r.shooter->isReloading);
  r.press("Mouse0");
  r.frames(2);
  EXPECT_EQ(r.shots(), 0);
  EXPECT_EQ(r.gun->ammo, 12);
}

TEST(vShooterWeapon, RoundsEmptyClipAndReloadFromTheStore) {
  ShooterRange r;
  Text* display = nullptr;
  r.open([&](Scene& s, ShooterRange&) {
    display = &s.createObject("Ammo").addComponent<Text>();
    s.findPath("Player")->getComponent<WeaponManager>()->ammoDisplay = display;
  });
  Counter& empty = listenTo(r.scene(), r.gun->onEmptyClip, "EmptyListener");
  Counter& reloaded = listenTo(r.scene(), r.gun->onReload, "ReloadListener");
  r.gun->ammo = 2;
  r.gun->shootFrequency = 0.02f;
  r.manager->UpdateAmmoDisplay();
  EXPECT_EQ(display->text, "2 / 30");
  r.aim();
  for (int i = 0; i < 3; ++i) {
    r.press("Mouse0");
    r.frames(3);
  }
  EXPECT_EQ(r.gun->ammo, 0);
  EXPECT_EQ(r.shots(), 2);
  EXPECT_EQ(empty.hits, 1);  // the third press clicks
  EXPECT_EQ(display->text, "0 / 30");

  r.manager->ReloadWeapon();
  EXPECT_EQ(r.gun->ammo, 12);
  EXPECT_EQ(r.player->getComponent<AmmunitionStore>()->count(1), 18);
  EXPECT_EQ(reloaded.hits, 1);
  EXPECT_EQ(display->text, "12 / 18");
  r.manager->ReloadWeapon();  // full: nothing
  EXPECT_EQ(reloaded.hits, 1);

  // A store that runs short moves what it has.
  r.gun->ammo = 0;
  r.player->getComponent<AmmunitionStore>()->entry(1)->count = 4;
  r.manager->ReloadWeapon();
  EXPECT_EQ(r.gun->ammo, 4);
  EXPECT_EQ(r.player->getComponent<AmmunitionStore>()->count(1), 0);
  r.manager->ReloadWeapon();  // an empty store: nothing
  EXPECT_EQ(reloaded.hits, 2);
}

TEST(WeaponManager, EachShotKicksTheCameraWithinTheGunsRecoilBounds) {
  ShooterRange r;
  r.open();
  r.gun->ammo = 100;
  r.gun->recoilLeft = 2.0f;
  r.gun->recoilRight = 3.0f;
  r.gun->recoilUp = 0.5f;
  for (int i = 0; i < 20; ++i) {
    const float x = r.camera->recoilX, y = r.camera->recoilY;
    r.manager->Shoot(Vec3{0, 1, 50});
    EXPECT_GE(r.camera->recoilX - x, 2.0f);
    EXPECT_LE(r.camera->recoilX - x, 3.0f);
    EXPECT_GE(r.camera->recoilY - y, 0.0f);
    EXPECT_LE(r.camera->recoilY - y, 0.5f);
  }
  // An empty click and a manager without camera recoil do not kick.
  r.gun->ammo = 0;
  const float x = r.camera->recoilX;
  r.manager->Shoot(Vec3{0, 1, 50});
  EXPECT_EQ(r.camera->recoilX, x);
  r.gun->ammo = 5;
  r.manager->applyRecoilToCamera = false;
  r.manager->Shoot(Vec3{0, 1, 50});
  EXPECT_EQ(r.camera->recoilX, x);
  EXPECT_EQ(r.gun->ammo, 4);
}

TEST(vShooterWeapon, RoundsLiveInTheEquippedItem) {
  ShooterRange r;
  r.open();
  InventoryItem withAmmo{"Pistol",
                         {{ItemAttributeKind::AmmoCount, 5}, {ItemAttributeKind::Damage, 33}}};
  InventoryItem withoutAmmo{"Pistol", {{ItemAttributeKind::Damage, 20}}};
  r.gun->ammo = 9;
  r.gun->OnEquip(&withAmmo);
  EXPECT_EQ(r.gun->ammoCount(), 5);
  EXPECT_EQ(r.gun->maxDamage, 33);
  r.gun->ShootEffect(Vec3{0, 1, 10}, nullptr);
  EXPECT_EQ(withAmmo.attributes[0].value, 4);
  EXPECT_EQ(r.gun->ammo, 9);
  r.gun->OnUnequip(&withAmmo);
  EXPECT_EQ(r.gun->ammoCount(), 9);

  // An item without the ammunition attribute holds no rounds: a reload takes none from the
  // store, instead of removing rounds that then vanish.
  r.gun->OnEquip(&withoutAmmo);
  EXPECT_EQ(r.gun->ammoCount(), 0);
  r.manager->ReloadWeapon();
  EXPECT_EQ(r.gun->ammoCount(), 0);
  EXPECT_EQ(r.player->getComponent<AmmunitionStore>()->count(1), 30);
}

TEST(vShooterWeapon, PelletsShareDamageAndMassAndSpreadWithinTheCone) {
  auto pellets = [](std::uint64_t seed) {
    ShooterRange r;
    r.rt.service<Random>().reseed(seed);
    r.open([](Scene& s, ShooterRange&) { s.findPath("Target")->setActive(false); });
    r.gun->projectilesPerShot = 3;
    r.gun->maxDamage = 10;
    r.gun->minDamage = 5;
    r.gun->ShootEffect(r.gun->muzzle->position() + Vec3{0, 0, 50}, nullptr);
    r.frames(2);  // past the 0.01 s before the bullets get their speed
    std::vector<Vec3> velocities;
    for (SceneObject* root : r.scene().roots()) {
      if (root->name() != "Bullet(Clone)") continue;
      auto* pc = root->getComponent<ProjectileController>();
      EXPECT_EQ(pc->maxDamage, 3);
      EXPECT_EQ(pc->minDamage, 1);
      auto* body = root->getComponent<PhysicsBody>();
      EXPECT_NEAR(body->mass(), 0.1f, 1e-6f);
      EXPECT_NEAR(glm::length(body->velocity()), 380.0f, 0.5f);
      // With the default spread (2 units at 50) no pellet leaves more than about 2.3 degrees
      // off the aim line.
      EXPECT_LT(math::angle(body->velocity(), Vec3{0, 0, 1}), 2.3f);
      velocities.push_back(body->velocity());
    }
    EXPECT_EQ(velocities.size(), 3u);
    return velocities;
  };
  EXPECT_EQ(pellets(3), pellets(3));
  EXPECT_NE(pellets(3), pellets(4));
}

TEST(vShooterWeapon, NoBulletForNoneOrNegativePellets) {
  for (int count : {0, -2}) {
    ShooterRange r;
    r.open();
    r.gun->projectilesPerShot = count;
    r.gun->ShootEffect(Vec3{0, 1, 50}, nullptr);
    r.frames(1);
    EXPECT_EQ(r.bullets(), 0);
    EXPECT_EQ(r.shots(), 1);  // the effects still play
  }
}

TEST(ProjectileController, DamageFallsOffBetweenTheDropOffDistances) {
  ProjectileController pc;
  pc.maxDamage = 40;
  pc.minDamage = 10;
  pc.dropOffStart = 8;
  pc.dropOffEnd = 50;
  struct Case {
    float distance;
    int damage;
  };
  for (Case k :
       {Case{0, 40}, Case{8, 40}, Case{29, 25}, Case{40, 17}, Case{50, 10}, Case{80, 10}}) {
    SCOPED_TRACE(k.distance);
    EXPECT_EQ(pc.damageAt(k.distance), k.damage);
  }
  pc.damageByDistance = false;
  EXPECT_EQ(pc.damageAt(80), 40);
}

TEST(vShooterWeapon, AFastBulletStopsAtAThinPlateInsteadOfPassingThrough) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    // A 0.2-unit plate 30 units away, in front of the target's line: 380 units a second
    // moves 7.6 units a step.
    SceneObject& plate = placed(s, "Plate", {0.3f, 0, 30});
    auto& box = plate.addComponent<BoxCollider>();
    box.setSize({2, 4, 0.2f});
    plate.addComponent<CharacterBase>().maxHealth = 100;
    s.findPath("Target")->setActive(false);
  });
  CharacterBase& plate = *r.at("Plate").getComponent<CharacterBase>();
  r.gun->ShootEffect(r.gun->muzzle->position() + Vec3{0, 0, 30}, nullptr);
  r.frames(25);
  // The hit is about 29.3 units from the muzzle: 40 falls toward 10, to 24.
  EXPECT_NEAR(plate.currentHealth, 76.0f, 1.0f);
  EXPECT_EQ(r.bullets(), 0);
  EXPECT_FALSE(plate.isDead);
}

TEST(vShooterWeapon, BulletsPassThroughObjectsWithTheShootersTag) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    // A shield in the line of fire that carries the player's tag, and one that does not.
    SceneObject& own = placed(s, "OwnShield", {0.3f, 1.2f, 4});
    own.setTag("Player");
    own.addComponent<BoxCollider>().setSize({1, 1, 0.2f});
    placed(s, "Crate", {-3, 1.2f, 4}).addComponent<BoxCollider>().setSize({1, 1, 0.2f});
  });
  r.gun->ShootEffect(r.gun->muzzle->position() + Vec3{0, 0, 10}, nullptr);
  r.frames(10);
  EXPECT_EQ(r.target->currentHealth, 61.0f);  // through the shield: 39 at 9 units
  EXPECT_EQ(r.bullets(), 0);
  r.gun->ShootEffect(Vec3{-3, 1.2f, 4}, nullptr);
  r.frames(10);
  EXPECT_EQ(r.bullets(), 0);  // stopped by the crate
  EXPECT_EQ(r.target->currentHealth, 61.0f);
}

TEST(vShooterWeapon, TheTargetFallsAndIsHiddenWhenShotDead) {
  ShooterRange r;
  r.open();
  r.target->maxHealth = 50;
  r.target->currentHealth = 50;
  r.aim();
  for (int i = 0; i < 2; ++i) {
    r.press("Mouse0");
    r.frames(15);
  }
  EXPECT_TRUE(r.target->isDead);
  EXPECT_TRUE(r.at("Target").activeInHierarchy());
  r.frames(30);
  EXPECT_FALSE(r.at("Target").activeInHierarchy());  // 0.5 s after the death
}

TEST(vShooterWeapon, TheMuzzleLightStaysOnUntilAfterTheLastShot) {
  ShooterRange r(100);  // frames of 0.01 s
  r.open();
  Light& light = *r.gun->lightOnShot;
  r.gun->ShootEffect(Vec3{0, 1, 50}, nullptr);
  EXPECT_TRUE(light.enabled());
  r.frames(2);
  r.gun->ShootEffect(Vec3{0, 1, 50}, nullptr);  // 0.02 s later
  r.frames(3);
  EXPECT_TRUE(light.enabled());  // 0.03 s after the second shot
  r.frames(1);
  EXPECT_FALSE(light.enabled());  // 0.04 s after it
}

TEST(vShooterWeapon, AGunWithoutLightFiresAndOnlyTheLightSequenceEnds) {
  ShooterRange r;
  r.open();
  r.gun->lightOnShot.reset();
  r.at("Target").setActive(false);
  r.gun->ShootEffect(Vec3{0, 1, 50}, nullptr);
  r.frames(1);
  EXPECT_EQ(r.bullets(), 1);
  EXPECT_EQ(r.errors().size(), 1u);
}

TEST(vShooterWeapon, AShotWithoutAMuzzleEndsBeforeAnyBullet) {
  ShooterRange r;
  r.open();
  r.gun->muzzle.reset();
  r.rt.guard(r.gun, [&] { r.gun->ShootEffect(Vec3{0, 1, 50}, nullptr); });
  r.frames(1);
  EXPECT_EQ(r.bullets(), 0);
  EXPECT_EQ(r.shots(), 1);
  ASSERT_EQ(r.errors().size(), 1u);
  EXPECT_NE(r.errors()[0].find("muzzle"), std::string::npos);
}

TEST(vShooterWeapon, AShotEndsAtItsFirstMissingPieceAndLogsIt) {
  struct Case {
    const char* what;
    std::function<void(ShooterRange&)> breakIt;
    int bullets, bareCopies, sounds;
  };
  const Case cases[] = {
      {"no audio source", [](ShooterRange& r) { r.gun->source.reset(); }, 0, 0, 0},
      {"an unset particle effect",
       [](ShooterRange& r) { r.gun->emittShurykenParticle = {Ref<ParticleEffect>{}}; }, 0, 0, 1},
      {"no projectile template", [](ShooterRange& r) { r.gun->projectile.reset(); }, 0, 0, 1},
      // Without the projectile controller the first copy is spawned bare and the shot ends.
      {"a template without the projectile controller, one bullet",
       [](ShooterRange& r) { r.gun->projectile = r.scene().findTemplate("Bare"); }, 0, 1, 1},
      {"a template without the projectile controller, three pellets",
       [](ShooterRange& r) {
         r.gun->projectile = r.scene().findTemplate("Bare");
         r.gun->projectilesPerShot = 3;
       },
       0, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShooterRange r;
    r.open([](Scene& s, ShooterRange&) {
      s.createTemplate("Bare").addComponent<PhysicsBody>().setUseGravity(false);
      s.findPath("Target")->setActive(false);
    });
    k.breakIt(r);
    r.rt.guard(r.gun, [&] { r.gun->ShootEffect(Vec3{0, 1, 50}, nullptr); });
    r.frames(2);
    EXPECT_EQ(r.bullets(), k.bullets);
    EXPECT_EQ(r.scene().countActiveNamed("Bare(Clone)"), k.bareCopies);
    if (r.gun->source.get()) {
      EXPECT_EQ(r.shots(), k.sounds);
    }
    EXPECT_EQ(r.errors().size(), 1u);
    EXPECT_EQ(r.gun->ammo, 11);  // the round is spent before the shot's effects
  }
}

TEST(vShooterWeapon, ABulletGoneBeforeItsFlightBeginsIsNoError) {
  ShooterRange r(200);  // frames of 5 ms: the bullet waits two frames for its speed
  r.open();
  r.gun->ShootEffect(Vec3{0, 1, 50}, nullptr);
  r.scene().destroy(*r.scene().find("Bullet(Clone)"));
  r.frames(4);
  EXPECT_EQ(r.bullets(), 0);
  EXPECT_TRUE(r.errors().empty());
}

TEST(vShooterWeapon, TheHiddenRoundShowsAgainAfterTheReloadDelay) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    SceneObject& round =
        placed(s, "Round", {0, 0, 0}, s.findPath("Player/RightUpperArm/RightHand/Pistol"));
    auto* g = s.findPath("Player/RightUpperArm/RightHand/Pistol")->getComponent<vShooterWeapon>();
    g->projectileToHide = &round;
    g->projectileToHideDelay = 1.5f;
  });
  SceneObject& round = *r.gun->projectileToHide;
  r.gun->ShootEffect(Vec3{0, 1, 50}, nullptr);
  EXPECT_FALSE(round.activeSelf());
  r.gun->ReloadEffect();
  r.run(1.4);
  EXPECT_FALSE(round.activeSelf());
  r.run(0.2);
  EXPECT_TRUE(round.activeSelf());
}

TEST(vShooterWeapon, NamesScopeZoomAndEventsOncePerChange) {
  ShooterRange r;
  r.open([](Scene& s, ShooterRange&) {
    SceneObject& zoom = placed(s, "Zoom", {0, 0, 0});
    zoom.addComponent<Camera>();
    s.findPath("Player/RightUpperArm/RightHand/Pistol")
        ->getComponent<vShooterWeapon>()
        ->zoomScopeCamera = zoom.getComponent<Camera>();
  });
  struct Zoom {
    float zoom, fieldOfView;
  };
  for (Zoom z : {Zoom{60, 1}, Zoom{0, 61}, Zoom{-200, 179}, Zoom{30, 31}}) {
    r.gun->SetScopeZoom(z.zoom);
    EXPECT_FLOAT_EQ(r.gun->zoomScopeCamera->fieldOfView, z.fieldOfView) << z.zoom;
  }
  Counter& enabled = listenTo(r.scene(), r.gun->onEnableAim, "AimOn");
  Counter& disabled = listenTo(r.scene(), r.gun->onDisableAim, "AimOff");
  r.gun->SetActiveAim(true);
  r.gun->SetActiveAim(true);
  r.gun->SetActiveAim(false);
  EXPECT_EQ(enabled.hits, 1);
  EXPECT_EQ(disabled.hits, 1);

  SceneObject& copy = r.scene().spawn(r.gun->sceneObject());
  copy.setName("Pistol(Clone) (Clone)(Clone)");
  EXPECT_EQ(copy.getComponent<vShooterWeapon>()->weaponName(), "Pistol ");
  EXPECT_EQ(r.gun->weaponName(), "Pistol");
}

TEST(vShooterWeapon, ADestroyedGunTellsItsListenersWithItsObject) {
  ShooterRange r;
  Text* display = nullptr;
  r.open([&](Scene& s, ShooterRange&) {
    display = &s.createObject("Ammo").addComponent<Text>();
    s.findPath("Player")->getComponent<WeaponManager>()->ammoDisplay = display;
  });
  EXPECT_EQ(display->text, "12 / 30");
  Counter& gone = listenTo(r.scene(), r.gun->onDestroyEvent, "Gone");
  r.scene().destroy(r.gun->sceneObject());
  r.frames(1);
  EXPECT_EQ(gone.gone, (std::vector<std::string>{"Pistol"}));
  EXPECT_EQ(display->text, "");
  EXPECT_TRUE(r.errors().empty());
}

}  // namespace

namespace sf::test {
namespace {

TEST(vShooterWeapon, AGunOutlivingItsManagerGoesWithoutAnError) {
  // A dead player's body is stripped of its weapon manager; the gun goes later.
  ShooterRange r;
  r.open();
  r.scene().destroy(*r.manager);
  r.frames(1);
  r.scene().destroy(r.gun->sceneObject());
  r.frames(1);
  EXPECT_TRUE(r.errors().empty());
}

}  // namespace
}  // namespace sf::test
