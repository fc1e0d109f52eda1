// The kit's damage dispatch: every receiver of the hit object takes the record, and a melee
// attack prefers the fighter role.

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "platform/kit/CharacterBase.h"
#include "platform/kit/DamageRoles.h"

namespace sf::test {
namespace {

// A receiver with no health of its own: it counts hits and keeps the reaction flag of the last
// one, which shows what the dispatch passed on.
class CountingReceiver : public Behaviour, public DamageReceiver {
  SF_COMPONENT(CountingReceiver, Behaviour)
 public:
  int hits = 0;
  bool lastReaction = false;
  void TakeDamage(const DamageRecord&, bool hitReaction) override {
    ++hits;
    lastReaction = hitReaction;
  }
};
SF_DEFINE_COMPONENT(CountingReceiver)

class CountingFighter : public Behaviour, public MeleeFighter {
  SF_COMPONENT(CountingFighter, Behaviour)
 public:
  int attacks = 0;
  void OnReceiveAttack(const DamageRecord&, MeleeFighter*) override { ++attacks; }
  // The fighter has no character behind it, so an attack has to reach it without one.
  CharacterBase* Character() override { return nullptr; }
};
SF_DEFINE_COMPONENT(CountingFighter)

struct DamageRolesTest : KitFixture, ::testing::Test {};

TEST_F(DamageRolesTest, EveryReceiverTakesTheHitAndAttacksPreferTheFighter) {
  addScene("s", [](Scene& s) {
    // A has two receivers and no fighter, B has one of each, and Wall has neither.
    SceneObject& a = s.createObject("A");
    a.addComponent<CharacterBase>();
    auto& r = a.addComponent<CountingReceiver>();
    r.setEnabled(false);  // a hit does not ask whether a receiver is enabled
    SceneObject& b = s.createObject("B");
    b.addComponent<CountingReceiver>();
    b.addComponent<CountingFighter>();
    s.createObject("Wall");
  });
  Scene& s = start("s");
  frames(1);
  SceneObject& a = *s.findPath("A");
  SceneObject& b = *s.findPath("B");

  // The return value is the number of receivers that took the record: the character, going from
  // 100 to 70, and the disabled counter.
  EXPECT_EQ(damage::apply(a, DamageRecord{30}, false), 2);
  EXPECT_FLOAT_EQ(a.getComponent<CharacterBase>()->currentHealth, 70.0f);
  EXPECT_EQ(a.getComponent<CountingReceiver>()->hits, 1);
  EXPECT_FALSE(a.getComponent<CountingReceiver>()->lastReaction);

  EXPECT_TRUE(damage::sendAttack(b, DamageRecord{}, nullptr));
  EXPECT_EQ(b.getComponent<CountingFighter>()->attacks, 1);
  // The fighter takes the attack alone; the receiver on the same object must not get it as well.
  EXPECT_EQ(b.getComponent<CountingReceiver>()->hits, 0);

  EXPECT_TRUE(damage::sendAttack(a, DamageRecord{}, nullptr));  // no fighter: receivers
  // One hit from apply and one from this attack.
  EXPECT_EQ(a.getComponent<CountingReceiver>()->hits, 2);
  // A false result tells the caller that nobody took the attack.
  EXPECT_FALSE(damage::sendAttack(*s.findPath("Wall"), DamageRecord{}, nullptr));
}

}  // namespace
}  // namespace sf::test
