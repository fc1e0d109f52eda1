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
  EXPECT_EQ(t.rt.startSequence(*t.timer, "Nope"), CallStatus::UnknownSequence);
  EXPECT_EQ(t.rt.startSequence(*t.timer, "Wait"), CallStatus::Ok);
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

// ---- many waiting sequences: due order, stopping, owners ---------------------------------

namespace {

// Records which labelled sequence resumed in which frame.
class Recorder : public Behaviour {
  SF_COMPONENT(Recorder, Behaviour)
 public:
  struct Event {
    int label;
    std::int64_t frame;
    bool operator==(const Event&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Event& e) {
      return os << "{" << e.label << ", " << e.frame << "}";
    }
  };
  std::vector<Event>* events = nullptr;
  std::vector<SequenceHandle> toStop;  // stopped by the sequence labelled 0 when it resumes

  enum class Wait { Seconds, Unscaled, NextFrame, EndOfFrame };
  Sequence After(int label, Wait wait, double seconds) {
    switch (wait) {
      case Wait::Seconds:
        co_await waitSeconds(seconds);
        break;
      case Wait::Unscaled:
        co_await waitUnscaledSeconds(seconds);
        break;
      case Wait::NextFrame:
        co_await nextFrame();
        break;
      case Wait::EndOfFrame:
        co_await endOfFrame();
        break;
    }
    if (label == 0)
      for (SequenceHandle h : toStop) stopSequence(h);
    events->push_back({label, runtime().frameCount()});
  }
  SequenceHandle run(int label, Wait wait, double seconds = 0.0) {
    return startNamed(After(label, wait, seconds), "After");
  }
};
SF_DEFINE_COMPONENT(Recorder)

struct ManyTest : CoreFixture {
  std::vector<Recorder::Event> events;
  std::vector<Recorder*> recorders;
  explicit ManyTest(int objects = 3) {
    addScene("s", [objects](Scene& s) {
      for (int i = 0; i < objects; ++i)
        s.createObject("R" + std::to_string(i)).addComponent<Recorder>();
    });
    start("s");
    for (SceneObject* o : rt.scene()->roots()) {
      recorders.push_back(o->getComponent<Recorder>());
      recorders.back()->events = &events;
    }
    frames(1);  // frame 0 has run; waits begun now count from frame 1 on
  }
  SequenceScheduler& scheduler() { return rt.scene()->sequences(); }
};

using W = Recorder::Wait;

}  // namespace

TEST(ManySequences, ThoseDueInOneFrameResumeInStartOrderWhateverTheirWait) {
  ManyTest t;
  Recorder& r = *t.recorders[0];
  // Started in label order; every one is due in frame 60 (1 s at 60 per second).
  r.run(1, W::Seconds, 1.0);
  t.frames(30);
  r.run(2, W::Unscaled, 0.5);
  r.run(3, W::Seconds, 0.5);
  t.frames(29);
  r.run(4, W::NextFrame);
  r.run(5, W::Seconds, 0.0);  // a zero wait ends in the next frame too
  t.frames(1);
  EXPECT_EQ(t.events, (std::vector<Recorder::Event>{{1, 60}, {2, 60}, {3, 60}, {4, 60}, {5, 60}}));
}

TEST(ManySequences, EachOfManyWaitsEndsInItsOwnFrameAndStoppedOnesNever) {
  // Durations spread so that the heap reorders a lot; every third is stopped before it is
  // due, some from the middle of the heap and some at its top.
  ManyTest t;
  struct Started {
    SequenceHandle handle;
    std::int64_t dueFrame;
    bool stopped;
  };
  std::vector<Started> started;
  for (int i = 0; i < 300; ++i) {
    const int frames = 1 + (i * 37) % 97;  // whole frames at 60 per second
    Recorder& r = *t.recorders[static_cast<size_t>(i) % t.recorders.size()];
    started.push_back({r.run(i + 1, W::Seconds, frames / 60.0), frames, i % 3 == 0});
  }
  for (const Started& s : started)
    if (s.stopped) t.recorders[0]->stopSequence(s.handle);
  t.frames(100);
  ASSERT_EQ(t.events.size(), 200u);
  std::int64_t last = 0;
  for (const Recorder::Event& e : t.events) {
    const Started& s = started[static_cast<size_t>(e.label - 1)];
    EXPECT_FALSE(s.stopped) << e.label;
    EXPECT_EQ(e.frame, s.dueFrame) << e.label;
    EXPECT_GE(e.frame, last);
    last = e.frame;
  }
  EXPECT_EQ(t.scheduler().count(), 0);
}

TEST(ManySequences, ASequenceStoppedByOneResumedBeforeItInTheSameFrameDoesNotRun) {
  ManyTest t;
  Recorder& r = *t.recorders[0];
  SequenceHandle stopper = r.run(0, W::Seconds, 0.5);
  r.toStop = {r.run(1, W::Seconds, 0.5), r.run(2, W::NextFrame), r.run(3, W::Seconds, 0.75)};
  t.frames(60);
  EXPECT_EQ(t.events, (std::vector<Recorder::Event>{{2, 1}, {0, 30}}));
  EXPECT_FALSE(t.scheduler().running(stopper));
  EXPECT_EQ(t.scheduler().count(), 0);
}

TEST(ManySequences, AnEndedSequencesHandleNeverNamesALaterOne) {
  ManyTest t;
  Recorder& r = *t.recorders[0];
  SequenceHandle first = r.run(1, W::NextFrame);
  t.frames(1);  // it ended; its slot is free for the next one
  SequenceHandle second = r.run(2, W::Seconds, 1.0);
  EXPECT_FALSE(t.scheduler().running(first));
  EXPECT_TRUE(t.scheduler().running(second));
  r.stopSequence(first);  // stale: must leave the new one alone
  EXPECT_TRUE(t.scheduler().running(second));
  EXPECT_FALSE(t.scheduler().running(SequenceHandle{}));
  t.frames(60);
  EXPECT_EQ(t.events, (std::vector<Recorder::Event>{{1, 1}, {2, 61}}));
}

TEST(ManySequences, HidingOrRemovingOneComponentEndsOnlyItsOwn) {
  ManyTest t;
  // Interleaved owners, so each component's own list threads through the others'.
  for (int i = 0; i < 12; ++i) t.recorders[static_cast<size_t>(i % 3)]->run(i, W::Seconds, 0.5);
  for (int i = 12; i < 15; ++i) t.recorders[static_cast<size_t>(i % 3)]->run(i, W::EndOfFrame);
  EXPECT_EQ(t.scheduler().count(t.recorders[1]), 5);
  t.recorders[1]->sceneObject().setActive(false);
  EXPECT_EQ(t.scheduler().count(t.recorders[1]), 0);
  t.rt.scene()->destroy(*t.recorders[2]);
  t.frames(1);  // component removal takes effect at the end of the frame
  EXPECT_EQ(t.scheduler().count(), 4);
  t.frames(40);
  // The first component's, and the removed one's end-of-frame wait, which came before the
  // removal at the end of that frame.
  EXPECT_EQ(t.events,
            (std::vector<Recorder::Event>{{12, 1}, {14, 1}, {0, 30}, {3, 30}, {6, 30}, {9, 30}}));
}

TEST(ManySequences, AComponentAddedWhereOneWasRemovedStartsWithNoneOfItsSequences) {
  ManyTest t;
  for (int i = 0; i < 6; ++i) t.recorders[static_cast<size_t>(i % 3)]->run(i, W::Seconds, 0.5);
  SceneObject& object = t.recorders[2]->sceneObject();
  t.rt.scene()->destroy(*t.recorders[2]);
  t.frames(1);
  // The scene reuses the removed component's bookkeeping for the next one it lists.
  auto& fresh = object.addComponent<Recorder>();
  fresh.events = &t.events;
  EXPECT_EQ(t.scheduler().count(&fresh), 0);
  fresh.run(100, W::Seconds, 0.5);
  EXPECT_EQ(t.scheduler().count(&fresh), 1);
  EXPECT_EQ(t.scheduler().count(t.recorders[0]), 2);
  t.frames(40);
  EXPECT_EQ(t.events,
            (std::vector<Recorder::Event>{{0, 30}, {1, 30}, {3, 30}, {4, 30}, {100, 31}}));
}

TEST(ManySequences, UnscaledWaitsRunWhileTimeStandsStill) {
  ManyTest t;
  Recorder& r = *t.recorders[0];
  t.rt.setTimeScale(0);
  r.run(1, W::Unscaled, 0.5);
  r.run(2, W::Seconds, 0.5);
  t.frames(100);
  EXPECT_EQ(t.events, (std::vector<Recorder::Event>{{1, 30}}));
  t.rt.setTimeScale(2);
  t.frames(20);
  EXPECT_EQ(t.events, (std::vector<Recorder::Event>{{1, 30}, {2, 115}}));
}

TEST(ManySequences, WaitsThatCanNeverEndStayQuietAndStoppable) {
  ManyTest t;
  Recorder& r = *t.recorders[0];
  SequenceHandle nan = r.run(1, W::Seconds, std::nan(""));
  SequenceHandle inf = r.run(2, W::Seconds, std::numeric_limits<double>::infinity());
  r.run(3, W::Seconds, -1.0);  // already over: the next frame
  t.frames(10);
  EXPECT_EQ(t.events, (std::vector<Recorder::Event>{{3, 1}}));
  EXPECT_TRUE(t.scheduler().running(nan));
  r.stopSequence(nan);
  r.stopSequence(inf);
  EXPECT_EQ(t.scheduler().count(), 0);
}

namespace {

// Starts, inside its own sequence, another component's sequence that fails at once, then
// fails itself later: each failure belongs to its own sequence and is logged once.
class Nester : public Behaviour {
  SF_COMPONENT(Nester, Behaviour)
 public:
  Ref<SceneObject> missing;
  Timer* inner = nullptr;
  bool after = false;
  Sequence Outer() {
    co_await nextFrame();
    inner->target = Ref<SceneObject>();
    inner->startSequence(&Timer::ShowTarget);  // fails at its first resume, not now
    inner->runtime().startSequence(*inner, "ShowTarget");
    after = true;  // the outer sequence goes on after starting them
    co_await waitSeconds(0.2);
    missing->setActive(true);  // the outer one's own failure
  }
  static void describe(TypeBuilder<Nester>& t) { t.field("missing", &Nester::missing); }
};
SF_DEFINE_COMPONENT(Nester)

// Throws before its first wait, inside the start that runs it to there.
class EarlyFailer : public Behaviour {
  SF_COMPONENT(EarlyFailer, Behaviour)
 public:
  Ref<SceneObject> missing;
  int reached = 0;
  Sequence Fail() {
    missing->setActive(true);
    co_await nextFrame();
  }
  Sequence StartsAFailingOne() {
    startSequence(&EarlyFailer::Fail);
    ++reached;  // the inner failure stays with the inner sequence
    co_await nextFrame();
    ++reached;
  }
  static void describe(TypeBuilder<EarlyFailer>& t) {
    t.field("missing", &EarlyFailer::missing);
    t.sequence("StartsAFailingOne", &EarlyFailer::StartsAFailingOne);
  }
};
SF_DEFINE_COMPONENT(EarlyFailer)

}  // namespace

TEST(Sequences, AFailureEndsOnlyTheSequenceThatFailedEvenWhenOneRunsInsideAnother) {
  CoreFixture f;
  f.addScene("s", [](Scene& s) {
    s.createObject("T").addComponent<Timer>();
    s.createObject("N").addComponent<Nester>();
    s.createObject("E").addComponent<EarlyFailer>();
  });
  Scene& s = f.start("s");
  auto& nester = *s.findPath("N")->getComponent<Nester>();
  nester.inner = s.findPath("T")->getComponent<Timer>();
  nester.startSequence(&Nester::Outer);
  auto& early = *s.findPath("E")->getComponent<EarlyFailer>();
  early.startSequence(&EarlyFailer::StartsAFailingOne);
  EXPECT_EQ(early.reached, 1);
  f.frames(30);
  EXPECT_TRUE(nester.after);
  EXPECT_EQ(early.reached, 2);
  // Each error line names the object and the field of the sequence that failed.
  std::vector<std::string> where;
  for (const auto& e : f.rt.log().entries()) {
    if (e.level != LogLevel::Error) continue;
    std::string field = "?";
    for (const char* name : {"EarlyFailer.missing", "Timer.target", "Nester.missing"})
      if (e.text.find(name) != std::string::npos) field = name;
    where.push_back(e.context + " " + field);
  }
  EXPECT_EQ(where, (std::vector<std::string>{"E EarlyFailer.missing", "T Timer.target",
                                             "T Timer.target", "N Nester.missing"}));
  EXPECT_EQ(s.sequences().count(), 0);
}

TEST(Sequences, AFrameMadeForASceneMayOutliveIt) {
  // A sequence made and never started, kept past its scene's end: freeing it later is safe.
  Sequence kept;
  {
    CoreFixture f;
    f.addScene("s", [](Scene& s) { s.createObject("T").addComponent<Timer>(); });
    Scene& s = f.start("s");
    Timer& timer = *s.findPath("T")->getComponent<Timer>();
    for (int i = 0; i < 100; ++i) timer.startSequence(&Timer::Wait);  // the slab in use
    kept = makeSequenceIn(timer.frameSlab(), [&] { return timer.Twice(); });
    f.frames(3);
  }
  kept = Sequence();
}
