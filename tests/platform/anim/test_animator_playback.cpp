/*
 * Runs the animator frame by frame and checks which state each layer is in, how far its clip has
 * played and what happens to the parameters. Most tests build a playback from one shared two-layer
 * controller, set parameters or call play, then step update with fixed times and read the result.
 * Parameters belong to the whole playback, so layers compete for a trigger, and the base layer
 * comes first. The damped float tests step setFloat itself and never call update. The last test
 * uses a smaller controller with clip events to show that steady updates make no heap allocations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/anim/AnimFixtures.h"
#include "platform/anim/AnimatorPlayback.h"
#include "support/AllocationCounter.h"

namespace sf {
namespace {

using namespace sf::test;

// Base Layer: Idle (looping), Reload (0.5 s, back to Idle), Run (no clip), Dead (2 s, holds).
// Upper: Rest, Aim; listens to the same Reload trigger as the base layer.
std::shared_ptr<const AnimatorController> fighter() {
  AnimatorController c;
  c.name = "fighter";
  c.parameters = {{"Reload", ParameterKind::Trigger}, {"fight", ParameterKind::Bool},
                  {"isDead", ParameterKind::Bool},    {"speed", ParameterKind::Float},
                  {"weapon", ParameterKind::Int},     {"Aim", ParameterKind::Trigger}};
  AnimatorLayer base;
  base.name = "Base Layer";
  base.defaultState = "Idle";
  base.states = {state("Idle", clip("idle", 1.0, true)),
                 state("Reload", clip("reload", 0.5, false), "Idle", "Reload"), state("Run"),
                 state("Walk"), state("Dead", clip("die", 2.0, false), {}, "Dead")};
  // Order decides between transitions that match in the same update, so Run wins over Walk when
  // fight is set. Moving entries changes the results expected below.
  base.transitions = {
      when("any", "Dead", {{"isDead", ConditionOp::Equals, true}}),
      onTrigger("any", "Reload", "Reload"),
      when("Idle", "Run", {{"fight", ConditionOp::Equals, true}}),
      when("Idle", "Walk", {{"fight", ConditionOp::Equals, true}}),  // shadowed by the one above
      when("Run", "Walk", {{"speed", ConditionOp::Less, 2}, {"weapon", ConditionOp::Greater, 0}}),
  };
  AnimatorLayer upper;
  upper.name = "Upper";
  upper.states = {state("Rest"), state("Aim", clip("aim", 1.0, false), {}, "Aiming")};
  // The trigger named Aim leaves the state Aim, while the trigger Reload enters it. In Rest,
  // nothing reacts to the trigger Aim.
  upper.transitions = {onTrigger("any", "Aim", "Reload"), onTrigger("Aim", "Rest", "Aim")};
  c.layers = {base, upper};
  return share(std::move(c));
}

TEST(AnimatorPlayback, StartsInDefaultStatesWithDefaultWeights) {
  AnimatorPlayback p(fighter());
  EXPECT_EQ(p.layerCount(), 2);
  EXPECT_EQ(p.currentStateName(0), "Idle");
  EXPECT_EQ(p.currentStateName(1), "Rest");  // no default: the first state
  EXPECT_EQ(p.layerIndex("Base Layer"), 0);
  EXPECT_EQ(p.layerIndex("Upper"), 1);
  EXPECT_EQ(p.layerIndex("upper"), -1);
  EXPECT_EQ(p.layerName(1), "Upper");
  EXPECT_EQ(p.layerWeight(0), 1.0f);
  EXPECT_EQ(p.layerWeight(1), 0.0f);
  EXPECT_TRUE(p.setLayerWeight(1, 0.5f));
  EXPECT_EQ(p.layerWeight(1), 0.5f);
  // Weights above the range are accepted and stored as 1, whereas a layer index outside 0 to 1 is
  // refused with false.
  EXPECT_TRUE(p.setLayerWeight(1, 7.0f));
  EXPECT_EQ(p.layerWeight(1), 1.0f);
  EXPECT_FALSE(p.setLayerWeight(2, 1.0f));
  EXPECT_FALSE(p.setLayerWeight(-1, 1.0f));
  // Reading a layer that does not exist gives an empty name rather than failing.
  EXPECT_EQ(p.currentStateName(5), "");
}

TEST(AnimatorPlayback, TriggerFiresOneTransitionAndIsConsumed) {
  AnimatorPlayback p(fighter());
  ASSERT_TRUE(p.setTrigger("Reload"));
  // The transition is taken before time advances, so the new state already receives this step: 0.1
  // s of a 0.5 s clip is 0.2.
  p.update(0.1);
  EXPECT_EQ(p.currentStateName(0), "Reload");
  EXPECT_EQ(p.currentStateName(1), "Rest") << "the base layer consumed the trigger first";
  EXPECT_EQ(p.isTriggerSet("Reload"), false);
  EXPECT_NEAR(p.normalizedTime(0), 0.2f, 1e-5);

  p.update(0.1);
  EXPECT_EQ(p.currentStateName(0), "Reload");
  EXPECT_NEAR(p.normalizedTime(0), 0.4f, 1e-5) << "a consumed trigger does not restart the state";

  // A new trigger restarts the state through the any-state transition to itself.
  p.setTrigger("Reload");
  // Had the state carried on, it would now be at 0.6; the restart followed by one step gives 0.2
  // again.
  p.update(0.1);
  EXPECT_NEAR(p.normalizedTime(0), 0.2f, 1e-5);
}

TEST(AnimatorPlayback, TriggerWaitsUntilATransitionTakesIt) {
  AnimatorPlayback p(fighter());
  p.setTrigger("Aim");  // only Aim -> Rest uses it; the upper layer is in Rest
  p.update(0.1);
  p.update(0.1);
  EXPECT_EQ(p.isTriggerSet("Aim"), true);
  // Without a layer argument, play finds the layer that has the state, here the upper one. The
  // trigger has stayed set through two updates, so the next update can use it at once.
  ASSERT_TRUE(p.play("Aim"));
  p.update(0.1);
  EXPECT_EQ(p.currentStateName(1), "Rest");
  EXPECT_EQ(p.isTriggerSet("Aim"), false);

  p.setTrigger("Aim");
  // Clearing a trigger takes effect immediately and needs no update.
  EXPECT_TRUE(p.resetTrigger("Aim"));
  EXPECT_EQ(p.isTriggerSet("Aim"), false);
}

TEST(AnimatorPlayback, ConditionTransitionsFirstMatchWinsAndNeverRestartTheirTarget) {
  AnimatorPlayback p(fighter());
  p.setBool("fight", true);
  p.update(0.1);
  EXPECT_EQ(p.currentStateName(0), "Run") << "first matching transition in authored order";

  // Run -> Walk needs speed < 2 and weapon > 0.
  p.setFloat("speed", 3.0f);
  // All conditions of a transition must hold: weapon 1 passes but speed 3 is not below 2, so the
  // layer stays in Run until speed drops to 1.5.
  p.setInt("weapon", 1);
  p.update(0.1);
  EXPECT_EQ(p.currentStateName(0), "Run");
  p.setFloat("speed", 1.5f);
  p.update(0.1);
  EXPECT_EQ(p.currentStateName(0), "Walk");

  // any -> Dead holds every frame once isDead is set, yet Dead plays on instead of restarting.
  p.setBool("isDead", true);
  // The update that enters Dead also advances it, so ten steps give 1.0 s of a 2 s clip, or 0.5.
  // If the condition restarted the state each frame, it would stay at 0.05.
  for (int i = 0; i < 10; ++i) p.update(0.1);
  EXPECT_EQ(p.currentStateName(0), "Dead");
  EXPECT_NEAR(p.normalizedTime(0), 0.5f, 1e-5);
  // Now 3.0 s have passed on the 2 s clip; normalised time stops at exactly 1 instead of reaching
  // 1.5.
  for (int i = 0; i < 20; ++i) p.update(0.1);
  EXPECT_EQ(p.normalizedTime(0), 1.0f) << "a non-looping clip without then holds at its end";
  EXPECT_TRUE(p.isInState(0, "Dead"));
}

TEST(AnimatorPlayback, ThenFollowsTheClipsEndAndCarriesTheOvershoot) {
  AnimatorPlayback p(fighter());
  ASSERT_TRUE(p.play("Reload"));
  for (int i = 0; i < 4; ++i) p.update(0.1);
  EXPECT_EQ(p.currentStateName(0), "Reload");
  p.update(0.1);  // lands on 0.5 s: the end
  EXPECT_EQ(p.currentStateName(0), "Idle");
  EXPECT_NEAR(p.stateInfo(0).time, 0.0, 1e-9);

  ASSERT_TRUE(p.play("Reload"));
  // Two steps of 0.3 s make 0.6 s, which is 0.1 s beyond the clip's end. That remainder is played
  // in Idle instead of being dropped, so the timing does not depend on where frames fall.
  p.update(0.3);
  p.update(0.3);
  EXPECT_EQ(p.currentStateName(0), "Idle");
  EXPECT_NEAR(p.stateInfo(0).time, 0.1, 1e-9);
}

TEST(AnimatorPlayback, StateWithoutClipLastsUntilMovedOn) {
  AnimatorPlayback p(fighter());
  ASSERT_TRUE(p.play("Run"));
  for (int i = 0; i < 100; ++i) p.update(0.1);
  EXPECT_EQ(p.currentStateName(0), "Run");
  // With no clip there is no length to divide by, so normalised time stays 0 while the plain time
  // keeps counting: 100 steps of 0.1 s are 10 s.
  EXPECT_EQ(p.normalizedTime(0), 0.0f);
  EXPECT_NEAR(p.stateInfo(0).time, 10.0, 1e-6);
}

TEST(AnimatorPlayback, LoopingNormalisedTimeCountsLoops) {
  AnimatorPlayback p(fighter());
  for (int i = 0; i < 25; ++i) p.update(0.1);
  const AnimatorPlayback::StateInfo info = p.stateInfo(0);
  EXPECT_EQ(info.name, "Idle");
  // For a looping clip the two times differ: 2.5 s on a 1 s clip is 2.5 in normalised time, but
  // time is the position inside the current loop, 0.5 s.
  EXPECT_NEAR(info.normalizedTime, 2.5f, 1e-4);
  EXPECT_NEAR(info.time, 0.5, 1e-6);
}

TEST(AnimatorPlayback, TagQueriesAcrossLayers) {
  AnimatorPlayback p(fighter());
  EXPECT_FALSE(p.anyLayerInTag("Aiming"));
  ASSERT_TRUE(p.play("Aim"));
  EXPECT_FALSE(p.isInTag(0, "Aiming"));
  EXPECT_TRUE(p.isInTag(1, "Aiming"));
  EXPECT_TRUE(p.anyLayerInTag("Aiming")) << "the upper layer has weight 0 but still counts";
  EXPECT_EQ(p.currentStateTag(1), "Aiming");
  EXPECT_FALSE(p.anyLayerInTag("Reload"));
  // Reload goes to the base layer, so the upper layer stays in Aim and each layer answers for its
  // own tag.
  p.play("Reload");
  EXPECT_TRUE(p.anyLayerInTag("Reload"));
  EXPECT_FALSE(p.isInTag(1, "Reload"));
  EXPECT_FALSE(p.anyLayerInTag("")) << "untagged states do not match an empty tag";
  EXPECT_FALSE(p.isInTag(9, "Aiming"));
}

TEST(AnimatorPlayback, UnknownNamesAndWrongKindsAnswerFalse) {
  AnimatorPlayback p(fighter());
  EXPECT_FALSE(p.play("Jump"));
  EXPECT_FALSE(p.play("Idle", 1)) << "Idle is not on the upper layer";
  EXPECT_FALSE(p.play("Idle", 2));
  // An explicit layer index limits the search to that layer and leaves the other one alone, so the
  // base layer is still in Idle.
  EXPECT_TRUE(p.play("Aim", 1));
  EXPECT_EQ(p.currentStateName(0), "Idle");

  // Each call has to come down to a bool. The getters return optionals, so has_value separates "no
  // such parameter of this kind" from a parameter that is present and false or 0.
  struct Case {
    const char* what;
    std::function<bool()> call;
  };
  const Case cases[] = {
      {"setBool unknown", [&] { return p.setBool("Fight", true); }},
      {"setBool on a float", [&] { return p.setBool("speed", true); }},
      {"setBool on a trigger", [&] { return p.setBool("Reload", true); }},
      {"setInt on a bool", [&] { return p.setInt("fight", 1); }},
      {"setInt on a float", [&] { return p.setInt("speed", 1); }},
      {"setFloat on an int", [&] { return p.setFloat("weapon", 1.0f); }},
      {"damped setFloat unknown", [&] { return p.setFloat("Speed", 1.0f, 0.1f, 0.02f); }},
      {"setTrigger on a bool", [&] { return p.setTrigger("fight"); }},
      {"resetTrigger unknown", [&] { return p.resetTrigger("reload"); }},
      {"getBool on an int", [&] { return p.getBool("weapon").has_value(); }},
      {"getInt unknown", [&] { return p.getInt("Weapon").has_value(); }},
      {"getFloat on a bool", [&] { return p.getFloat("fight").has_value(); }},
      {"isTriggerSet on a bool", [&] { return p.isTriggerSet("fight").has_value(); }},
  };
  for (const Case& k : cases) EXPECT_FALSE(k.call()) << k.what;

  // These defaults also show that the refused setters above left the parameters unchanged.
  EXPECT_EQ(p.getBool("fight"), false);
  EXPECT_EQ(p.getInt("weapon"), 0);
  EXPECT_EQ(p.getFloat("speed"), 0.0f);
  EXPECT_EQ(p.parameterKind("weapon"), ParameterKind::Int);
  EXPECT_FALSE(p.parameterKind("nothing"));
}

TEST(AnimatorPlayback, ResetRestoresParametersWeightsAndStates) {
  AnimatorPlayback p(fighter());
  p.setBool("fight", true);
  p.setTrigger("Aim");
  p.setLayerWeight(1, 1.0f);
  p.play("Dead");
  p.update(0.1);
  // Everything changed above is undone, including the trigger that no transition had taken and the
  // 0.1 s already played in Dead.
  p.reset();
  EXPECT_EQ(p.getBool("fight"), false);
  EXPECT_EQ(p.isTriggerSet("Aim"), false);
  EXPECT_EQ(p.layerWeight(1), 0.0f);
  EXPECT_EQ(p.currentStateName(0), "Idle");
  EXPECT_EQ(p.stateInfo(0).time, 0.0);
}

// --- damped floats ----------------------------------------------------------------------

float dampedValueAfter(double seconds, double frameTime, float dampTime) {
  AnimatorPlayback p(fighter());
  // Rounds because the division may land just under a whole number, and truncating would then lose
  // a frame. For 0.5 s the callers below get 15, 60 and 1 frames.
  const int frames = static_cast<int>(std::lround(seconds / frameTime));
  for (int i = 0; i < frames; ++i)
    p.setFloat("speed", 1.0f, dampTime, static_cast<float>(frameTime));
  return *p.getFloat("speed");
}

TEST(DampedFloat, ApproachesMonotonicallyWithoutOvershoot) {
  AnimatorPlayback p(fighter());
  const float dampTime = 0.2f;
  const float dt = 1.0f / 60.0f;
  float previous = 0.0f;
  for (int frame = 1; frame <= 60; ++frame) {
    ASSERT_TRUE(p.setFloat("speed", 1.0f, dampTime, dt));
    const float v = *p.getFloat("speed");
    ASSERT_GE(v, previous) << "frame " << frame;
    ASSERT_LE(v, 1.0f) << "frame " << frame;
    previous = v;
    // Frame 12 at 60 frames per second is 0.2 s, one damp time; frame 48 is 0.8 s, four of them.
    if (frame == 12) {
      EXPECT_NEAR(v, 0.59f, 0.02f) << "one damp time in, well short of the target";
    }
    if (frame == 48) {
      EXPECT_GT(v, 0.99f) << "four damp times in, within 1%";
    }
  }
}

TEST(DampedFloat, SameCurveWhateverTheFrameTime) {
  const float at30 = dampedValueAfter(0.5, 1.0 / 30.0, 0.3f);
  EXPECT_NEAR(dampedValueAfter(0.5, 1.0 / 120.0, 0.3f), at30, 1e-4f);
  // A single step of 0.5 s has to agree with 15 small ones. A step that only approximated the
  // motion from the current speed would drift apart here.
  EXPECT_NEAR(dampedValueAfter(0.5, 0.5, 0.3f), at30, 1e-4f);
}

TEST(DampedFloat, RetargetBehindTheMotionStopsOnTheTarget) {
  AnimatorPlayback p(fighter());
  // Besides the value, the parameter keeps its speed between calls; these 24 frames build that
  // speed up before the target moves.
  for (int i = 0; i < 24; ++i) p.setFloat("speed", 1.0f, 0.5f, 1.0f / 60.0f);  // fast, about 0.5
  const float now = *p.getFloat("speed");
  const float target = now + 0.05f;  // just ahead: the kept speed would carry it past
  for (int i = 0; i < 60; ++i) {
    p.setFloat("speed", target, 0.5f, 1.0f / 60.0f);
    ASSERT_LE(*p.getFloat("speed"), target);
  }
  // Exact equality is intended: the value has to end on the target itself, not merely close to it.
  EXPECT_EQ(*p.getFloat("speed"), target);
}

TEST(DampedFloat, ZeroDampTimeSetsAtOnceAndZeroStepChangesNothing) {
  AnimatorPlayback p(fighter());
  ASSERT_TRUE(p.setFloat("speed", 4.0f, 0.0f, 0.016f));
  EXPECT_EQ(p.getFloat("speed"), 4.0f);
  // A step of zero time still succeeds, since the parameter exists and has the right kind, but the
  // value stays at 4.
  ASSERT_TRUE(p.setFloat("speed", 0.0f, 0.5f, 0.0f));
  EXPECT_EQ(p.getFloat("speed"), 4.0f);
}

// --- steady state -----------------------------------------------------------------------

TEST(AnimatorPlayback, UpdateDoesNotAllocate) {
  AnimatorController c;
  c.parameters = {{"Attack", ParameterKind::Trigger}, {"speed", ParameterKind::Float}};
  AnimatorLayer layer;
  layer.name = "Base Layer";
  layer.states = {state("Idle", clip("idle", 0.5, true, {event(0.0, "Step"), event(0.25, "Step")})),
                  state("Attack", clip("attack", 0.3, false, {event(0.1, "Hit")}), "Idle")};
  // Speed never goes above 1 here, so the second transition is evaluated while Idle plays but is
  // never taken; only the trigger starts Attack.
  layer.transitions = {onTrigger("any", "Attack", "Attack"),
                       when("Idle", "Attack", {{"speed", ConditionOp::Greater, 5}})};
  c.layers = {layer};
  AnimatorPlayback p(share(std::move(c)));
  int events = 0;
  p.setEventHandler([&](const ClipEvent&) { ++events; });
  p.update(0.0);  // first use of everything outside the count

  // Counting starts after the playback is built and updated once, so setup allocations stay out of
  // the total.
  CountAllocations counter;
  for (int frame = 0; frame < 600; ++frame) {
    if (frame % 40 == 0) p.setTrigger("Attack");
    // The target flips between 0 and 1 every 50 frames, which keeps the damping at work throughout
    // the run.
    p.setFloat("speed", frame % 100 < 50 ? 0.0f : 1.0f, 0.1f, 1.0f / 60.0f);
    p.update(1.0 / 60.0);
    (void)p.anyLayerInTag("x");
  }
  // Attack lasts 0.3 s, or 18 frames, leaving Idle 22 frames, about 0.37 s. That reaches its
  // events at 0 and 0.25 s but not the loop at 0.5 s, so 600 frames give 15 cycles of three
  // events.
  EXPECT_EQ(counter.count(), 0u);
  // The first Step, then per 40-frame attack cycle: Hit, and Idle's two Steps in its 0.37 s.
  EXPECT_EQ(events, 1 + 15 * 3);
}

}  // namespace
}  // namespace sf
