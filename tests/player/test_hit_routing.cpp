// Hit routing: body parts pass impacts, damage and melee attacks on to their character;
// breakable props break on damage, under the rolling player and in a fast collision; a
// standalone character keeps losing health.

#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "platform/kit/AIFixture.h"
#include "platform/kit/DamageRoles.h"
#include "platform/kit/HealthBar.h"
#include "platform/kit/ProjectileController.h"
#include "platform/kit/Ragdoll.h"
#include "platform/physics/Collision.h"
#include "platform/ui/ShowHide.h"
#include "platform/ui/Slider.h"
#include "player/vBodyMember.h"
#include "player/vBreakableObject.h"
#include "player/vCharacterStandalone.h"
#include "player/vCollisionMessage.h"

namespace sf::test {
namespace {

// ---- body parts -------------------------------------------------------------------------

/// A character (component T) with a ragdoll and an arm (a sphere with vCollisionMessage),
/// and a rock that hits it.
template <class T = CharacterBase>
struct BodyLevel : AILevel {
  T* character = nullptr;
  vCollisionMessage* arm = nullptr;
  std::vector<DamageRecord> taken;
  // The constructor builds the level, starts it and runs one frame, so a test can use `character`
  // and `arm` at once. The multiplier goes to the arm's `damageMultiplier`, which the melee test
  // varies.
  explicit BodyLevel(float multiplier = 1.0f) {
    addScene("s", [=, this](Scene& s) {
      ground(s);
      placed(s, "Rock", {3, 0, 0});
      SceneObject* body = nullptr;
      // A plain CharacterBase is put together here, while any other T comes from the kit's
      // `enemy<T>`, which brings a NavAgent. The agent is switched off so that navigation does not
      // carry the body, and the arm with it, away from where the tests aim.
      if constexpr (std::is_same_v<T, CharacterBase>) {
        body = &placed(s, "Body", {0, 0, 0});
        body->addComponent<CharacterBase>();
      } else {
        body = &enemy<T>(s, "Body", {0, 0, 0}).sceneObject();
        body->getComponent<NavAgent>()->setEnabled(false);
      }
      body->addComponent<Ragdoll>();
      SceneObject& a = placed(s, "Arm", {0.4f, 1.3f, 0}, body);
      a.addComponent<SphereCollider>().setRadius(0.1f);
      a.addComponent<vCollisionMessage>().damageMultiplier = multiplier;
    });
    start("s");
    frames(1);
    // The components exist once the scene has been built, so the pointers are looked up after
    // `start` and not inside the builder.
    character = at("Body").getComponent<T>();
    arm = at("Body/Arm").getComponent<vCollisionMessage>();
    // The listener captures `this` and appends to `taken`, so a level must not be copied or moved
    // once constructed.
    character->listenDamage([this](CharacterBase&, const DamageRecord& d) { taken.push_back(d); });
  }
  /// An impact on the arm with this relative velocity, as the physics layer delivers it.
  void impact(const Vec3& relativeVelocity) {
    // Calls the handler directly, without a physics step, so the velocity reaches the rule exactly
    // as given. The contact height of 1.2 differs from the arm's 1.3, which lets a test tell the
    // contact point from the arm's position.
    Collision c;
    c.sceneObject = &at("Rock");
    c.relativeVelocity = relativeVelocity;
    c.contactCount = 1;
    c.contacts[0].point = {0.4f, 1.2f, 0};
    arm->onCollisionEnter(c);
  }
};

// The components are summed with their signs and the magnitude of that sum counts, less ten and
// cut to a whole number. So {-15.5, 0, 0} gives 5, while {20, -20, 0} cancels to 0 and does
// nothing, however fast it is. {40, 0, -29.5} sums to 10.5: that is beyond ten, so a record
// arrives, but its value is 0.
TEST(vCollisionMessage, AnImpactBeyondTenInTheSumOfItsVelocityComponentsBecomesDamage) {
  struct Case {
    Vec3 velocity;
    int damage;  // -1: no damage
  };
  const Case cases[] = {
      {{10, 0, 0}, -1},    {{-10, 0, 0}, -1},    {{0, 0, 10.9f}, 0}, {{15.5f, 0, 0}, 5},
      {{-15.5f, 0, 0}, 5}, {{20, -20, 0}, -1},   {{5, 5, 5.5f}, 5},  {{0, -30, 0}, 20},
      {{-3, -3, -4}, -1},  {{40, 0, -29.5f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.velocity.x << ", " << c.velocity.y << ", " << c.velocity.z);
    // Each case gets a fresh level, because a hit blocks further impacts for 0.1 s and would
    // swallow the next case.
    BodyLevel t;
    t.impact(c.velocity);
    if (c.damage < 0) {
      EXPECT_TRUE(t.taken.empty());
      EXPECT_FALSE(t.arm->inAddDamage);
      continue;
    }
    ASSERT_EQ(t.taken.size(), 1u);
    EXPECT_EQ(t.taken[0].damageValue, c.damage);
    EXPECT_TRUE(t.taken[0].ignoreDefense);
    EXPECT_EQ(t.taken[0].sender.get(), &t.at("Rock"));
    EXPECT_FLOAT_EQ(t.taken[0].hitPosition.y, 1.2f);
    EXPECT_FLOAT_EQ(t.character->currentHealth, 100.0f - static_cast<float>(c.damage));
  }
}

TEST(vCollisionMessage, ImpactsWithinATenthOfASecondOfAnyDamageAddNothing) {
  BodyLevel t;
  t.impact({0, 20, 0});
  // The second impact comes in the same frame as the first and is dropped, so the count stays at
  // one.
  t.impact({0, 20, 0});
  EXPECT_EQ(t.taken.size(), 1u);
  t.frames(5);  // 0.1 s
  EXPECT_FALSE(t.arm->inAddDamage);
  t.impact({0, 20, 0});
  EXPECT_EQ(t.taken.size(), 2u);

  // Damage through the receiver role blocks impacts for 0.1 s too, and is never blocked.
  t.frames(5);
  t.arm->TakeDamage(DamageRecord{7});
  t.arm->TakeDamage(DamageRecord{7});
  // Two records were taken before this block and the two direct hits make four. This impact would
  // have been the fifth, with a value of 10, so a count of four whose last value is 7 shows that
  // it was blocked.
  t.impact({0, 20, 0});
  ASSERT_EQ(t.taken.size(), 4u);
  EXPECT_EQ(t.taken[3].damageValue, 7);
}

TEST(vCollisionMessage, AFallingRagdollTakesImpactDamageFromTheGround) {
  AILevel t;
  t.addScene("s", [&](Scene& s) {
    ground(s);
    SceneObject& body = placed(s, "Body", {0, 12, 0});
    body.addComponent<PhysicsBody>();
    body.addComponent<CharacterBase>();
    body.addComponent<Ragdoll>();
    SceneObject& arm = placed(s, "Arm", {0, 0.2f, 0}, &body);
    arm.addComponent<SphereCollider>().setRadius(0.2f);
    arm.addComponent<vCollisionMessage>();
  });
  t.start("s");
  // The arm's underside starts 12 units up, so at about 9.8 m/s² the fall takes some 1.6 s and two
  // seconds cover it. The impact rule then takes about 5 from 100, while a second full hit would
  // bring health to the lower bound of 90.
  t.run(2.0);
  // About 15 m/s at the ground: a little damage, once.
  const float health = t.at("Body").getComponent<CharacterBase>()->currentHealth;
  EXPECT_LT(health, 100.0f);
  EXPECT_GT(health, 90.0f);
}

TEST(vCollisionMessage, DamageOnABodyPartReachesItsCharacterUnchangedUnlessItIsDead) {
  BodyLevel<AIMotor> t;
  // A bullet: the projectile's damage record goes to the receivers of the part it hit.
  DamageRecord bullet(23);
  bullet.sender = &t.at("Rock");
  EXPECT_EQ(damage::apply(t.at("Body/Arm"), bullet), 1);
  EXPECT_FLOAT_EQ(t.character->currentHealth, 77.0f);
  EXPECT_TRUE(t.arm->inAddDamage);
  // Health is set directly, without a damage record, so `taken` still holds just the bullet. The
  // frame that follows lets the character notice and become dead, and the second bullet must then
  // add no record.
  t.character->currentHealth = 0;
  t.frames(1);
  ASSERT_TRUE(t.character->isDead);
  damage::apply(t.at("Body/Arm"), bullet);
  EXPECT_EQ(t.taken.size(), 1u);
}

TEST(vCollisionMessage, AFlyingBulletCostsWhatItCarriesAndDoesNotCountAsAnImpact) {
  // A pistol bullet at 380 units a second into the arm: the impact rule alone would make
  // 370 of its speed. Its 40 arrive through the receiver role and nothing more.
  BodyLevel<AIMotor> t;
  SceneObject& bullet = placed(t.scene(), "Bullet", {4, 1.3f, 0});
  auto& body = bullet.addComponent<PhysicsBody>();
  body.setMass(0.3f);
  body.setUseGravity(false);
  // At 380 units a second the bullet covers 7.6 units in a 0.02 s frame, far more than the arm's
  // 0.2 width. Without continuous detection it could pass the arm between two steps.
  body.setContinuous(true);
  body.setVelocity({-380, 0, 0});
  bullet.addComponent<SphereCollider>().setRadius(0.05f);
  auto& projectile = bullet.addComponent<ProjectileController>();
  // With distance scaling off, the damage is `maxDamage` itself, so the expected 40 does not
  // depend on the flight path.
  projectile.damageByDistance = false;
  projectile.maxDamage = 40;
  projectile.startPosition = bullet.position();
  t.frames(10);
  ASSERT_EQ(t.taken.size(), 1u);
  EXPECT_EQ(t.taken[0].damageValue, 40);
  EXPECT_FLOAT_EQ(t.character->currentHealth, 60.0f);
}

TEST(vCollisionMessage, AMeleeAttackArrivesScaledByTheBodyPartsMultiplier) {
  struct Case {
    float multiplier;
    int arrives;
  };
  // Scaled damage is cut, not rounded: 15 × 1.5 = 22.5 arrives as 22 and 15 × 0.1 = 1.5 arrives as
  // 1.
  for (Case c : {Case{1.5f, 22}, Case{0.1f, 1}, Case{1.0f, 15}}) {
    SCOPED_TRACE(c.multiplier);
    // To the character's fighter (the kit's AI) ...
    BodyLevel<AIMotor> fighter(c.multiplier);
    const DamageRecord attack(15);
    EXPECT_TRUE(damage::sendAttack(fighter.at("Body/Arm"), attack, nullptr));
    ASSERT_EQ(fighter.taken.size(), 1u);
    EXPECT_EQ(fighter.taken[0].damageValue, c.arrives);
    // The scaling must not write back into the sender's record, which keeps its 15.
    EXPECT_EQ(attack.damageValue, 15);
    // ... or to its receivers when it has none.
    BodyLevel<CharacterBase> plain(c.multiplier);
    damage::sendAttack(plain.at("Body/Arm"), attack, nullptr);
    ASSERT_EQ(plain.taken.size(), 1u);
    EXPECT_EQ(plain.taken[0].damageValue, c.arrives);
  }
  BodyLevel<AIMotor> t;
  EXPECT_EQ(t.arm->Character(), t.character);
}

// ---- breakable props ----------------------------------------------------------------------

/// A crate (box collider, body, vBreakableObject) with its hidden broken version as a child
/// and a hidden "Broken sign" that `OnBroken` shows.
struct CrateLevel : PlayerLevel {
  vBreakableObject* crate = nullptr;
  // `extra` runs last in the scene builder, after the crate is complete, so a test can add
  // colliders to it or override its body settings.
  explicit CrateLevel(const Vec3& crateAt = {0, 0.5f, 3}, bool withBroken = true,
                      std::function<void(Scene&, SceneObject&)> extra = {}) {
    addLevel("street", 1, 1, [=](Scene& s, vThirdPersonController&) {
      placed(s, "Broken sign", {0, 0, 0}).addComponent<ShowHide>();
      s.findPath("Broken sign")->setActive(false);
      SceneObject& o = placed(s, "Crate", crateAt);
      o.addComponent<BoxCollider>().setSize({1, 1, 1});
      auto& body = o.addComponent<PhysicsBody>();
      // A kinematic body stays at `crateAt` until a test releases it.
      body.setKinematic(true);
      auto& b = o.addComponent<vBreakableObject>();
      if (withBroken) {
        SceneObject& broken = placed(s, "Pieces", {0, 0.1f, 0}, &o);
        broken.setActive(false);
        b.brokenObject = &broken;
      }
      b.OnBroken.add(s.findPath("Broken sign"), "Show");
      // The default `extra` is an empty std::function, and calling that would throw.
      if (extra) extra(s, o);
    });
    begin("street");
    // This pointer is good until a broken crate is removed at the end of the frame. After that,
    // tests look the crate up by path instead.
    crate = at("Crate").getComponent<vBreakableObject>();
  }
};

TEST(vBreakableObject, AnyDamageBreaksItOnceIntoItsBrokenVersionInPlace) {
  // A damage value of 0 breaks the crate just as 40 does, so the hit counts and not its size.
  for (int value : {0, 40}) {
    SCOPED_TRACE(value);
    CrateLevel t;
    t.crate->TakeDamage(DamageRecord{value});
    EXPECT_TRUE(t.crate->isBroken);
    // Out of the world at once (removed at the end of the frame).
    EXPECT_TRUE(t.at("Crate").getComponent<PhysicsBody>()->destroying());
    EXPECT_TRUE(t.at("Crate").getComponent<BoxCollider>()->destroying());
    t.crate->TakeDamage(DamageRecord{value});  // later damage is ignored
    t.frames(1);
    EXPECT_EQ(t.scene().findPath("Crate"), nullptr);
    // The pieces were a child of the crate and are now found at the scene root, so they were
    // detached before the crate went. They keep their world height: 0.5 of the crate plus their
    // local 0.1.
    ASSERT_NE(t.scene().findPath("Pieces"), nullptr);
    EXPECT_TRUE(t.shown("Pieces"));
    EXPECT_NEAR(t.at("Pieces").position().y, 0.6f, 1e-5f);
    EXPECT_TRUE(t.shown("Broken sign"));
  }
}

TEST(vBreakableObject, WithoutItsBrokenVersionThePropStaysWithoutBodyAndCollider) {
  CrateLevel t({0, 0.5f, 3}, false);
  t.crate->TakeDamage(DamageRecord{});
  t.frames(2);
  ASSERT_NE(t.scene().findPath("Crate"), nullptr);
  EXPECT_EQ(t.at("Crate").getComponent<PhysicsBody>(), nullptr);
  // `OnBroken` does not fire in this case, so the sign stays hidden.
  EXPECT_FALSE(t.shown("Broken sign"));
}

TEST(vBreakableObject, TheRollingPlayerBreaksItAndAStandingOneDoesNot) {
  // A trigger volume round the crate that the player stands in.
  CrateLevel t({0, 0.5f, 0.5f}, true, [](Scene&, SceneObject& crate) {
    auto& zone = crate.addComponent<SphereCollider>();
    zone.setRadius(1.5f);
    zone.setTrigger(true);
  });
  // Twenty frames inside the zone show that contact with the player alone is not enough. The roll
  // then starts from within the zone.
  t.frames(20);
  EXPECT_FALSE(t.crate->isBroken);
  t.player->Roll();
  t.frames(2);
  EXPECT_EQ(t.scene().findPath("Crate"), nullptr);
  EXPECT_TRUE(t.shown("Pieces"));
}

TEST(vBreakableObject, AFastCollisionBreaksItAboveFiveUnitsPerSecondAndNotAtIt) {
  struct Case {
    float speed;
    bool breaks;
  };
  for (Case c : {Case{5.0f, false}, Case{5.01f, true}, Case{8.0f, true}}) {
    SCOPED_TRACE(c.speed);
    CrateLevel t({-6, 2, 10}, true, [&](Scene& s, SceneObject& crate) {
      auto& body = *crate.getComponent<PhysicsBody>();
      // The level makes the crate kinematic, so it has to be released to move by its velocity.
      // Gravity is off to keep that velocity purely horizontal until the wall.
      body.setKinematic(false);
      body.setUseGravity(false);
      body.setVelocity({c.speed, 0, 0});
      solidBox(s, "Wall", {-3, 2, 10}, {1, 4, 4});
    });
    // The crate's front face starts at x = -5.5 and the wall's near face is at -3.5. Those 2 units
    // take 0.4 s at 5 units a second, so even the slowest case hits well within the second.
    t.run(1.0);
    EXPECT_EQ(t.scene().findPath("Crate") == nullptr, c.breaks);
  }
}

// ---- standalone character and body members ------------------------------------------------

TEST(vCharacterStandalone, StartsAtFullHealthAndKeepsLosingItBelowZero) {
  KitFixture t;
  installInput(t.rt);
  t.addScene("s", [](Scene& s) {
    SceneObject& o = placed(s, "Dummy", {0, 0, 0});
    auto& c = o.addComponent<vCharacterStandalone>();
    c.maxHealth = 30;
    // Differs from the maximum on purpose: reading 30 after the first frame shows that the start
    // refills health.
    c.currentHealth = 5;
    SceneObject& bar = placed(s, "Bar", {0, 2, 0}, &o);
    bar.addComponent<Slider>();
    bar.addComponent<HealthBar>();
  });
  t.start("s");
  t.frames(1);
  auto& c = *t.at("Dummy").getComponent<vCharacterStandalone>();
  EXPECT_FLOAT_EQ(c.currentHealth, 30.0f);
  // Nothing here assigns the slider; the character finds the health bar on its child.
  ASSERT_EQ(c.healthSlider.get(), t.at("Dummy/Bar").getComponent<HealthBar>());
  int events = 0;
  c.listenDamage([&](CharacterBase&, const DamageRecord&) { ++events; });
  // Three hits of 20 take 30 down to -30. Health is not clamped at zero and running out does not
  // set `isDead`, so all three hits raise the event and vibrate.
  for (int i = 0; i < 3; ++i) c.TakeDamage(DamageRecord{20});
  EXPECT_FLOAT_EQ(c.currentHealth, -30.0f);
  EXPECT_FALSE(c.isDead);
  EXPECT_EQ(events, 3);
  EXPECT_EQ(t.input().vibrationCount(), 3);
  EXPECT_DOUBLE_EQ(t.input().lastVibration(), 0.25);
  // The flag, unlike negative health, does stop damage: the next hit raises no event.
  c.isDead = true;
  c.TakeDamage(DamageRecord{20});
  EXPECT_EQ(events, 3);
}

TEST(vBodyMember, SwitchesItsHitObject) {
  AILevel t;
  t.addScene("s", [&](Scene& s) { t.enemy(s, "Enemy", {0, 0, 0}); });
  t.start("s");
  t.frames(1);
  vBodyMember member{&t.at("Enemy/Fist"), "RightHand",
                     t.at("Enemy/Fist").getComponent<MeleeHitObject>(), true};
  member.SetActiveDamage(true);
  EXPECT_TRUE(member.attackObject->activeDamage);
  // Activating the member also enables the fist's collider, not just the flag on the hit object.
  EXPECT_TRUE(t.at("Enemy/Fist").getComponent<SphereCollider>()->enabled());
  member.SetActiveDamage(false);
  EXPECT_FALSE(member.attackObject->activeDamage);
}

}  // namespace
}  // namespace sf::test
