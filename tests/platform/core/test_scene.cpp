/*
 * Checks the scene's object tree and what is derived from it: tag and name lookups, paths, spawned
 * copies, world placement and the change from one scene to another. Each test registers a scene as
 * a build function, starts it through CoreFixture and then changes objects while asking the scene
 * again, so that lookups must follow every change. Destruction and scene loading are requests that
 * take effect at the end of a frame, so f.frames(1) has to come between such a request and the
 * check of its result.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"

using namespace sf;
using namespace sf::test;

namespace {

// Holds one reference into its own subtree and one out of it, which a copy must treat differently.
// woken counts the onWake calls, to tell placed objects from templates.
class Linker : public Behaviour {
  SF_COMPONENT(Linker, Behaviour)
 public:
  Ref<SceneObject> inside, outside;
  int woken = 0;
  void onWake() override { ++woken; }
  static void describe(TypeBuilder<Linker>& t) {
    t.field("inside", &Linker::inside);
    t.field("outside", &Linker::outside);
  }
};
SF_DEFINE_COMPONENT(Linker)

}  // namespace

TEST(Scene, TagIndexCountsActiveObjectsOnly) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    SceneObject& group = s.createObject("Group");
    for (int i = 0; i < 4; ++i) s.createObject("T" + std::to_string(i), &group).setTag("Destroy");
    // "Destroy2" begins with the tag being counted, so a match on the prefix would give 5 instead
    // of 4.
    s.createObject("Other").setTag("Destroy2");
  });
  Scene& s = f.start("s");
  EXPECT_EQ(s.countActiveWithTag("Destroy"), 4);
  s.findPath("Group/T0")->setActive(false);
  EXPECT_EQ(s.countActiveWithTag("Destroy"), 3);
  // T1 to T3 stay switched on themselves, but under a hidden parent they do not count.
  s.findPath("Group")->setActive(false);
  EXPECT_EQ(s.countActiveWithTag("Destroy"), 0);
  EXPECT_EQ(s.findWithTag("Destroy"), nullptr);
  s.findPath("Group")->setActive(true);
  s.findPath("Group/T1")->setTag("Untagged");
  // T0 is still switched off by itself and T1 has lost the tag, which leaves T2 and T3.
  EXPECT_EQ(s.countActiveWithTag("Destroy"), 2);
  s.destroy(*s.findPath("Group/T2"));
  f.frames(1);
  EXPECT_EQ(s.countActiveWithTag("Destroy"), 1);
  EXPECT_EQ(s.countActiveWithTag("Nothing"), 0);
  EXPECT_EQ(s.find("T3"), s.findPath("Group/T3"));
  s.findPath("Group/T3")->setName("Renamed");
  // The name lookup must drop the old name as well as learn the new one.
  EXPECT_EQ(s.find("T3"), nullptr);
  EXPECT_NE(s.find("Renamed"), nullptr);
  // Retagged while hidden, moved under a hidden parent and back, spawned: the count follows.
  s.findPath("Other")->setActive(false);
  s.findPath("Other")->setTag("Destroy");
  // Only T3 counts; Other has the tag now but is hidden.
  EXPECT_EQ(s.countActiveWithTag("Destroy"), 1);
  s.findPath("Other")->setActive(true);
  EXPECT_EQ(s.countActiveWithTag("Destroy"), 2);
  EXPECT_EQ(s.countActiveWithTag("Destroy2"), 0);
  s.findPath("Other")->setParent(s.findPath("Group"));
  s.findPath("Group")->setActive(false);
  EXPECT_EQ(s.countActiveWithTag("Destroy"), 0);
  s.findPath("Group")->setActive(true);
  SceneObject& copy = s.spawn(*s.findPath("Group"));
  // T3 and Other, once in the original group and once in the copy. The copied T0 stays switched
  // off and the copied T1 stays untagged.
  EXPECT_EQ(s.countActiveWithTag("Destroy"), 4);
  // Destroying the root of the copy takes its children along, so the count falls back by two.
  s.destroy(copy);
  f.frames(1);
  EXPECT_EQ(s.countActiveWithTag("Destroy"), 2);
}

TEST(Scene, PathsAreExactAndReportAmbiguity) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    SceneObject& c = s.createObject("Canvas");
    s.createObject("YouWon", &c);
    s.createObject("Twin", &c);
    s.createObject("Twin", &c);
  });
  Scene& s = f.start("s");
  // Receives the number of matches. A path may match several siblings of one name, so a caller
  // that needs a unique object has to check for 1.
  int n = 0;
  EXPECT_NE(s.findPath("Canvas/YouWon", &n), nullptr);
  EXPECT_EQ(n, 1);
  s.findPath("Canvas/Twin", &n);
  EXPECT_EQ(n, 2);
  // Letter case counts, and a failed lookup sets the count to 0 instead of leaving the earlier 2.
  EXPECT_EQ(s.findPath("Canvas/youwon", &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(s.findPath("Nope/YouWon"), nullptr);
}

TEST(Scene, SpawnDeepCopiesTemplatesAndRemapsInnerReferences) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    SceneObject& world = s.createObject("World");
    SceneObject& t = s.createTemplate("Bullet");
    t.setLocalPosition({1, 2, 3});
    t.setTag("playerBullet");
    SceneObject& tip = s.createObject("Tip", &t);
    auto& l = t.addComponent<Linker>();
    // The target lies inside the template, so each copy must point at its own Tip; the world
    // object lies outside and stays shared.
    l.inside = &tip;
    l.outside = &world;
  });
  Scene& s = f.start("s");
  EXPECT_EQ(s.countActiveWithTag("playerBullet"), 0);  // templates are not placed
  SceneObject& copy = s.spawn(*s.findTemplate("Bullet"));
  SceneObject& copy2 = s.spawn(*s.findTemplate("Bullet"));
  EXPECT_EQ(copy.name(), "Bullet(Clone)");
  EXPECT_EQ(s.countActiveNamed("Bullet(Clone)"), 2);
  EXPECT_EQ(copy.position(), Vec3(1, 2, 3));
  EXPECT_EQ(s.countActiveWithTag("playerBullet"), 2);
  auto* l = copy.getComponent<Linker>();
  EXPECT_EQ(l->inside.get(), copy.child("Tip"));
  EXPECT_EQ(l->outside.get(), s.findPath("World"));
  // No frame has run since the spawn, so onWake is called within it.
  EXPECT_EQ(l->woken, 1);
  EXPECT_NE(copy2.getComponent<Linker>()->inside.get(), l->inside.get());
  // The template itself is never woken, however often it is copied.
  EXPECT_EQ(s.findTemplate("Bullet")->getComponent<Linker>()->woken, 0);
}

TEST(Scene, ReparentingKeepsTheWorldPlacement) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    SceneObject& p = s.createObject("P");
    p.setLocalPosition({10, 0, 0});
    p.setLocalRotation(math::euler({0, 90, 0}));
    p.setLocalScale({2, 2, 2});
    SceneObject& c = s.createObject("C");
    c.setLocalPosition({0, 1, 5});
  });
  Scene& s = f.start("s");
  SceneObject& c = *s.findPath("C");
  // Taking a parent recomputes the child's local placement so that its world placement stays;
  // under a parent scaled by 2 its local scale must become 0.5.
  c.setParent(s.findPath("P"));
  EXPECT_NEAR(glm::length(c.position() - Vec3(0, 1, 5)), 0, 1e-4);
  EXPECT_NEAR(math::angle(c.rotation(), math::kIdentity), 0, 1e-2);
  EXPECT_NEAR(glm::length(c.lossyScale() - Vec3(1)), 0, 1e-4);
  // Moving the parent carries the child: local (0,0,1) of a parent turned 90 about y is +x.
  c.setLocalPosition({0, 0, 1});
  // The parent's scale of 2 stretches the local distance of 1, so x is 10 + 2 = 12.
  EXPECT_NEAR(glm::length(c.position() - Vec3(12, 0, 0)), 0, 1e-4);
  EXPECT_EQ(c.path(), "P/C");
}

TEST(Scene, CatalogueLoadsAfterTheFrameAndTheLastRequestWins) {
  CoreFixture f;
  f.addScene("a", [](Scene& s) { s.createObject("InA"); });
  f.addScene("b", [](Scene& s) { s.createObject("InB"); });
  f.addScene("c", [](Scene& s) { s.createObject("InC"); });
  f.start("a");
  f.frames(1);
  f.rt.loadScene("b");
  f.rt.loadScene("c");
  // Neither request has taken effect yet; the second merely replaced the first, so scene b is
  // never loaded.
  EXPECT_EQ(f.rt.sceneName(), "a");
  f.frames(1);
  EXPECT_EQ(f.rt.sceneName(), "c");
  f.rt.loadScene("missing");
  f.frames(1);
  // A request for an unknown scene leaves the current one running and logs an error.
  EXPECT_EQ(f.rt.sceneName(), "c");
  ASSERT_EQ(f.errors().size(), 1u);
  EXPECT_EQ(f.errors()[0], "scene 'missing' cannot be loaded: it is not in the build");
  // The time scale outlives scene changes.
  f.rt.setTimeScale(0);
  f.rt.loadScene("a");
  f.frames(1);
  // Still 0 after the load, so code that pauses the game has to set the scale back itself.
  EXPECT_EQ(f.rt.timeScale(), 0);
}
