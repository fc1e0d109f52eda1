/*
 * Checks when the events on a clip reach the playback's handler. A two-layer controller is stepped
 * by hand, without a scene, and the names of the fired events are compared in order. The cases
 * cover frame times from fine to several loops long, restarts, state changes made from inside the
 * handler, layers of zero weight and a handler that throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/anim/AnimFixtures.h"
#include "platform/anim/AnimatorPlayback.h"

namespace sf {
namespace {

using namespace sf::test;
using Calls = std::vector<std::string>;

// Base Layer: Swing (1 s, events at its start, middle and end, authored out of order; then Idle),
// Idle (looping 1 s, events at 0 and 0.5). Upper: Wave (1 s, one event), silent by default.
std::shared_ptr<const AnimatorController> dancer() {
  AnimatorController c;
  AnimatorLayer base;
  base.name = "Base Layer";
  base.defaultState = "Swing";
  base.states = {
      state("Swing",
            clip("swing", 1.0, false, {event(1.0, "End"), event(0.0, "Start"), event(0.5, "Hit")}),
            "Idle"),
      state("Idle", clip("idle", 1.0, true, {event(0.0, "A"), event(0.5, "B")})),
      state("Still", clip("still", 1.0, false, {event(0.2, "Still")}))};
  AnimatorLayer upper;
  upper.name = "Upper";
  upper.states = {state("Wave", clip("wave", 1.0, false, {event(0.3, "Wave")}))};
  c.layers = {base, upper};
  return share(std::move(c));
}

struct Recorder {
  AnimatorPlayback playback{dancer()};
  Calls calls;
  Recorder() {
    // The handler holds `this`, so a Recorder must stay where it was built; a copy or move would
    // still report to the old one.
    playback.setEventHandler([this](const ClipEvent& e) { calls.push_back(e.call); });
  }
  void run(double seconds, double step) {
    // The slack absorbs rounding: ten additions of 0.1 end just below 1.0, and without it an
    // eleventh step would run.
    for (double t = 0.0; t < seconds - 1e-9; t += step) playback.update(step);
  }
};

TEST(AnimationEvents, EachFiresOncePerPassWhateverTheFrameTime) {
  // Swing fires Start, Hit, End once, End before `then` leaves for Idle; Idle then loops.
  struct Case {
    double step;
    double seconds;
    Calls expected;
  };
  // In the 3 s cases Swing ends at 1 s, then Idle fires A at 1, 2 and 3 s and B at 1.5 and 2.5 s.
  const Case cases[] = {
      {1.0 / 60.0, 1.0, {"Start", "Hit", "End", "A"}},
      {0.1, 1.0, {"Start", "Hit", "End", "A"}},
      {0.25, 1.5, {"Start", "Hit", "End", "A", "B"}},
      {0.7, 1.4, {"Start", "Hit", "End", "A"}},                      // 0.7 steps over Hit
      {3.0, 3.0, {"Start", "Hit", "End", "A", "B", "A", "B", "A"}},  // one step, several loops
      {0.3, 3.0, {"Start", "Hit", "End", "A", "B", "A", "B", "A"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("step " + std::to_string(k.step));
    Recorder r;
    r.run(k.seconds, k.step);
    EXPECT_EQ(r.calls, k.expected);
  }
}

TEST(AnimationEvents, EventAtTheEndFiresBeforeThenMovesOn) {
  Recorder r;
  std::vector<std::string> stateAtEvent;
  r.playback.setEventHandler([&](const ClipEvent& e) {
    if (e.call == "End") stateAtEvent.emplace_back(r.playback.currentStateName(0));
  });
  r.run(1.0, 0.1);
  EXPECT_EQ(stateAtEvent, Calls{"Swing"});
  EXPECT_EQ(r.playback.currentStateName(0), "Idle");
}

TEST(AnimationEvents, StartEventFiresInTheFirstUpdateEvenWithoutTime) {
  Recorder r;
  EXPECT_TRUE(r.calls.empty()) << "nothing fires before an update";
  r.playback.update(0.0);
  // The start event lies at time 0, so an update of no length reaches it; the second such update
  // must not repeat it.
  EXPECT_EQ(r.calls, Calls{"Start"});
  r.playback.update(0.0);
  EXPECT_EQ(r.calls, Calls{"Start"});
}

TEST(AnimationEvents, PlayRestartingAStateSkipsTheRestOfItsTime) {
  Recorder r;
  r.run(0.4, 0.1);
  ASSERT_EQ(r.calls, Calls{"Start"});
  // Without the restart the next 0.2 s would run from 0.4 to 0.6 and cross Hit. After it they
  // cover 0 to 0.2, and the following 0.4 s cross 0.5.
  r.playback.play("Swing");  // at 0.4 s, just before Hit
  r.playback.update(0.2);
  EXPECT_EQ(r.calls, (Calls{"Start", "Start"})) << "the restart fires its start, not Hit at 0.5";
  r.playback.update(0.4);
  EXPECT_EQ(r.calls, (Calls{"Start", "Start", "Hit"}));
}

TEST(AnimationEvents, PlayFromTheHandlerWaitsForTheNextUpdate) {
  Recorder r;
  // The upper layer is silent by default; at full weight a wrongly early Wave would be heard.
  r.playback.setLayerWeight(1, 1.0f);
  r.playback.setEventHandler([&](const ClipEvent& e) {
    r.calls.push_back(e.call);
    if (e.call == "Hit") {
      r.playback.play("Still");  // this layer
      r.playback.play("Wave");   // a layer this update has not reached yet
    }
  });
  r.playback.update(2.0);  // would pass Hit, End, Idle's events and Wave's
  EXPECT_EQ(r.calls, (Calls{"Start", "Hit"}));
  EXPECT_EQ(r.playback.currentStateName(0), "Still");
  EXPECT_EQ(r.playback.stateInfo(0).time, 0.0) << "the new states start in the next update";
  EXPECT_EQ(r.playback.stateInfo(1).time, 0.0);
  r.playback.update(0.3);
  EXPECT_EQ(r.calls, (Calls{"Start", "Hit", "Still", "Wave"}));
}

TEST(AnimationEvents, SilentLayersPlayWithoutEvents) {
  Recorder r;
  r.playback.setLayerWeight(0, 0.0f);
  r.playback.update(0.5);
  EXPECT_TRUE(r.calls.empty());
  // A silent layer still advances: 0.5 s of the 1 s clip, already past its event at 0.3.
  EXPECT_NEAR(r.playback.normalizedTime(1), 0.5f, 1e-6);
  r.playback.setLayerWeight(1, 0.3f);
  // Starts Wave over, so that its event lies ahead again now that the layer has weight.
  r.playback.play("Wave");
  r.playback.update(0.5);
  EXPECT_EQ(r.calls, Calls{"Wave"});
}

TEST(AnimationEvents, AThrowingHandlerDoesNotLoseTheOtherEvents) {
  Recorder r;
  r.playback.setEventHandler([&](const ClipEvent& e) {
    r.calls.push_back(e.call);
    if (e.call == "Start") throw std::runtime_error("missing reference");
  });
  // The exception comes out of update after the remaining events were delivered, so the state and
  // the call list are complete when it is caught.
  EXPECT_THROW(r.playback.update(1.0), std::runtime_error);
  EXPECT_EQ(r.calls, (Calls{"Start", "Hit", "End", "A"}));
  EXPECT_EQ(r.playback.currentStateName(0), "Idle");
  r.playback.update(0.5);
  EXPECT_EQ(r.calls.back(), "B") << "updates go on after the error";
}

}  // namespace
}  // namespace sf
