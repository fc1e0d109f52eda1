// The services module's components in running scenes: main camera selection, minimap icon
// removal, particle effect plays, and their registered types.

#include <gtest/gtest.h>

#include "platform/core/CoreFixture.h"
#include "platform/core/TypeRegistry.h"
#include "platform/services/Camera.h"
#include "platform/services/MinimapItem.h"
#include "platform/services/ParticleEffect.h"
#include "platform/services/ServicesTypes.h"

using namespace sf;
using namespace sf::test;

namespace {

/// Reads a minimap item's state in the frame's after-update steps.
class IconWatcher : public Behaviour {
  SF_COMPONENT(IconWatcher, Behaviour)
 public:
  // Handed on to removeIcon: true removes the icon within the call, false leaves it pending until
  // the end of the frame.
  bool removeNow = false;
  // One entry for each frame, in order.
  std::vector<bool> removedDuringFrame;
  // Asks for the removal once. The guard skips an item whose removal is pending or done, so later
  // frames only observe.
  void onUpdate() override {
    if (auto* item = getComponent<MinimapItem>();
        item && !item->removalPending() && !item->iconRemoved())
      item->removeIcon(removeNow);
  }
  // Runs after the updates of the same frame but before a pending removal is carried out, which is
  // what makes the two kinds of removal tell apart. The object must have a MinimapItem, as the
  // pointer is used unchecked.
  void onAfterUpdate() override {
    removedDuringFrame.push_back(getComponent<MinimapItem>()->iconRemoved());
  }
};
SF_DEFINE_COMPONENT(IconWatcher)

}  // namespace

TEST(Camera, MainIsTheFirstEnabledCameraOnAnActiveObjectTaggedMainCamera) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> build;
    const char* expected;  // object path, or null
  };
  // Adds one object with a camera. The order of the calls in a case is the order of the objects in
  // the scene, which decides who is first.
  auto camera = [](Scene& s, const char* name, const char* tag, bool enabled = true,
                   bool shown = true) {
    SceneObject& o = s.createObject(name);
    o.setTag(tag);
    o.addComponent<Camera>().setEnabled(enabled);
    o.setActive(shown);
  };
  const Case cases[] = {
      {"none", [&](Scene& s) { camera(s, "Cam", "Untagged"); }, nullptr},
      {"first tagged",
       [&](Scene& s) { camera(s, "A", "MainCamera"), camera(s, "B", "MainCamera"); }, "A"},
      {"skips disabled",
       [&](Scene& s) { camera(s, "A", "MainCamera", false), camera(s, "B", "MainCamera"); }, "B"},
      {"skips inactive",
       [&](Scene& s) { camera(s, "A", "MainCamera", true, false), camera(s, "B", "MainCamera"); },
       "B"},
      {"untagged ignored",
       [&](Scene& s) { camera(s, "A", "Untagged"), camera(s, "B", "MainCamera"); }, "B"},
      {"tagged without camera",
       [&](Scene& s) {
         // A tagged object without a camera must not end the search; the next one still has to be
         // found.
         s.createObject("Empty").setTag("MainCamera");
         camera(s, "B", "MainCamera");
       },
       "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so no camera is left over from the one before.
    CoreFixture f;
    f.addScene("s", c.build);
    Scene& s = f.start("s");
    Camera* main = Camera::main(s);
    if (!c.expected) {
      EXPECT_EQ(main, nullptr);
    } else {
      // ASSERT stops the test here, because the next line uses the pointer.
      ASSERT_NE(main, nullptr);
      EXPECT_EQ(main->sceneObject().path(), c.expected);
    }
  }
}

TEST(MinimapItem, RemovalAtOnceOrAtTheEndOfTheFrame) {
  for (bool immediate : {true, false}) {
    SCOPED_TRACE(immediate);
    CoreFixture f;
    f.addScene("s", [immediate](Scene& s) {
      SceneObject& o = s.createObject("Enemy");
      o.addComponent<MinimapItem>();
      o.addComponent<IconWatcher>().removeNow = immediate;
    });
    SceneObject& enemy = *f.start("s").findPath("Enemy");
    // Two frames are needed: the first shows whether the icon was gone at once, the second that a
    // delayed removal has finished. The expected entries are true, true when immediate and false,
    // true otherwise.
    f.frames(2);
    auto& w = *enemy.getComponent<IconWatcher>();
    // Asked for in the first frame's updates: seen in that frame only when immediate.
    EXPECT_EQ(w.removedDuringFrame, (std::vector<bool>{immediate, true}));
    EXPECT_TRUE(enemy.getComponent<MinimapItem>()->iconRemoved());
  }
}

TEST(MinimapItem, PendingRemovalCompletesWhenTheObjectIsHidden) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("Enemy").addComponent<MinimapItem>(); });
  SceneObject& enemy = *f.start("s").findPath("Enemy");
  f.frames(1);
  MinimapItem& item = *enemy.getComponent<MinimapItem>();
  // No frame runs after this request, so only hiding the object can complete it.
  item.removeIcon(false);
  EXPECT_FALSE(item.iconRemoved());
  enemy.setActive(false);  // ends the waiting sequence
  EXPECT_TRUE(item.iconRemoved());
  // Reads the same state through the registered field, which must agree with the method.
  EXPECT_EQ(*item.type().findField("iconRemoved")->get(item).as<bool>(), true);
}

TEST(MinimapItem, RemovingTheIconOfAnObjectWithoutOneIsLogged) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    s.createObject("Crate");
    s.createObject("Enemy").addComponent<MinimapItem>();
  });
  Scene& s = f.start("s");
  // An object without an item gives false and one warning that names it, not a failure.
  EXPECT_FALSE(MinimapItem::removeIconOf(*s.findPath("Crate"), true));
  EXPECT_EQ(f.rt.log().count("'Crate' has no MinimapItem to remove", LogLevel::Warning), 1);
  EXPECT_TRUE(MinimapItem::removeIconOf(*s.findPath("Enemy"), true));
  EXPECT_TRUE(s.findPath("Enemy")->getComponent<MinimapItem>()->iconRemoved());
  // The warning is still the only entry, so the successful removal logged nothing.
  EXPECT_EQ(f.rt.log().entries().size(), 1u);
}

TEST(ParticleEffect, PlaysCountUntilStoppedOrHidden) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("Flash").addComponent<ParticleEffect>(); });
  SceneObject& flash = *f.start("s").findPath("Flash");
  ParticleEffect& p = *flash.getComponent<ParticleEffect>();
  p.play();
  // Playing again while already playing counts as another play, yet a single stop ends it.
  p.play();
  EXPECT_TRUE(p.isPlaying());
  p.stop();
  EXPECT_FALSE(p.isPlaying());
  p.play();
  flash.setActive(false);
  EXPECT_FALSE(p.isPlaying());
  p.play();  // on an inactive object: refused
  // Two plays, then one after the stop. The refused play on the inactive object is logged and not
  // counted.
  EXPECT_EQ(p.playCount(), 3);
  EXPECT_EQ(
      f.rt.log().count(
          "ParticleEffect on Flash: play ignored, the effect is disabled or its object inactive",
          LogLevel::Warning),
      1);
}

TEST(ServicesTypes, RegisteredWithTheSceneFormatsFieldsAndDefaults) {
  // A registry of its own, filled by this one call, so the names found below can only come from
  // the services module.
  TypeRegistry registry;
  registerServicesTypes(registry);
  for (const char* name : {"MinimapItem", "Camera", "Light", "ParticleEffect", "MeshRenderer"}) {
    SCOPED_TRACE(name);
    const TypeInfo* t = registry.find(name);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->behaviour);
  }
  CoreFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("Cam").addComponent<Camera>(); });
  Camera& cam = *f.start("s").findPath("Cam")->getComponent<Camera>();
  // The type comes from the local registry and the camera from a running scene: the field
  // descriptions must work on a component created elsewhere.
  const TypeInfo& t = *registry.find("Camera");
  // The numbers are read as double and must equal the defaults exactly, since nothing has set them
  // in this scene.
  EXPECT_EQ(*t.findField("fieldOfView")->get(cam).as<double>(), 60.0);
  EXPECT_EQ(*t.findField("far")->get(cam).as<double>(), 1000.0);
  EXPECT_EQ(*t.findField("enabled")->get(cam).as<bool>(), true);
}
