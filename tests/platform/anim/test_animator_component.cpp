// The animator component in running scenes: transitions and `then` through the frame loop,
// animation events reaching the object's components by name, update modes, warnings.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/anim/AnimFixtures.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorSystem.h"
#include "platform/core/CoreFixture.h"
#include "platform/core/TypeRegistry.h"
#include "support/AllocationCounter.h"

using namespace sf;
using namespace sf::test;

namespace {

/// Hears animation events: `Hit` without an argument, `Say` with one.
class Receiver : public Behaviour {
  SF_COMPONENT(Receiver, Behaviour)
 public:
  // Animation events find their target by the name given here, so these strings must match the
  // `call` of the clip events below.
  static void describe(TypeBuilder<Receiver>& t) {
    t.op("Hit", &Receiver::Hit);
    t.op("Say", &Receiver::Say);
  }
  int hits = 0;
  std::vector<std::string> said;
  std::vector<std::int64_t> hitFrames;
  void Hit() {
    ++hits;
    hitFrames.push_back(runtime().frameCount());
  }
  void Say(const std::string& text) { said.push_back(text); }
};
SF_DEFINE_COMPONENT(Receiver)

/// Also has `Hit`, and fails in it.
class BrokenReceiver : public Behaviour {
  SF_COMPONENT(BrokenReceiver, Behaviour)
 public:
  static void describe(TypeBuilder<BrokenReceiver>& t) { t.op("Hit", &BrokenReceiver::Hit); }
  void Hit() { throw std::runtime_error("broken hit"); }
};
SF_DEFINE_COMPONENT(BrokenReceiver)

/// Runs a timed sequence when an animation event names it.
class Flasher : public Behaviour {
  SF_COMPONENT(Flasher, Behaviour)
 public:
  // Registered as sequences, not operations: an event that names one has to start a coroutine that
  // can run on over later frames.
  static void describe(TypeBuilder<Flasher>& t) {
    t.sequence("Flash", &Flasher::Flash);
    t.sequence("FlashFor", &Flasher::FlashFor);
  }
  std::vector<std::string> seen;
  Sequence Flash() {
    seen.push_back("on");
    co_await nextFrame();
    seen.push_back("off");
  }
  Sequence FlashFor(float seconds) {
    // Hundredths as a whole number keep the expected text free of float formatting: 0.5 gives "for
    // 50".
    seen.push_back("for " + std::to_string(static_cast<int>(seconds * 100)));
    co_return;
  }
};
SF_DEFINE_COMPONENT(Flasher)

struct AnimatorFixture : CoreFixture {
  // The runtime's asset store takes ownership; the reference returned is to the stored asset,
  // which scenes then point at.
  AnimatorControllerAsset& controller(AnimatorController c) {
    return static_cast<AnimatorControllerAsset&>(
        rt.assets().add(std::make_unique<AnimatorControllerAsset>(share(std::move(c)))));
  }
  /// A scene with one object "Hero" carrying an animator on `asset` plus `extra` components.
  Animator& hero(AnimatorControllerAsset& asset, std::function<void(SceneObject&)> extra = {}) {
    // `extra` is copied into the builder, while the asset is held by reference and must live in
    // the runtime's store. The scene is built by the start call below, so pointers that `extra`
    // fills in can be used once hero returns.
    addScene("s", [&asset, extra](Scene& s) {
      SceneObject& o = s.createObject("Hero");
      o.addComponent<Animator>().controller = &asset;
      if (extra) extra(o);
    });
    return *start("s").findPath("Hero")->getComponent<Animator>();
  }
  int warnings(const std::string& text) { return rt.log().count(text, LogLevel::Warning); }
};

// One looping Idle and a half-second Attack that leads back to it through `then`. Attack is
// entered by its trigger, and no transition reads `speed`, so tests can set that parameter without
// changing state.
AnimatorController attackController() {
  AnimatorController c;
  c.name = "fighter";
  c.parameters = {{"Attack", ParameterKind::Trigger}, {"speed", ParameterKind::Float}};
  AnimatorLayer base;
  base.name = "Base Layer";
  base.defaultState = "Idle";
  base.states = {state("Idle", clip("idle", 1.0, true)),
                 state("Attack", clip("attack", 0.5, false), "Idle", "Fight")};
  base.transitions = {onTrigger("Idle", "Attack", "Attack")};
  c.layers = {base};
  return c;
}

}  // namespace

TEST(AnimatorComponent, TriggerFiresOneTransitionAndThenLeadsBackAtTheClipsEnd) {
  AnimatorFixture f;
  Animator& a = f.hero(f.controller(attackController()));
  f.frames(1);
  ASSERT_TRUE(a.setTrigger("Attack"));
  f.frames(1);
  EXPECT_EQ(a.currentStateName(0), "Attack");
  EXPECT_TRUE(a.isInTag(0, "Fight"));
  EXPECT_TRUE(a.anyLayerInTag("Fight"));
  EXPECT_FALSE(*a.playback()->isTriggerSet("Attack"));  // consumed by the transition
  // The transition frame already plays 1/60 s of the 0.5 s clip: back in Idle on the 30th
  // frame counted from it, and it stays there (the trigger does not fire again).
  f.frames(28);
  // The transition frame and these 28 make 29/60 s, about 0.483 s, just short of the clip's 0.5 s.
  EXPECT_EQ(a.currentStateName(0), "Attack");
  f.frames(1);
  EXPECT_EQ(a.currentStateName(0), "Idle");
  f.frames(40);
  EXPECT_EQ(a.currentStateName(0), "Idle");
  EXPECT_FALSE(a.isInTag(0, "Fight"));
}

TEST(AnimatorComponent, EventsCallTheOperationOnEveryComponentThatHasItOncePerPass) {
  AnimatorController c;
  c.name = "puncher";
  AnimatorLayer base;
  base.name = "Base Layer";
  // No event sits at time 0, so a run that ends exactly on the loop point after two passes does
  // not start a third set of calls.
  base.states = {state("Punch", clip("punch", 1.0, true,
                                     {event(0.25, "Hit"), ClipEvent{0.5, "Say", "left"},
                                      ClipEvent{0.75, "Say", {}}, event(0.9, "Nobody")}))};
  c.layers = {base};

  struct Case {
    double frameRate;  // 4 fps steps over every event in one frame
    int frames;        // after frame 0: 2 s of clip, two passes
  };
  for (Case k : {Case{60, 120}, Case{4, 8}}) {
    SCOPED_TRACE(k.frameRate);
    AnimatorFixture f;
    f.rt.fixFrameRate(k.frameRate);
    Receiver* first = nullptr;
    Receiver* second = nullptr;
    f.hero(f.controller(c), [&](SceneObject& o) {
      // Two receivers of the same type, one on either side of the failing one, show that an event
      // goes to each matching component and not just to the first found.
      first = &o.addComponent<Receiver>();
      o.addComponent<BrokenReceiver>();
      second = &o.addComponent<Receiver>();
      second->setEnabled(false);  // disabled components hear events too
    });
    // The extra frame is frame 0, which advances no time: 120 frames at 60 per second or 8 at 4
    // per second then give 2 s.
    f.frames(1 + k.frames);
    for (Receiver* r : {first, second}) {
      EXPECT_EQ(r->hits, 2);
      // An event without an argument still reaches an operation that takes one, as an empty
      // string.
      EXPECT_EQ(r->said, (std::vector<std::string>{"left", "", "left", ""}));
    }
    // The broken receiver fails twice, logged; the ones after it still heard the event.
    EXPECT_EQ(f.errors().size(), 2u);
    // The clip passes "Nobody" twice, but the missing receiver is reported once, so a looping clip
    // cannot flood the log.
    EXPECT_EQ(
        f.warnings("Animator on Hero: animation event 'Nobody' of clip 'punch' has no receiver"),
        1);
  }
}

TEST(AnimatorComponent, EventsStartASequenceOfTheNameWhenNoOperationHasIt) {
  AnimatorController c;
  c.name = "flash";
  AnimatorLayer base;
  base.name = "Base Layer";
  base.states = {state("Shoot", clip("shoot", 1.0, false,
                                     {event(0.25, "Flash"), ClipEvent{0.5, "FlashFor", "0.5"}}))};
  c.layers = {base};
  AnimatorFixture f;
  f.rt.fixFrameRate(50);
  Flasher* flasher = nullptr;
  f.hero(f.controller(c), [&](SceneObject& o) { flasher = &o.addComponent<Flasher>(); });
  f.frames(60);
  // Flash starts at 0.25 s and ends a frame later, well before FlashFor at 0.5 s, so the order is
  // fixed. The 60 frames cover 1.18 s, past the end of the clip.
  EXPECT_EQ(flasher->seen, (std::vector<std::string>{"on", "off", "for 50"}));
  EXPECT_TRUE(f.errors().empty());
}

TEST(AnimatorComponent, PhysicsModeAdvancesOnlyWithPhysicsSteps) {
  AnimatorController c;
  c.name = "walker";
  AnimatorLayer base;
  base.name = "Base Layer";
  base.states = {state("Walk", clip("walk", 10.0, true, {event(0.0, "Hit")}))};
  c.layers = {base};

  AnimatorFixture f;
  f.rt.fixFrameRate(100);  // 0.01 s frames: a physics step (0.02 s) every second frame
  AnimatorControllerAsset& asset = f.controller(c);
  Animator *physics = nullptr, *normal = nullptr;
  Receiver* heard = nullptr;
  f.addScene("s", [&](Scene& s) {
    SceneObject& p = s.createObject("P");
    // Both animators use the same controller asset, yet must keep their own time; the plain one
    // serves as the measure for the physics one.
    p.addComponent<Animator>().controller = &asset;
    p.getComponent<Animator>()->updateMode = AnimatorUpdateMode::Physics;
    heard = &p.addComponent<Receiver>();
    s.createObject("N").addComponent<Animator>().controller = &asset;
  });
  Scene& s = f.start("s");
  physics = s.findPath("P")->getComponent<Animator>();
  normal = s.findPath("N")->getComponent<Animator>();

  f.frames(2);  // frames 0 and 1: no physics step yet
  // Frame 0 advances nothing and frame 1 adds 0.01 s, half a physics step.
  EXPECT_NEAR(normal->stateInfo(0).time, 0.01, 1e-9);
  EXPECT_EQ(physics->stateInfo(0).time, 0.0);
  EXPECT_EQ(heard->hits, 0);  // not even the event at time 0: the animator has not run
  f.frames(1);
  EXPECT_NEAR(physics->stateInfo(0).time, 0.02, 1e-9);
  EXPECT_EQ(heard->hits, 1);

  f.rt.setTimeScale(0.0);
  // At time scale zero no physics steps run, so the animator in physics mode stands still however
  // many frames pass.
  f.frames(5);
  EXPECT_NEAR(physics->stateInfo(0).time, 0.02, 1e-9);

  // The mode is read at every step: switched to per frame, it advances with the frames.
  f.rt.setTimeScale(1.0);
  physics->updateMode = AnimatorUpdateMode::Normal;
  f.frames(1);
  // A physics step would have added 0.02 s and given 0.04; 0.03 shows that the frame's own 0.01 s
  // was used.
  EXPECT_NEAR(physics->stateInfo(0).time, 0.03, 1e-9);
}

TEST(AnimatorComponent, DisabledOrHiddenAnimatorsHoldWhereTheyAre) {
  AnimatorFixture f;
  Animator& a = f.hero(f.controller(attackController()));
  f.frames(7);  // 0.1 s
  double t = a.stateInfo(0).time;
  a.setEnabled(false);
  f.frames(6);
  // Compared exactly, since a held animator must not move at all.
  EXPECT_EQ(a.stateInfo(0).time, t);
  a.setEnabled(true);
  a.sceneObject().setActive(false);
  f.frames(6);
  EXPECT_EQ(a.stateInfo(0).time, t);
  a.sceneObject().setActive(true);
  f.frames(6);
  // The time spent disabled and hidden is not caught up: 0.1 s before and 0.1 s after give 0.2 s,
  // not 0.4.
  EXPECT_NEAR(a.stateInfo(0).time, t + 0.1, 1e-9);
}

TEST(AnimatorComponent, UnknownNamesWarnAndTheCallerGoesOn) {
  AnimatorFixture f;
  Animator& a = f.hero(f.controller(attackController()));
  f.frames(1);

  EXPECT_FALSE(a.play("Nope"));
  EXPECT_FALSE(a.play("Nope"));
  // A missing state is reported on every call, unlike the parameters below, which are reported
  // once per name and kind.
  EXPECT_EQ(f.warnings("Animator on Hero: no state 'Nope'"), 2);
  EXPECT_EQ(a.currentStateName(0), "Idle");

  // Parameters: once per name and kind, however often game code asks each frame.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(a.setFloat("missing", 1.0f));
    EXPECT_FALSE(a.setBool("speed", true));
    EXPECT_FALSE(a.getInt("missing").has_value());
  }
  EXPECT_EQ(f.warnings("Animator on Hero: no parameter 'missing'"), 2);  // as a float, as an int
  // The parameter exists but has another kind, which gets its own message and makes the call
  // return false.
  EXPECT_EQ(f.warnings("Animator on Hero: parameter 'speed' is a float, not a bool"), 1);
  EXPECT_EQ(a.layerIndex("Upper"), -1);
  a.setLayerWeight(3, 1.0f);
  EXPECT_EQ(a.layerWeight(3), 0.0f);
  // One warning for the write and the read together; the read of a missing layer answers zero
  // weight.
  EXPECT_EQ(f.warnings("Animator on Hero: no layer 3"), 1);
  EXPECT_EQ(a.clipLength("nothing"), 0.0);
  EXPECT_TRUE(f.errors().empty());

  // A by-name call with a missing state is no failure either.
  EXPECT_EQ(f.rt.callOperation(a, "play", std::string_view("Gone")), CallStatus::Ok);
  EXPECT_EQ(f.rt.callOperation(a, "play", std::string_view("Attack")), CallStatus::Ok);
  EXPECT_EQ(a.currentStateName(0), "Attack");
}

TEST(AnimatorComponent, WithoutAControllerEverythingAnswersNeutrallyWithOneWarning) {
  AnimatorFixture f;
  f.addScene("s", [](Scene& s) { s.createObject("Hero").addComponent<Animator>(); });
  Animator& a = *f.start("s").findPath("Hero")->getComponent<Animator>();
  f.frames(2);
  EXPECT_FALSE(a.setBool("isDead", true));
  EXPECT_FALSE(a.play("Death"));
  EXPECT_EQ(a.currentStateName(0), "");
  // Two frames and three calls share this single warning.
  EXPECT_EQ(f.warnings("Animator on Hero: no controller"), 1);

  // A controller assigned by code is picked up at its first use.
  a.controller = &f.controller(attackController());
  // No frame runs between the assignment and this call, so play itself has to take up the new
  // controller.
  EXPECT_TRUE(a.play("Attack"));
  EXPECT_EQ(a.currentStateName(0), "Attack");
}

TEST(AnimatorComponent, ParametersLayersBonesAndClipLengths) {
  AnimatorController c = attackController();
  AnimatorLayer upper;
  upper.name = "Upper";
  // This layer names no default state and, not being the first, starts with zero weight.
  upper.states = {state("Aim", clip("aim", 0.75, true))};
  c.layers.push_back(upper);
  AnimatorFixture f;
  AnimatorControllerAsset& asset = f.controller(c);
  f.addScene("s", [&](Scene& s) {
    SceneObject& o = s.createObject("Hero");
    SceneObject& arm = s.createObject("Arm", &o);
    s.createObject("Hand", &arm);
    Animator& a = o.addComponent<Animator>();
    a.controller = &asset;
    a.bones["RightHand"] = arm.child("Hand");
  });
  Animator& a = *f.start("s").findPath("Hero")->getComponent<Animator>();

  EXPECT_TRUE(a.setFloat("speed", 0.5f));
  EXPECT_EQ(a.getFloat("speed"), 0.5f);
  a.setFloat("speed", 1.5f, 0.1f, 1.0f);  // ten damp times: there
  // Damped setting approaches its target gradually, so the value is compared with a tolerance and
  // not exactly.
  EXPECT_NEAR(*a.getFloat("speed"), 1.5f, 1e-3f);

  EXPECT_EQ(a.layerIndex("Upper"), 1);
  EXPECT_EQ(a.layerWeight(1), 0.0f);
  a.setLayerWeight(1, 2.0f);
  // Weights are clamped: 2.0 is stored as 1.0.
  EXPECT_EQ(a.layerWeight(1), 1.0f);
  // play is given no layer: it finds the one that holds the state and leaves the base layer in
  // Idle.
  EXPECT_TRUE(a.play("Aim"));
  EXPECT_EQ(a.currentStateName(1), "Aim");
  EXPECT_EQ(a.currentStateName(0), "Idle");

  EXPECT_EQ(a.bone("RightHand"), f.rt.scene()->findPath("Hero/Arm/Hand"));
  // The size of the whole log is compared, so a message of any level would be noticed.
  size_t entries = f.rt.log().entries().size();
  EXPECT_EQ(a.bone("LeftFoot"), nullptr);
  EXPECT_EQ(f.rt.log().entries().size(), entries);  // absent bones are quiet

  EXPECT_EQ(a.clipLength("attack"), 0.5);  // by clip name
  EXPECT_EQ(a.clipLength("Aim"), 0.75);    // failing that, by state name
}

TEST(AnimatorComponent, EachUpdatePosesTheBonesAndLaterCorrectionsStand) {
  AnimatorFixture f;
  AnimatorControllerAsset& asset = f.controller(attackController());
  f.addScene("s", [&](Scene& s) {
    SceneObject& o = s.createObject("Hero");
    SceneObject& arm = s.createObject("Arm", &o);
    // This authored rotation is the pose that the animator puts back below.
    arm.setLocalRotation(math::euler({0, 30, 0}));
    s.createObject("Other", &o);
    Animator& a = o.addComponent<Animator>();
    a.controller = &asset;
    a.bones["RightUpperArm"] = &arm;
  });
  Scene& s = f.start("s");
  SceneObject& arm = *s.findPath("Hero/Arm");
  SceneObject& other = *s.findPath("Hero/Other");
  arm.setLocalRotation(math::euler({45, 0, 0}));  // a correction made after the animators
  other.setLocalRotation(math::euler({45, 0, 0}));
  // No frame has run since the correction, so it must still be there; code that runs after the
  // animators relies on this within a frame.
  EXPECT_LT(math::angle(arm.localRotation(), math::euler({45, 0, 0})), 0.01f);
  f.frames(1);
  EXPECT_LT(math::angle(arm.localRotation(), math::euler({0, 30, 0})), 0.01f);    // posed again
  EXPECT_LT(math::angle(other.localRotation(), math::euler({45, 0, 0})), 0.01f);  // not a bone
}

TEST(AnimatorComponent, SpawnedCopiesRunAndDestroyedAnimatorsLeaveTheSystem) {
  AnimatorFixture f;
  AnimatorControllerAsset& asset = f.controller(attackController());
  f.addScene("s", [&](Scene& s) {
    SceneObject& t = s.createTemplate("Enemy");
    t.addComponent<Animator>().controller = &asset;
    SceneObject& bone = s.createObject("Hip", &t);
    // The template's map points at the template's own child; spawning has to redirect it, or the
    // copy would drive the bones of its template.
    t.getComponent<Animator>()->bones["Hips"] = &bone;
  });
  Scene& s = f.start("s");
  SceneObject& copy = s.spawn(*s.findTemplate("Enemy"));
  Animator& a = *copy.getComponent<Animator>();
  EXPECT_EQ(a.bone("Hips"), copy.child("Hip"));  // bones point into the copy
  // Set before the copy has run a frame: the trigger must be kept until the first update, which
  // takes the transition.
  a.setTrigger("Attack");
  f.frames(1);
  EXPECT_EQ(a.currentStateName(0), "Attack");
  // The template carries an animator too, but just the spawned copy is counted as running.
  EXPECT_EQ(s.system<AnimatorSystem>().count(), 1);
  s.destroy(copy);
  f.frames(2);
  EXPECT_EQ(s.system<AnimatorSystem>().count(), 0);
}

TEST(AnimatorComponent, SteadyFramesDoNotAllocate) {
  AnimatorController c;
  c.name = "looper";
  c.parameters = {{"speed", ParameterKind::Float}};
  AnimatorLayer base;
  base.name = "Base Layer";
  base.states = {
      state("Run", clip("run", 0.1, true, {event(0.05, "Hit"), ClipEvent{0.07, "Say", "step"}}))};
  c.layers = {base};
  AnimatorFixture f;
  Receiver* r = nullptr;
  Animator& a = f.hero(f.controller(c), [&](SceneObject& o) { r = &o.addComponent<Receiver>(); });
  // Lets work done on first use, such as building buffers, happen before the counting begins.
  f.frames(30);
  // The receiver's own vectors would otherwise grow during the count and be blamed on the
  // animator. The text "step" is short enough for common standard libraries to keep inside the
  // string object.
  r->said.reserve(1000);
  r->hitFrames.reserve(1000);
  int hitsBefore = r->hits;
  // Counting starts here and lasts to the end of the scope, so anything that allocates must be set
  // up above this line.
  CountAllocations count;
  for (int i = 0; i < 60; ++i) {
    // These calls stand for what game code does in a frame, including the lookup of a bone this
    // animator does not have.
    a.setFloat("speed", 1.0f, 0.2f, 1.0f / 60.0f);
    (void)a.getFloat("speed");
    (void)a.bone("RightHand");
    f.rt.runFrame();
  }
  EXPECT_EQ(count.count(), 0u);
  // Guards against an empty success: the clip loops every 0.1 s, so events must have been
  // delivered while nothing was allocated.
  EXPECT_GT(r->hits, hitsBefore);
}

TEST(AnimTypes, AnimatorIsRegisteredWithTheSceneFormatsFields) {
  TypeRegistry registry;
  registerAnimTypes(registry);
  const TypeInfo* t = registry.find("Animator");
  ASSERT_NE(t, nullptr);
  // Names and order are both compared, so adding, renaming or moving a field fails here until the
  // list is updated.
  EXPECT_EQ(t->allFieldNames(),
            (std::vector<std::string>{"enabled", "controller", "updateMode", "bones"}));
  EXPECT_EQ(t->findField("updateMode")->choices, (std::vector<std::string>{"normal", "physics"}));
  EXPECT_EQ(t->findField("controller")->assetKind, "animator");
  EXPECT_EQ(t->findField("bones")->kind, FieldKind::ObjectMap);
}
