#include <gtest/gtest.h>

#include "CoreFixture.h"

using namespace sf;
using namespace sf::test;

namespace {

class Timer : public Behaviour {
  SF_COMPONENT(Timer, Behaviour)
 public:
  double seconds = 1.0;
  std::vector<std::int64_t> fired;  // frames in which the wait ended
  int physicsSteps = 0;
  Ref<SceneObject> target;

  Sequence Wait() {
    co_await waitSeconds(seconds);
    fired.push_back(runtime().frameCount());
  }
  Sequence Twice() {
    co_await waitSeconds(0.5);
    fired.push_back(runtime().frameCount());
    co_await waitSeconds(0.5);
    fired.push_back(runtime().frameCount());
  }
  Sequence Frames() {
    co_await nextFrame();
    fired.push_back(runtime().frameCount());
    co_await endOfFrame();
    fired.push_back(runtime().frameCount());
  }
  Sequence HideSelf() {
    fired.push_back(runtime().frameCount());
    co_await nextFrame();
    sceneObject().setActive(false);  // ends this very sequence at its next wait
    fired.push_back(runtime().frameCount());
    co_await nextFrame();
    fired.push_back(-99);  // never reached
  }
  Sequence DestroySelf() {
    co_await nextFrame();
    scene().destroy(sceneObject());
    co_await waitSeconds(10);
    fired.push_back(-99);
  }
  Sequence ShowTarget() {
    fired.push_back(-1);  // runs at once up to the first wait
    co_await waitSeconds(0.1);
    target->setActive(true);  // throws when the target is missing
    fired.push_back(runtime().frameCount());
  }
  void onPhysicsStep() override { ++physicsSteps; }
  void Ring() { fired.push_back(runtime().frameCount()); }
  static void describe(TypeBuilder<Timer>& t) {
    t.field("seconds", &Timer::seconds);
    t.field("target", &Timer::target);
    t.op("Ring", &Timer::Ring);
    t.sequence("Wait", &Timer::Wait);
    t.sequence("Twice", &Timer::Twice);
    t.sequence("Frames", &Timer::Frames);
    t.sequence("ShowTarget", &Timer::ShowTarget);
    t.sequence("HideSelf", &Timer::HideSelf);
    t.sequence("DestroySelf", &Timer::DestroySelf);
  }
};
SF_DEFINE_COMPONENT(Timer)

struct SequenceTest : CoreFixture {
  Timer* timer = nullptr;
  SequenceTest() {
    addScene("s", [](Scene& s) { s.createObject("T").addComponent<Timer>(); });
    start("s");
    timer = rt.scene()->findPath("T")->getComponent<Timer>();
  }
};

}  // namespace

TEST(Sequences, ExactMultiplesOfTheFrameTimeDoNotSlip) {
  struct Case {
    double fps, seconds;
    std::int64_t frames;
  };
  for (Case c : {Case{60, 1.0, 60}, Case{60, 0.05, 3}, Case{120, 1.0, 120}, Case{120, 2.8, 336},
                 Case{60, 0.75, 45}}) {
    SequenceTest t;
    t.rt.fixFrameRate(c.fps);
    t.frames(1);  // frame 0: the wait begins here
    t.timer->seconds = c.seconds;
    t.timer->startSequence(&Timer::Wait);
    t.frames(static_cast<int>(c.frames) + 2);
    ASSERT_EQ(t.timer->fired.size(), 1u) << c.fps << " " << c.seconds;
    EXPECT_EQ(t.timer->fired[0], c.frames) << c.fps << " fps, " << c.seconds << " s";
  }
}

TEST(Sequences, SeveralInstancesRunIndependently) {
  SequenceTest t;
  t.frames(1);
  t.timer->startSequence(&Timer::Wait);  // frame 0 + 60
  t.frames(30);
  t.timer->startSequence(&Timer::Wait);  // frame 30 + 60
  t.frames(100);
  EXPECT_EQ(t.timer->fired, (std::vector<std::int64_t>{60, 90}));
}

TEST(Sequences, TimeScaleZeroHoldsWaitsAndPhysics) {
  SequenceTest t;
  t.frames(1);
  t.timer->startSequence(&Timer::Wait);
  t.frames(30);
  int steps = t.timer->physicsSteps;
  EXPECT_GT(steps, 0);
  t.rt.setTimeScale(0);
  t.frames(600);
  EXPECT_TRUE(t.timer->fired.empty());
  EXPECT_EQ(t.timer->physicsSteps, steps);
  t.rt.setTimeScale(1);
  t.frames(31);
  EXPECT_EQ(t.timer->fired.size(), 1u);
}

TEST(Sequences, PhysicsStepsFollowTheScaledAccumulator) {
  SequenceTest t;
  t.rt.fixFrameRate(50);
  t.frames(51);  // 50 frames of 0.02 s after frame 0
  EXPECT_EQ(t.timer->physicsSteps, 50);
  t.rt.setTimeScale(0.5);
  t.frames(50);
  EXPECT_EQ(t.timer->physicsSteps, 75);
}

TEST(Sequences, HidingEndsThemAndShowingDoesNotRestart) {
  SequenceTest t;
  t.frames(1);
  t.timer->startSequence(&Timer::Twice);
  t.frames(31);
  EXPECT_EQ(t.timer->fired.size(), 1u);
  t.timer->sceneObject().setActive(false);
  EXPECT_EQ(t.rt.scene()->sequences().count(t.timer), 0);
  t.timer->sceneObject().setActive(true);
  t.frames(100);
  EXPECT_EQ(t.timer->fired.size(), 1u);
}

TEST(Sequences, DisablingTheComponentDoesNotEndThem) {
  SequenceTest t;
  t.frames(1);
  t.timer->startSequence(&Timer::Wait);
  t.timer->setEnabled(false);
  t.frames(70);
  EXPECT_EQ(t.timer->fired.size(), 1u);
}

TEST(Sequences, StopByHandleAndStartByName) {
  SequenceTest t;
  t.frames(1);
  SequenceHandle h = t.timer->startSequence(&Timer::Wait);
  EXPECT_TRUE(t.rt.scene()->sequences().running(h));
  t.timer->stopSequence(h);
  EXPECT_FALSE(t.rt.scene()->sequences().running(h));
  bool found = false;
  t.rt.startSequence(*t.timer, "Nope", &found);
  EXPECT_FALSE(found);
  t.rt.startSequence(*t.timer, "Wait", &found);
  EXPECT_TRUE(found);
  t.frames(61);
  EXPECT_EQ(t.timer->fired.size(), 1u);
}

TEST(Sequences, NextFrameAndEndOfFrame) {
  SequenceTest t;
  t.frames(1);
  t.timer->startSequence(&Timer::Frames);
  t.frames(3);
  EXPECT_EQ(t.timer->fired, (std::vector<std::int64_t>{1, 1}));
}

TEST(Sequences, MissingReferenceEndsOnlyThatSequence) {
  SequenceTest t;
  t.frames(1);
  t.timer->startSequence(&Timer::ShowTarget);
  t.timer->startSequence(&Timer::Wait);
  EXPECT_EQ(t.timer->fired, (std::vector<std::int64_t>{-1}));  // ran at once to its wait
  t.frames(70);
  // The first sequence ended at the bad reference; the other went on.
  EXPECT_EQ(t.timer->fired, (std::vector<std::int64_t>{-1, 60}));
  auto errors = t.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Timer.target is not set"), std::string::npos) << errors[0];
  EXPECT_EQ(t.rt.scene()->sequences().count(), 0);
  EXPECT_EQ(t.rt.log().entries().back().context, "T");
}

TEST(Sequences, DestroyingTheObjectEndsThem) {
  SequenceTest t;
  t.frames(1);
  t.timer->startSequence(&Timer::Wait);
  t.rt.scene()->destroy(t.timer->sceneObject());
  t.frames(1);
  EXPECT_EQ(t.rt.scene()->sequences().count(), 0);
  t.frames(70);  // nothing resumes into a dead component
  EXPECT_TRUE(t.errors().empty());
}

TEST(Sequences, ASequenceThatHidesOrDestroysItsOwnObjectEndsCleanly) {
  SequenceTest t;
  t.frames(1);
  t.timer->startSequence(&Timer::HideSelf);
  t.frames(3);
  // It ran on to its next wait after hiding the object, and ended there.
  EXPECT_EQ(t.timer->fired, (std::vector<std::int64_t>{0, 1}));
  EXPECT_EQ(t.rt.scene()->sequences().count(), 0);
  t.timer->sceneObject().setActive(true);
  t.timer->startSequence(&Timer::DestroySelf);
  t.frames(3);
  EXPECT_EQ(t.rt.scene()->findPath("T"), nullptr);
  EXPECT_EQ(t.rt.scene()->sequences().count(), 0);
  EXPECT_TRUE(t.errors().empty());
}

TEST(Sequences, NoneStartsOnAnInactiveObject) {
  SequenceTest t;
  t.frames(1);
  t.timer->sceneObject().setActive(false);
  SequenceHandle h = t.timer->startSequence(&Timer::Wait);
  EXPECT_FALSE(h);
  t.frames(70);
  EXPECT_TRUE(t.timer->fired.empty());
  ASSERT_EQ(t.errors().size(), 1u);
  EXPECT_EQ(t.errors()[0], "the sequence 'Wait' of Timer cannot start: its object is inactive");
}

TEST(Sequences, DelayedCallsByNameRunInScaledTimeAndEndWithTheComponent) {
  SequenceTest t;
  t.frames(1);
  t.timer->invokeAfter("Ring", 0.1);  // 6 frames at 60 per second
  t.timer->invokeAfter("Ring", 0.5);
  t.frames(7);
  EXPECT_EQ(t.timer->fired, (std::vector<std::int64_t>{6}));
  t.rt.setTimeScale(0);
  t.frames(100);
  EXPECT_EQ(t.timer->fired.size(), 1u);  // held while time stands still
  t.rt.setTimeScale(1);
  t.timer->sceneObject().setActive(false);  // hiding ends the pending call
  t.frames(60);
  EXPECT_EQ(t.timer->fired.size(), 1u);
  t.timer->sceneObject().setActive(true);
  t.timer->invokeAfter("NoSuchOperation", 0.0);
  t.frames(2);
  ASSERT_EQ(t.errors().size(), 1u);  // a wrong name is logged when the call comes due
  EXPECT_EQ(t.errors()[0], "delayed call of 'NoSuchOperation' on Timer: no such operation");
}

TEST(Sequences, DestroyAfterSecondsWaitsInScaledTime) {
  SequenceTest t;
  t.frames(1);
  t.rt.scene()->destroy(t.timer->sceneObject(), 0.5);
  t.frames(29);
  EXPECT_NE(t.rt.scene()->findPath("T"), nullptr);  // through frame 29: not yet
  t.frames(1);
  EXPECT_EQ(t.rt.scene()->findPath("T"), nullptr);  // gone at the end of frame 30
}

TEST(Sequences, RemovingAComponentAfterSecondsOutlivesItsObjectBeingHidden) {
  SequenceTest t;
  t.frames(1);
  Timer* timer = t.timer;
  t.rt.scene()->destroy(*timer, 0.5);
  timer->sceneObject().setActive(false);  // hides the object: the removal still comes
  t.frames(29);
  SceneObject* object = t.rt.scene()->findPath("T");
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->getComponent<Timer>(), nullptr);
  t.frames(1);
  EXPECT_EQ(object->getComponent<Timer>(), nullptr);  // removed at the end of frame 30
  EXPECT_EQ(t.rt.scene()->findPath("T"), object);     // the object stays
}
