#include <gtest/gtest.h>

#include "CoreFixture.h"

using namespace sf;
using namespace sf::test;

namespace {

// Kept outside the components so that lines written by onDestroy can still be read once their
// component is gone.
std::vector<std::string> journal;

class Recorder : public Behaviour {
  SF_COMPONENT(Recorder, Behaviour)
 public:
  // Assigned after addComponent returns. In a build function that is still before waking, so even
  // the wake line carries the right id.
  std::string id = "r";
  void note(const char* what) {
    // The frame count is -1 until the first frame has run, so load-time events read "@-1". Work
    // done between frames carries the number of the last frame.
    journal.push_back(id + "." + what + "@" + std::to_string(runtime().frameCount()));
  }
  void onWake() override { note("wake"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  void onUpdate() override { note("update"); }
  void onAfterUpdate() override { note("after"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
};
SF_DEFINE_COMPONENT(Recorder)

// Overrides the per-frame step again: only this handler runs, not the base's.
class DerivedRecorder : public Recorder {
  SF_COMPONENT(DerivedRecorder, Recorder)
 public:
  void onUpdate() override { note("derived-update"); }
};
SF_DEFINE_COMPONENT(DerivedRecorder)

class Plain : public Behaviour {
  SF_COMPONENT(Plain, Behaviour)
};
SF_DEFINE_COMPONENT(Plain)

class Killer : public Behaviour {
  SF_COMPONENT(Killer, Behaviour)
 public:
  void onUpdate() override {
    // Destroys another object and its own while the frame walks the update list.
    if (SceneObject* o = scene().find("Victim")) scene().destroy(*o);
    scene().destroy(sceneObject());
  }
};
SF_DEFINE_COMPONENT(Killer)

// Leaves something behind when it goes, even while its scene is being unloaded.
class Leaver : public Behaviour {
  SF_COMPONENT(Leaver, Behaviour)
 public:
  // Spawning here puts a new object into a scene that is already being emptied, so the unload has
  // to reach objects that appear after it began.
  void onDestroy() override {
    if (SceneObject* t = scene().findTemplate("Debris"))
      scene().spawn(*t).addComponent<Recorder>().id = "debris";
  }
};
SF_DEFINE_COMPONENT(Leaver)

// Hides its parent while the parent is being shown.
class ParentHider : public Behaviour {
  SF_COMPONENT(ParentHider, Behaviour)
 public:
  // Uses parent() unchecked, so this component must sit on a child object.
  void onEnable() override { sceneObject().parent()->setActive(false); }
};
SF_DEFINE_COMPONENT(ParentHider)

// Adds components to its own object as it goes.
class LastWords : public Behaviour {
  SF_COMPONENT(LastWords, Behaviour)
 public:
  void onDestroyRequested() override { sceneObject().addComponent<Recorder>().id = "requested"; }
  void onDestroy() override {
    // Adds while the object is being torn down, so a loop over its components has to cope with the
    // list growing under it.
    for (int i = 0; i < 8; ++i) sceneObject().addComponent<Recorder>().id = "late";
  }
};
SF_DEFINE_COMPONENT(LastWords)

std::vector<std::string> only(const std::string& prefix) {
  std::vector<std::string> out;
  // rfind with position 0 can match only at the start, which makes this a prefix test. Callers
  // include the dot, so "b." cannot match a longer id that begins with b.
  for (auto& j : journal)
    if (j.rfind(prefix, 0) == 0) out.push_back(j);
  return out;
}

}  // namespace

TEST(Lifecycle, StepListsOnlyForOverriders) {
  // The steps value is a bit mask with a bit set for each per-frame handler the class overrides.
  // Plain overrides nothing and is still marked as a behaviour.
  EXPECT_TRUE(Recorder::staticType().steps & kStepUpdate);
  EXPECT_FALSE(Recorder::staticType().steps & kStepPhysics);
  EXPECT_FALSE(Plain::staticType().steps & kStepUpdate);
  EXPECT_TRUE(Plain::staticType().behaviour);
}

TEST(Lifecycle, OrderForShownAndHiddenObjects) {
  journal.clear();
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    s.createObject("A").addComponent<Recorder>().id = "a";
    SceneObject& b = s.createObject("B");
    b.addComponent<Recorder>().id = "b";
    b.setActive(false);
  });
  Scene& s = f.start("s");
  // Wake and enable at load for the shown object only; nothing has started yet.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.wake@-1", "a.enable@-1"}));
  // Runs frames 0 and 1. Start comes once, in the first frame and just before the first update.
  f.frames(2);
  EXPECT_EQ(only("a."),
            (std::vector<std::string>{"a.wake@-1", "a.enable@-1", "a.start@0", "a.update@0",
                                      "a.after@0", "a.update@1", "a.after@1"}));
  EXPECT_TRUE(only("b.").empty());
  s.findPath("B")->setActive(true);  // between frames
  // This is frame 2. Wake and enable came at once inside setActive, while the count was still 1;
  // start waited for the frame.
  f.frames(1);
  EXPECT_EQ(only("b."), (std::vector<std::string>{"b.wake@1", "b.enable@1", "b.start@2",
                                                  "b.update@2", "b.after@2"}));
  // Hiding disables; showing again enables but never starts twice.
  s.findPath("B")->setActive(false);
  s.findPath("B")->setActive(true);
  f.frames(1);
  // Five lines from the first showing, then disable and enable, then update and after in frame 3:
  // 5 + 2 + 2 = 9. A second start would make ten.
  EXPECT_EQ(only("b.").size(), 9u);
  EXPECT_EQ(only("b.")[5], "b.disable@2");
  EXPECT_EQ(only("b.")[6], "b.enable@2");
  EXPECT_EQ(only("b.")[7], "b.update@3");
}

TEST(Lifecycle, MostDerivedHandlerOnly) {
  journal.clear();
  CoreFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("A").addComponent<DerivedRecorder>().id = "d"; });
  f.start("s");
  f.frames(1);
  // Index 3 follows wake, enable and start.
  EXPECT_EQ(only("d.")[3], "d.derived-update@0");
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "d.update@0"), 0);
}

TEST(Lifecycle, ChildOfHiddenParentStartsWhenParentShows) {
  journal.clear();
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    SceneObject& p = s.createObject("P");
    p.setActive(false);
    // The child's own flag stays on; only the hidden parent keeps it from waking.
    s.createObject("C", &p).addComponent<Recorder>().id = "c";
  });
  Scene& s = f.start("s");
  f.frames(3);
  EXPECT_TRUE(only("c.").empty());
  EXPECT_FALSE(s.findPath("P/C")->activeInHierarchy());
  EXPECT_TRUE(s.findPath("P/C")->activeSelf());
  s.findPath("P")->setActive(true);
  f.frames(1);
  // Frames 0 to 2 ran while hidden, so the next is frame 3. Index 2 comes after wake and enable.
  EXPECT_EQ(only("c.")[2], "c.start@3");
}

TEST(Lifecycle, DisabledBehaviourStartsWhenEnabled) {
  journal.clear();
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    auto& r = s.createObject("A").addComponent<Recorder>();
    r.id = "x";
    r.setEnabled(false);
  });
  Scene& s = f.start("s");
  f.frames(2);
  // Woken with its object, but neither enabled nor started while disabled.
  EXPECT_EQ(only("x."), (std::vector<std::string>{"x.wake@-1"}));
  s.findPath("A")->getComponent<Recorder>()->setEnabled(true);
  f.frames(1);
  EXPECT_EQ(only("x."), (std::vector<std::string>{"x.wake@-1", "x.enable@1", "x.start@2",
                                                  "x.update@2", "x.after@2"}));
}

TEST(Lifecycle, DeferredDestructionDuringIteration) {
  journal.clear();
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    s.createObject("Killer").addComponent<Killer>();
    s.createObject("Victim").addComponent<Recorder>().id = "v";
    s.createObject("Victim2").addComponent<Recorder>().id = "w";
  });
  Scene& s = f.start("s");
  f.frames(1);
  // Destruction waits for the end of the frame: the victim still updated in frame 0.
  EXPECT_EQ(only("v."),
            (std::vector<std::string>{"v.wake@-1", "v.enable@-1", "v.start@0", "v.update@0",
                                      "v.after@0", "v.disable@0", "v.destroy@0"}));
  EXPECT_EQ(s.findPath("Victim"), nullptr);
  EXPECT_EQ(s.findPath("Killer"), nullptr);
  EXPECT_NE(s.findPath("Victim2"), nullptr);
  // Runs another frame after two of the three objects left the update list, to show that the
  // remaining one is still stepped.
  f.frames(1);
  EXPECT_EQ(only("w.").back(), "w.after@1");
}

TEST(Lifecycle, ComponentsMadeWhileTheSceneUnloadsGoWithIt) {
  journal.clear();
  CoreFixture f;
  f.addScene("a", [](Scene& s) {
    s.createTemplate("Debris");
    for (int i = 0; i < 20; ++i) s.createObject("L" + std::to_string(i)).addComponent<Leaver>();
  });
  f.addScene("b", [](Scene& s) { s.createObject("B"); });
  f.start("a");
  f.frames(1);
  // Only a request: the switch happens at the end of the next frame, so the objects of "a" are
  // destroyed in frame 1.
  f.rt.loadScene("b");
  f.frames(1);
  EXPECT_EQ(f.rt.sceneName(), "b");
  EXPECT_EQ(f.rt.scene()->findPath("Debris(Clone)"), nullptr);
  // One debris object per Leaver, 20 in all, each destroyed with the old scene instead of leaking
  // into the new one.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "debris.destroy@1"), 20);
}

TEST(Lifecycle, AHandlerHidingAnAncestorDuringActivationLeavesNoChildActive) {
  journal.clear();
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    SceneObject& p = s.createObject("P");
    s.createObject("A", &p).addComponent<ParentHider>();
    s.createObject("B", &p).addComponent<Recorder>().id = "b";
  });
  Scene& s = f.start("s");
  f.frames(2);
  EXPECT_FALSE(s.findPath("P")->activeInHierarchy());
  EXPECT_FALSE(s.findPath("P/A")->activeInHierarchy());
  EXPECT_FALSE(s.findPath("P/B")->activeInHierarchy());
  // Only updates are ruled out. The test leaves open whether B was woken or enabled before its
  // parent was hidden.
  for (const auto& j : only("b.")) EXPECT_EQ(j.find("update"), std::string::npos) << j;
}

TEST(Lifecycle, ComponentsAddedToADyingObjectDieWithIt) {
  journal.clear();
  CoreFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("Dying").addComponent<LastWords>(); });
  Scene& s = f.start("s");
  f.frames(1);
  // Frame 0 has run, so the request falls between frames and the object goes at the end of frame
  // 1, hence "@1" below.
  s.destroy(*s.findPath("Dying"));
  f.frames(2);
  EXPECT_EQ(s.findPath("Dying"), nullptr);
  // None of them woke on the inactive object; each was destroyed with it.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "late.destroy@1"), 8);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "requested.destroy@1"), 1);
}

namespace {

// Looks up the object named "Target" and the object tagged "Goal" when it wakes and when it
// is enabled, and notes what it found.
class Seeker : public Behaviour {
  SF_COMPONENT(Seeker, Behaviour)
 public:
  void look(const char* when) {
    const bool named = scene().find("Target") != nullptr;
    const bool tagged = scene().findWithTag("Goal") != nullptr;
    journal.push_back(std::string(when) + (named ? " named" : " -") + (tagged ? " tagged" : " -"));
  }
  void onWake() override { look("wake"); }
  void onEnable() override { look("enable"); }
};
SF_DEFINE_COMPONENT(Seeker)

// Shows the object named "Late" in its first physics step.
class StepShower : public Behaviour {
  SF_COMPONENT(StepShower, Behaviour)
 public:
  SceneObject* late = nullptr;
  void onPhysicsStep() override {
    if (late && !late->activeSelf()) late->setActive(true);
  }
};
SF_DEFINE_COMPONENT(StepShower)

class StepRecorder : public Recorder {
  SF_COMPONENT(StepRecorder, Recorder)
 public:
  void onPhysicsStep() override { note("step"); }
};
SF_DEFINE_COMPONENT(StepRecorder)

}  // namespace

TEST(Lifecycle, LookupsInWakeAndEnableSeeTheWholeHierarchyWhateverItsOrder) {
  // The seeker and its target in every arrangement: at load, in a hidden group shown later,
  // and in a template's copy. In each, the target object carries the name and the tag.
  struct Case {
    const char* what;
    std::function<void(Scene&)> build;
    std::function<void(Scene&)> play;  // after the load; null: nothing
  };
  auto target = [](Scene& s, SceneObject* parent) {
    s.createObject("Target", parent).setTag("Goal");
  };
  const Case cases[] = {
      {"seeker before the target, both roots",
       [&](Scene& s) {
         s.createObject("Seeker").addComponent<Seeker>();
         target(s, nullptr);
       },
       nullptr},
      {"seeker after the target",
       [&](Scene& s) {
         target(s, nullptr);
         s.createObject("Seeker").addComponent<Seeker>();
       },
       nullptr},
      {"target deep in a later root",
       [&](Scene& s) {
         s.createObject("Seeker").addComponent<Seeker>();
         SceneObject& a = s.createObject("A");
         target(s, &s.createObject("B", &a));
       },
       nullptr},
      {"a hidden group shown in play, seeker first",
       [&](Scene& s) {
         SceneObject& group = s.createObject("Group");
         s.createObject("Seeker", &group).addComponent<Seeker>();
         target(s, &group);
         group.setActive(false);
       },
       [](Scene& s) { s.findPath("Group")->setActive(true); }},
      {"a template's copy, seeker first",
       [&](Scene& s) {
         SceneObject& t = s.createTemplate("Kit");
         s.createObject("Seeker", &t).addComponent<Seeker>();
         target(s, &t);
       },
       [](Scene& s) { s.spawn(*s.findTemplate("Kit")); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    journal.clear();
    CoreFixture f;
    f.addScene("s", k.build);
    Scene& s = f.start("s");
    if (k.play) k.play(s);
    EXPECT_EQ(journal, (std::vector<std::string>{"wake named tagged", "enable named tagged"}));
  }
}

TEST(Lifecycle, AnObjectShownInAPhysicsStepStartsBeforeTheNextStepAndTheFramesSteps) {
  journal.clear();
  CoreFixture f;
  f.rt.fixFrameRate(25);  // 0.04 s a frame: two physics steps in each frame after the first
  f.addScene("s", [](Scene& s) {
    SceneObject& late = s.createObject("Late");
    late.addComponent<StepRecorder>().id = "late";
    late.setActive(false);
    s.createObject("Shower").addComponent<StepShower>().late = &late;
  });
  f.start("s");
  f.frames(2);
  // Shown in frame 1's first step: started at once, in its second step and its update.
  EXPECT_EQ(only("late."),
            (std::vector<std::string>{"late.wake@1", "late.enable@1", "late.start@1", "late.step@1",
                                      "late.update@1", "late.after@1"}));
}

namespace {

// Counts its per-frame steps.
class Counter : public Behaviour {
  SF_COMPONENT(Counter, Behaviour)
 public:
  int updates = 0, physicsSteps = 0, afterUpdates = 0;
  void onUpdate() override { ++updates; }
  void onPhysicsStep() override { ++physicsSteps; }
  void onAfterUpdate() override { ++afterUpdates; }
};
SF_DEFINE_COMPONENT(Counter)

// In its update, does `act` to the counters listed after it, once.
class Meddler : public Behaviour {
  SF_COMPONENT(Meddler, Behaviour)
 public:
  std::function<void(Scene&)> act;
  void onUpdate() override {
    if (act) std::exchange(act, nullptr)(scene());
  }
};
SF_DEFINE_COMPONENT(Meddler)

Counter& counter(Scene& s, const char* path) { return *s.findPath(path)->getComponent<Counter>(); }

}  // namespace

TEST(Lifecycle, WhatAStepChangesDecidesWhoseStepsRunLaterInThatSamePass) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> act;
    int updatesOfB, afterUpdatesOfB;  // in the frame of the change
  };
  const Case cases[] = {
      {"disabled", [](Scene& s) { counter(s, "B").setEnabled(false); }, 0, 0},
      {"its object hidden", [](Scene& s) { s.findPath("B")->setActive(false); }, 0, 0},
      {"its parent hidden", [](Scene& s) { s.findPath("B")->setParent(s.findPath("Hidden")); }, 0,
       0},
      {"destroyed: it goes at the end of the frame", [](Scene& s) { s.destroy(counter(s, "B")); },
       1, 1},
      {"disabled and enabled again",
       [](Scene& s) {
         counter(s, "B").setEnabled(false);
         counter(s, "B").setEnabled(true);
       },
       1, 1},
      {"many components added before it is reached, so the lists grow and move",
       [](Scene& s) {
         for (int i = 0; i < 500; ++i) s.createObject("New").addComponent<Counter>();
       },
       1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CoreFixture f;
    f.addScene("s", [](Scene& s) {
      s.createObject("Hidden").setActive(false);
      s.createObject("M").addComponent<Meddler>();
      s.createObject("B").addComponent<Counter>();
      s.createObject("C").addComponent<Counter>();
    });
    Scene& s = f.start("s");
    f.frames(2);
    s.findPath("M")->getComponent<Meddler>()->act = k.act;
    f.frames(1);
    SceneObject* b = s.findPath("B");
    if (!b) b = s.findPath("Hidden/B");
    if (Counter* c = b ? b->getComponent<Counter>() : nullptr) {
      EXPECT_EQ(c->updates, 2 + k.updatesOfB);
      EXPECT_EQ(c->afterUpdates, 2 + k.afterUpdatesOfB);
    }
    EXPECT_EQ(counter(s, "C").updates, 3);         // the one after it runs on
    if (SceneObject* added = s.findPath("New")) {  // starts in the next frame
      EXPECT_EQ(added->getComponent<Counter>()->updates, 0);
      EXPECT_EQ(added->getComponent<Counter>()->afterUpdates, 0);
    }
  }
}

TEST(Lifecycle, StepsFollowEachComponentAfterOthersAreRemovedFromTheLists) {
  CoreFixture f;
  f.rt.fixFrameRate(50);  // one physics step a frame
  f.addScene("s", [](Scene& s) {
    for (int i = 0; i < 6; ++i) s.createObject("C" + std::to_string(i)).addComponent<Counter>();
  });
  Scene& s = f.start("s");
  f.frames(2);
  // Remove some, so the lists close up; then change one of those that moved.
  s.destroy(counter(s, "C0"));
  s.destroy(*s.findPath("C2"));
  f.frames(1);
  counter(s, "C4").setEnabled(false);
  s.findPath("C5")->setActive(false);
  f.frames(2);
  const int expected[] = {-1, 5, -1, 5, 3, 3};  // per object; -1: gone
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    SceneObject* o = s.findPath("C" + std::to_string(i));
    Counter* c = o ? o->getComponent<Counter>() : nullptr;
    if (expected[i] < 0) {
      EXPECT_EQ(c, nullptr);
      continue;
    }
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->updates, expected[i]);
    EXPECT_EQ(c->afterUpdates, expected[i]);
    EXPECT_EQ(c->physicsSteps, expected[i] - 1);  // none in frame 0, which takes no time
  }
}
