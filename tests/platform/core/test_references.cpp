#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "platform/core/RequireComponent.h"
#include "platform/core/Singleton.h"

using namespace sf;
using namespace sf::test;

namespace {

class PanelShower : public Behaviour {
  SF_COMPONENT(PanelShower, Behaviour)
 public:
  Ref<SceneObject> first, second;
  int steps = 0;
  void onUpdate() override {
    first->setActive(true);   // done, and stays done
    second->setActive(true);  // a missing reference ends the step here
    ++steps;
  }
  static void describe(TypeBuilder<PanelShower>& t) {
    t.field("first", &PanelShower::first);
    t.field("second", &PanelShower::second);
  }
};
SF_DEFINE_COMPONENT(PanelShower)

class Watcher : public Behaviour {
  SF_COMPONENT(Watcher, Behaviour)
 public:
  static inline SingletonRef<Watcher> _instance{"Watcher", "_instance"};
  void onStart() override { _instance.claim(this); }
};
SF_DEFINE_COMPONENT(Watcher)

}  // namespace

TEST(References, UnsetOrDestroyedTargets) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("A"); });
  Scene& s = f.start("s");
  Ref<SceneObject> r;
  EXPECT_FALSE(r.alive());
  EXPECT_FALSE(r.assigned());
  r = s.findPath("A");
  EXPECT_TRUE(r.alive());
  s.destroy(*s.findPath("A"));
  EXPECT_TRUE(r.alive());  // destruction waits for the end of the frame
  f.frames(1);
  EXPECT_FALSE(r.alive());
  EXPECT_TRUE(r.assigned());
  try {
    r->name();
    FAIL();
  } catch (const MissingReference& e) {
    EXPECT_TRUE(e.destroyed());
  }
  // A new object reusing the slot is not mistaken for the old one.
  s.createObject("B");
  EXPECT_EQ(r.get(), nullptr);
}

TEST(References, AComponentReachedByItsTypesNameOrABaseName) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("A").addComponent<PanelShower>(); });
  Scene& s = f.start("s");
  SceneObject& a = *s.findPath("A");
  Component* shower = a.getComponent<PanelShower>();
  EXPECT_EQ(&requireComponent(a, "PanelShower"), shower);
  EXPECT_EQ(&requireComponent(a, "Behaviour"), shower);
  try {
    requireComponent(a, "Watcher");
    FAIL();
  } catch (const MissingReference& e) {
    EXPECT_EQ(e.owner(), "Watcher");
    EXPECT_EQ(e.field(), "on A");
    EXPECT_FALSE(e.destroyed());
  }
}

TEST(References, MissingReferenceStopsTheStepAndKeepsEarlierEffects) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    SceneObject& a = s.createObject("A");
    a.setActive(false);
    SceneObject& b = s.createObject("B");
    b.setActive(false);
    auto& p = s.createObject("Shower").addComponent<PanelShower>();
    p.first = &a;
    p.second = &b;
  });
  Scene& s = f.start("s");
  s.destroy(*s.findPath("B"));
  f.frames(1);  // B lives until the end of this frame
  auto* p = s.findPath("Shower")->getComponent<PanelShower>();
  EXPECT_EQ(p->steps, 1);
  s.findPath("A")->setActive(false);
  f.frames(2);
  EXPECT_TRUE(s.findPath("A")->activeInHierarchy());  // shown again before the bad reference
  EXPECT_EQ(p->steps, 1);
  auto errors = f.errors();
  ASSERT_EQ(errors.size(), 2u);  // one line per frame in which the step ran
  EXPECT_NE(errors[0].find("PanelShower.second points at an object that has been destroyed"),
            std::string::npos)
      << errors[0];
  EXPECT_EQ(f.rt.log().entries()[0].context, "Shower");
}

TEST(References, SingletonMovesToTheNextScenesFirstHolder) {
  CoreFixture f;
  auto build = [](Scene& s) {
    s.createObject("W1").addComponent<Watcher>();
    s.createObject("W2").addComponent<Watcher>();
  };
  f.addScene("one", build);
  f.addScene("two", build);
  Scene* s = &f.start("one");
  f.frames(1);
  Watcher* first = s->findPath("W1")->getComponent<Watcher>();
  EXPECT_EQ(Watcher::_instance.get(), first);
  f.rt.loadScene("two");
  f.frames(1);
  EXPECT_EQ(Watcher::_instance.get(), nullptr);  // the old holder died with its scene
  f.frames(1);
  s = f.rt.scene();
  EXPECT_EQ(Watcher::_instance.get(), s->findPath("W1")->getComponent<Watcher>());
  Watcher::_instance.reset();
}

TEST(References, AComponentWhoseBlockIsReusedIsNotMistakenForTheOld) {
  // Components of one type share a pool: a new one may take the very block of one destroyed,
  // and a reference to the old one must still read as destroyed.
  CoreFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("A").addComponent<PanelShower>(); });
  Scene& s = f.start("s");
  PanelShower* old = s.findPath("A")->getComponent<PanelShower>();
  Ref<PanelShower> r = old;
  s.destroy(*old);
  f.frames(1);
  PanelShower& fresh = s.findPath("A")->addComponent<PanelShower>();
  EXPECT_EQ(&fresh, old);  // the block came back
  EXPECT_EQ(r.get(), nullptr);
  Ref<PanelShower> now = &fresh;
  EXPECT_EQ(now.get(), &fresh);
}
