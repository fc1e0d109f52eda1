// The kit's AI fighter: what it sees, how it chases and hits, how it takes hits and dodges,
// and how it dies.

#include <gtest/gtest.h>

#include "AIFixture.h"
#include "platform/core/Random.h"
#include "platform/kit/HealthBar.h"
#include "platform/kit/Ragdoll.h"
#include "platform/ui/Slider.h"

namespace sf::test {
namespace {

// ---- perception -------------------------------------------------------------------------

TEST(AIPerception, SeesThePlayerInsideItsViewAndNotBehindAWallOrOutsideTheCone) {
  struct Case {
    const char* name;
    Vec3 player;
    bool wall;  // a wall across the view at z = 2.5, from x = -1.5 to 1.5
    bool seen;
    bool limb = false;  // one of its own body parts (a solid collider) lies on the eye line
  };
  // The side cases sit about 5 m away, well inside the view distance, so only the angle decides:
  // atan(4.1 / 2.87) is 55 degrees and falls inside the 60 degree half of the cone, atan(4.5 /
  // 2.1) is 65 and falls outside. The player beside the wall is about 39 degrees off, and the eye
  // line crosses z = 2.5 at x = 2, clear of the wall's end at 1.5.
  const Case cases[] = {
      {"straight ahead", {0, 0, 5}, false, true},
      {"ahead, at the edge of the view distance", {0, 0, 9.9f}, false, true},
      {"beyond the view distance", {0, 0, 10.5f}, false, false},
      {"behind", {0, 0, -5}, false, false},
      {"55 degrees to the side (inside the 120 degree cone)", {4.1f, 0, 2.87f}, false, true},
      {"65 degrees to the side", {4.5f, 0, 2.1f}, false, false},
      {"behind a wall", {0, 0, 5}, true, false},
      {"beside the wall", {4, 0, 5}, true, true},
      {"behind a wall, past its own arm", {0, 0, 5}, true, false, true},
      {"past its own arm, no wall", {0, 0, 5}, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AILevel t;
    t.addScene("s", [&](Scene& s) {
      ground(s);
      AILevel::player(s, c.player);
      if (c.wall) solidBox(s, "Wall", {0, 1.5f, 2.5f}, {3, 3, 0.5f});
      auto& e = t.enemy(s, "Enemy", {0, 0, 0});
      e.getComponent<NavAgent>()->setEnabled(false);  // stays where it is
      // The line from its eyes (1.6 up) to the player's middle passes 1.55 up at z = 0.4.
      if (c.limb)
        placed(s, "Arm", {0, 1.55f, 0.4f}, &e.sceneObject())
            .addComponent<SphereCollider>()
            .setRadius(0.1f);
    });
    t.start("s");
    t.frames(3);
    AIMotor& e = t.ai("Enemy");
    EXPECT_EQ(e.currentTarget.get() != nullptr, c.seen);
    EXPECT_EQ(e.canSeeTarget, c.seen);
    EXPECT_EQ(e.state, c.seen ? AIState::Chase : AIState::Idle);
  }
}

// Sight is needed to take a target but not to keep it: 5 m behind is still kept, 15 m is dropped,
// which also brings the state back to Idle.
TEST(AIPerception, KeepsItsTargetWhileWithinReachAndDropsItBeyond) {
  AILevel t;
  t.addScene("s", [&](Scene& s) {
    ground(s);
    AILevel::player(s, {0, 0, 5});
    t.enemy(s, "Enemy", {0, 0, 0}).getComponent<NavAgent>()->setEnabled(false);
  });
  t.start("s");
  t.frames(3);
  AIMotor& e = t.ai("Enemy");
  ASSERT_TRUE(e.currentTarget.get());
  t.at("Player").setPosition({0, 0, -5});  // behind it now: no longer seen, still followed
  t.frames(15);
  EXPECT_TRUE(e.currentTarget.get());
  EXPECT_FALSE(e.canSeeTarget);
  t.at("Player").setPosition({0, 0, -15});
  t.frames(15);
  EXPECT_FALSE(e.currentTarget.get());
  EXPECT_EQ(e.state, AIState::Idle);
}

TEST(AIPerception, AnEnemyHiddenAndShownAgainTakesUpItsRoutines) {
  AILevel t;
  t.addScene("s", [&](Scene& s) {
    ground(s);
    AILevel::player(s, {0, 0, 5});
    t.enemy(s, "Enemy", {0, 0, 0});
  });
  t.start("s");
  t.frames(2);
  t.at("Enemy").setActive(false);  // ends its sequences
  t.frames(2);
  t.at("Enemy").setActive(true);
  t.run(1.0);
  EXPECT_GT(t.at("Enemy").position().z, 1.0f);
  EXPECT_EQ(t.ai("Enemy").state, AIState::Chase);
}

// ---- chase and melee ----------------------------------------------------------------

TEST(AIMelee, ChasesThePlayerThenHitsHimOncePerAttackThroughTheHitWindow) {
  AILevel t;
  t.addScene("s", [&](Scene& s) {
    ground(s);
    AILevel::player(s, {0, 0, 5});
    t.enemy(s, "Enemy", {0, 0, 0}, 12);
  });
  t.start("s");
  AIMotor& e = t.ai("Enemy");
  auto& player = *t.at("Player").getComponent<CharacterBase>();
  t.run(0.5);
  EXPECT_EQ(e.state, AIState::Chase);
  EXPECT_GT(t.at("Enemy").position().z, 0.5f);
  EXPECT_FLOAT_EQ(player.currentHealth, 100.0f);
  t.run(2.0);
  EXPECT_EQ(e.state, AIState::Attack);
  EXPECT_NEAR(t.at("Enemy").position().z, 5.0f - e.attackDistance, 0.3f);
  // The first attack is at once; its hit lands in its 0.3 s window, once.
  EXPECT_FLOAT_EQ(player.currentHealth, 88.0f);
  // Then one attack every 1.5 s.
  t.run(1.5);
  // Two attacks of 12 take 100 to 76; a hit counted on each physics step of the window would take
  // more.
  EXPECT_FLOAT_EQ(player.currentHealth, 76.0f);
  EXPECT_EQ(e.getComponent<MeleeManager>()->attackCount, 2);
}

TEST(AIMelee, AFighterWhoseAnimatorShowsItDeadNeitherChasesNorHits) {
  // The "isDead" parameter set while it still has health (a fighter dropped by a game rule).
  for (const Vec3& playerAt : {Vec3{0, 0, 5}, Vec3{0, 0, 1}}) {
    // From 5 m it would have to chase first; from 1 m it could hit where it stands. So both the
    // chase and the attack are covered.
    SCOPED_TRACE(playerAt.z);
    AILevel t;
    t.addScene("s", [&](Scene& s) {
      ground(s);
      AILevel::player(s, playerAt);
      t.enemy(s, "Enemy", {0, 0, 0}, 12);
    });
    t.start("s");
    t.frames(1);
    t.at("Enemy").getComponent<Animator>()->setBool("isDead", true);
    t.run(3.0);
    EXPECT_FLOAT_EQ(t.at("Player").getComponent<CharacterBase>()->currentHealth, 100.0f);
    EXPECT_NEAR(t.at("Enemy").position().z, 0.0f, 1e-3f);
    EXPECT_EQ(t.at("Enemy").getComponent<MeleeManager>()->attackCount, 0);
    // The parameter alone does not mark the fighter as dead: its own flag stays false while it has
    // health, and clearing the parameter is enough to bring it back.
    EXPECT_FALSE(t.ai("Enemy").isDead);
    // Up again, it takes up the fight.
    t.at("Enemy").getComponent<Animator>()->setBool("isDead", false);
    t.run(2.5);
    EXPECT_LT(t.at("Player").getComponent<CharacterBase>()->currentHealth, 100.0f);
  }
}

TEST(AIMelee, AHitWindowSparesItsOwnBodyAndHitsEachTargetOnce) {
  AILevel t;
  t.addScene("s", [&](Scene& s) {
    ground(s);
    AILevel::player(s, {0, 0, 1});
    auto& e = t.enemy(s, "Enemy", {0, 0, 0});
    e.getComponent<NavAgent>()->setEnabled(false);
    e.attackInterval = 100;  // one attack only
  });
  t.start("s");
  t.run(1.0);
  auto& self = t.ai("Enemy");
  EXPECT_FLOAT_EQ(self.currentHealth, 100.0f);
  // 100 - 15: the enemy is made without a damage value, so the default of 15 applies, once.
  EXPECT_FLOAT_EQ(t.at("Player").getComponent<CharacterBase>()->currentHealth, 85.0f);
  EXPECT_EQ(t.at("Enemy/Fist").getComponent<MeleeHitObject>()->hitsThisWindow(), 1);
}

// ---- taking hits ----------------------------------------------------------------------

struct HitLevel : AILevel {
  AIMotor* e = nullptr;
  explicit HitLevel(float dodgeChance = 0.0f) {
    addScene("s", [&, dodgeChance](Scene& s) {
      ground(s);
      placed(s, "Attacker", {3, 0, 0});
      auto& m = enemy(s, "Enemy", {0, 0, 0});
      // At the default chance of 0 a hit is not dodged, so the tests that count damage do not
      // depend on the random.
      m.dodgeChance = dodgeChance;
      // The health bar is given no reference to a slider or a fighter here, so their placing
      // matters: the slider on the same object, the fighter on the parent.
      SceneObject& bar = placed(s, "Bar", {0, 2, 0}, &m.sceneObject());
      bar.addComponent<Slider>();
      bar.addComponent<HealthBar>();
    });
    start("s");
    frames(1);
    e = &ai("Enemy");
  }
  // The recoil and reaction ids differ so that a test can tell which of the two reached the
  // animator. The sender gives the hit its direction.
  DamageRecord hit(int value) {
    DamageRecord r(value);
    r.sender = &at("Attacker");
    r.recoilId = 2;
    r.reactionId = 3;
    return r;
  }
  int param(const char* name) { return *at("Enemy").getComponent<Animator>()->getInt(name); }
};

TEST(AIDamage, AHitCostsItsValueAndPlaysTheRecoilOrTheReaction) {
  for (bool reaction : {false, true}) {
    SCOPED_TRACE(reaction ? "reaction" : "recoil");
    HitLevel t;
    int damaged = 0;
    t.e->listenDamage([&](CharacterBase&, const DamageRecord&) { ++damaged; });
    t.e->TakeDamage(t.hit(30), reaction);
    t.frames(1);
    EXPECT_FLOAT_EQ(t.e->currentHealth, 70.0f);
    EXPECT_EQ(damaged, 1);
    EXPECT_EQ(t.param("HitDirection"), 90);  // the attacker stands to its right
    EXPECT_EQ(t.state("Enemy"), reaction ? "Reaction" : "Recoil");
    EXPECT_EQ(t.param(reaction ? "ReactionID" : "RecoilID"), reaction ? 3 : 2);
    // The slider shows the health itself, 70, not a fraction of the maximum.
    EXPECT_FLOAT_EQ(t.at("Enemy/Bar").getComponent<Slider>()->value(), 70.0f);
  }
}

TEST(AIDamage, IgnoresHitsWhileRollingOnceDeadOrWithItsAnimatorDisabled) {
  {
    HitLevel t;
    // No frame runs between the two calls: the roll has to protect from the moment it is called.
    t.e->Roll();
    t.e->TakeDamage(t.hit(30));
    EXPECT_FLOAT_EQ(t.e->currentHealth, 100.0f);
  }
  {
    HitLevel t;
    t.at("Enemy").getComponent<Animator>()->setEnabled(false);
    t.e->TakeDamage(t.hit(30));
    EXPECT_FLOAT_EQ(t.e->currentHealth, 100.0f);
  }
  {
    HitLevel t;
    t.e->TakeDamage(t.hit(100));
    // This hit comes in the same frame, before the fighter's loop has set isDead. Health is
    // already 0 and must stay there, not go to -30.
    t.e->TakeDamage(t.hit(30));
    EXPECT_FLOAT_EQ(t.e->currentHealth, 0.0f);
  }
}

TEST(AIDamage, DodgesAreDecidedByTheSeededRandom) {
  // The outcomes of 12 hits for a seed: the same seed gives the same rolls.
  auto outcomes = [](std::uint64_t seed, float chance, bool ignoreDefense) {
    HitLevel t(chance);
    // Seeded after the level has started, so whatever the start drew from the generator does not
    // shift the rolls.
    t.rt.service<Random>().reseed(seed);
    std::string rolled;
    for (int i = 0; i < 12; ++i) {
      const float before = t.e->currentHealth;
      // Twelve hits of 1 leave at least 88 health, so death never cuts the series short, and an
      // unchanged health marks a dodge.
      DamageRecord r = t.hit(1);
      r.ignoreDefense = ignoreDefense;
      t.e->TakeDamage(r);
      const bool dodged = t.e->currentHealth == before;
      EXPECT_EQ(dodged, t.e->isRolling);
      rolled += dodged ? 'R' : '.';
      // A hit during a roll is ignored and would be counted as another dodge, so each roll has to
      // end before the next hit.
      t.run(1.0);  // the roll is over
      EXPECT_FALSE(t.e->isRolling);
    }
    return rolled;
  };
  const std::string a = outcomes(7, 0.5f, false);
  EXPECT_EQ(a, outcomes(7, 0.5f, false));
  // Two seeds can agree by chance, at even odds once in 4096 series, but with fixed seeds the
  // outcome is the same on each run.
  EXPECT_NE(a, outcomes(8, 0.5f, false));
  EXPECT_NE(a.find('R'), std::string::npos);
  EXPECT_NE(a.find('.'), std::string::npos);
  EXPECT_EQ(outcomes(7, 0.0f, false), std::string(12, '.'));
  EXPECT_EQ(outcomes(7, 1.0f, false), std::string(12, 'R'));
  EXPECT_EQ(outcomes(7, 1.0f, true), std::string(12, '.'));  // a hit that ignores defence
}

TEST(AIDamage, ARollMovesTheFighterAsideAndBreaksItsAttack) {
  HitLevel t;
  t.e->Roll();
  EXPECT_EQ(t.state("Enemy"), "Roll");
  t.run(1.0);
  // The side is left open, hence the absolute value; the distance is the roll's speed times its
  // duration.
  EXPECT_NEAR(std::abs(t.at("Enemy").position().x), t.e->rollSpeed * t.e->rollDuration, 0.1f);
  EXPECT_FALSE(t.e->isRolling);
}

// ---- death ----------------------------------------------------------------------------

TEST(AIDeath, AtZeroHealthOrLessItDiesWithItsAnimationAndStops) {
  struct Case {
    const char* name;
    float health;
    bool ragdoll;
    bool remove;
  };
  const Case cases[] = {
      {"at 0", 0.0f, false, false},
      {"below 0, with the ragdoll", -5.0f, true, false},
      {"with its components removed", 0.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AILevel t;
    t.addScene("s", [&](Scene& s) {
      ground(s);
      AILevel::player(s, {0, 0, 5});
      auto& e = t.enemy(s, "Enemy", {0, 0, 0});
      e.useRagdollOnDeath = c.ragdoll;
      e.removeComponentsAfterDie = c.remove;
      // Present in all cases, so useRagdollOnDeath alone decides whether it becomes active.
      e.sceneObject().addComponent<Ragdoll>();
    });
    t.start("s");
    t.frames(2);
    AIMotor& e = t.ai("Enemy");
    int deaths = 0;
    e.listenDeath([&](CharacterBase&) { ++deaths; });
    // Health is written directly, without a hit: the fighter's own loop has to notice it. The
    // check must cover values below 0 as well as 0, as the second case does with -5.
    e.currentHealth = c.health;
    t.frames(2);
    EXPECT_TRUE(e.isDead);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(e.state, AIState::Dead);
    Animator& anim = *t.at("Enemy").getComponent<Animator>();
    EXPECT_EQ(anim.getBool("isDead"), true);
    EXPECT_EQ(t.state("Enemy"), "Death");
    EXPECT_EQ(t.at("Enemy").getComponent<Ragdoll>()->active, c.ragdoll);
    // Either the animation or the physics moves the body, not both: without the ragdoll the body
    // is kinematic and the animator runs; with it the body is dynamic and the animator is off,
    // though it still reports its Death state.
    EXPECT_EQ(t.at("Enemy").getComponent<PhysicsBody>()->isKinematic(), !c.ragdoll);
    EXPECT_EQ(anim.enabled(), !c.ragdoll);
    // Removal takes the agent, the melee manager and the capsule, while the motor, the body and
    // the animator stay and can still be read after the death.
    EXPECT_EQ(t.at("Enemy").getComponent<NavAgent>() != nullptr, !c.remove);
    EXPECT_EQ(t.at("Enemy").getComponent<MeleeManager>() != nullptr, !c.remove);
    EXPECT_EQ(t.at("Enemy").getComponent<CapsuleCollider>() != nullptr, !c.remove);
    if (!c.remove) {
      EXPECT_FALSE(t.at("Enemy").getComponent<NavAgent>()->enabled());
    }
    const Vec3 where = t.at("Enemy").position();
    t.run(1.0);  // dead: no chase
    if (!c.ragdoll) {
      EXPECT_NEAR(math::distance(where, t.at("Enemy").position()), 0.0f, 1e-4f);
    }
    EXPECT_EQ(deaths, 1);
  }
}

TEST(AIDeath, AFatalHitLeavesItInItsDeathStateAndKillsItOnce) {
  for (bool reaction : {false, true}) {
    SCOPED_TRACE(reaction ? "reaction" : "recoil");
    HitLevel t;
    int deaths = 0;
    t.e->listenDeath([&](CharacterBase&) { ++deaths; });
    t.e->TakeDamage(t.hit(100), reaction);
    EXPECT_FALSE(t.e->isDead);  // noticed by its own loop, not inside the hit
    t.frames(1);
    EXPECT_TRUE(t.e->isDead);
    t.frames(60);  // the hit's recoil or reaction does not take it out of its death
    EXPECT_EQ(t.state("Enemy"), "Death");
    EXPECT_EQ(deaths, 1);
  }
}

TEST(AIDeath, ARagdollFallsFreely) {
  AILevel t;
  t.addScene("s", [&](Scene& s) {
    auto& e = t.enemy(s, "Enemy", {0, 5, 0});  // no ground
    e.sceneObject().addComponent<Ragdoll>();
  });
  t.start("s");
  t.frames(1);
  // 10 of 100 health: the hit is far from fatal, so it is the record's flag, not death, that
  // starts the ragdoll.
  DamageRecord r(10);
  r.activeRagdoll = true;
  t.ai("Enemy").TakeDamage(r);
  EXPECT_TRUE(t.at("Enemy").getComponent<Ragdoll>()->active);
  // Free fall covers about 1.2 m in 0.5 s (half of 9.8 times 0.25), so from 5 m it ends near 3.8,
  // below the limit of 4.
  t.run(0.5);
  EXPECT_LT(t.at("Enemy").position().y, 4.0f);
}

}  // namespace
}  // namespace sf::test
