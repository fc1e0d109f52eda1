/*
 * Checks the validation of animator controller data and the small helpers that go with it. One
 * helper builds a controller that validates with no problems, and each validation test takes a
 * fresh copy, breaks it and compares what validateController returns. The tests reach layers,
 * states, transitions and conditions by position, so reordering the lists in the helper changes
 * what gets broken and which numbers the expected messages carry. The last test covers starting
 * layer weights and the conversion of kinds and operators to names and back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/anim/AnimFixtures.h"
#include "platform/anim/AnimatorController.h"

namespace sf {
namespace {

using namespace sf::test;

// The player controller of the asset format's example, sound as written.
AnimatorController soundController() {
  AnimatorController c;
  c.name = "player";
  // One parameter of each kind, so the cases below can set every kind against a value or operator
  // that does not fit it.
  c.parameters = {{"InputVertical", ParameterKind::Float},
                  {"isDead", ParameterKind::Bool},
                  {"Weapon", ParameterKind::Int},
                  {"Reload", ParameterKind::Trigger}};
  AnimatorLayer base;
  base.name = "Base Layer";
  base.defaultState = "Idle";
  base.states = {state("Idle"), state("Run"), state("Reload", nullptr, "Idle", "Reload")};
  // Messages count transitions from 1, so transitions[0] here is reported as "transition 1 (any ->
  // Reload)". The last condition compares the float InputVertical with the int 1, which is
  // accepted, while a float value on the int Weapon is a problem.
  base.transitions = {onTrigger("any", "Reload", "Reload"),
                      when("Idle", "Run",
                           {{"InputVertical", ConditionOp::Greater, 0.1f},
                            {"isDead", ConditionOp::Equals, false},
                            {"Weapon", ConditionOp::NotEquals, 2}}),
                      when("Run", "Idle", {{"InputVertical", ConditionOp::Less, 1}})};
  AnimatorLayer upper;
  // This layer has no defaultState, which is not a problem. Its state Aim also serves the case
  // that shows a transition cannot target a state of another layer.
  upper.name = "Upper";
  upper.states = {state("Aim")};
  c.layers = {base, upper};
  return c;
}

TEST(ControllerValidation, SoundControllerHasNoProblems) {
  EXPECT_TRUE(validateController(soundController()).empty());
}

TEST(ControllerValidation, EachProblemIsReportedWithItsPath) {
  // One row per problem: what labels the failure trace, breakIt changes a sound controller in
  // place, and message is the complete expected text.
  struct Case {
    const char* what;
    std::function<void(AnimatorController&)> breakIt;
    std::string message;
  };
  // The explicit reference return type matters: with plain deduction the lambda would return a
  // copy of the layer, and the edits below would change a temporary instead of the controller.
  auto base = [](AnimatorController& c) -> AnimatorLayer& { return c.layers[0]; };
  const Case cases[] = {
      {"unknown default", [&](auto& c) { base(c).defaultState = "Idel"; },
       "layer \"Base Layer\": default names unknown state \"Idel\""},
      {"unknown then", [&](auto& c) { base(c).states[2].then = "Idel"; },
       "layer \"Base Layer\" state \"Reload\": then names unknown state \"Idel\""},
      {"unknown from", [&](auto& c) { base(c).transitions[1].from = "Walk"; },
       "layer \"Base Layer\" transition 2 (Walk -> Run): from names unknown state \"Walk\""},
      {"unknown to", [&](auto& c) { base(c).transitions[0].to = "Reloading"; },
       "layer \"Base Layer\" transition 1 (any -> Reloading): to names unknown state "
       "\"Reloading\""},
      {"state of another layer", [&](auto& c) { base(c).transitions[0].to = "Aim"; },
       "layer \"Base Layer\" transition 1 (any -> Aim): to names unknown state \"Aim\""},
      {"unknown trigger", [&](auto& c) { base(c).transitions[0].trigger = "reload"; },
       "layer \"Base Layer\" transition 1 (any -> Reload): when names unknown parameter "
       "\"reload\""},
      {"trigger that is a bool", [&](auto& c) { base(c).transitions[0].trigger = "isDead"; },
       "layer \"Base Layer\" transition 1 (any -> Reload): when \"isDead\" is a bool parameter, "
       "not a trigger"},
      {"unknown condition parameter",
       [&](auto& c) { base(c).transitions[2].conditions[0].parameter = "Speed"; },
       "layer \"Base Layer\" transition 3 (Run -> Idle): condition \"Speed\" names an unknown "
       "parameter"},
      {"trigger as condition",
       [&](auto& c) {
         // Replaces the whole condition list, so the trigger is the only condition that can be
         // reported.
         base(c).transitions[2].conditions = {{"Reload", ConditionOp::Equals, true}};
       },
       "layer \"Base Layer\" transition 3 (Run -> Idle): condition \"Reload\" is a trigger; write "
       "it as the transition's trigger"},
      {"bool compared with a number",
       [&](auto& c) { base(c).transitions[1].conditions[1].value = 1; },
       "layer \"Base Layer\" transition 2 (Idle -> Run): condition \"isDead\": equals int does not "
       "fit a bool parameter"},
      {"bool ordered",
       [&](auto& c) { base(c).transitions[1].conditions[1].op = ConditionOp::Greater; },
       "layer \"Base Layer\" transition 2 (Idle -> Run): condition \"isDead\": greater bool does "
       "not fit a bool parameter"},
      {"int compared with a float",
       [&](auto& c) { base(c).transitions[1].conditions[2].value = 2.5f; },
       "layer \"Base Layer\" transition 2 (Idle -> Run): condition \"Weapon\": notEquals float "
       "does not fit an int parameter"},
      {"float compared with a bool",
       [&](auto& c) { base(c).transitions[1].conditions[0].value = true; },
       "layer \"Base Layer\" transition 2 (Idle -> Run): condition \"InputVertical\": greater bool "
       "does not fit a float parameter"},
      {"state twice", [&](auto& c) { base(c).states.push_back(state("Run")); },
       "layer \"Base Layer\" state \"Run\": declared twice"},
      {"state named any", [&](auto& c) { c.layers[1].states.push_back(state("any")); },
       "layer \"Upper\" state \"any\": the name \"any\" is kept for transitions from any state"},
      {"parameter twice",
       [&](auto& c) {
         // The second declaration has another kind, yet only the duplicate is expected. The Idle
         // -> Run condition on isDead must therefore still be checked against the first, bool
         // declaration, or a second message would appear.
         c.parameters.push_back({"isDead", ParameterKind::Trigger});
       },
       "parameter \"isDead\": declared twice"},
      {"layer twice", [&](auto& c) { c.layers[1].name = "Base Layer"; },
       "layer \"Base Layer\": declared twice"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    AnimatorController c = soundController();
    k.breakIt(c);
    // Comparing with a one-element list also proves that a single mistake brings no follow-up
    // messages.
    EXPECT_EQ(validateController(c), std::vector<std::string>{k.message});
  }
}

TEST(ControllerValidation, ReportsEveryProblemNotJustTheFirst) {
  AnimatorController c = soundController();
  c.layers[0].defaultState = "Nowhere";
  c.layers[0].states[2].then = "Nowhere";
  // This one transition holds two problems, an unknown target and an unknown trigger. With the bad
  // default and the bad then above, that makes four.
  c.layers[1].transitions = {onTrigger("Aim", "Nowhere", "Fire")};
  EXPECT_EQ(validateController(c).size(), 4u);
}

TEST(ControllerData, LayerWeightDefaultsAndNames) {
  AnimatorController c = soundController();
  // Without a set weight, layer 0 starts at 1 and a later layer at 0. The explicit 3.0 on this
  // third layer comes back as 1.
  c.layers.push_back(AnimatorLayer{"Heavy", 3.0f, {}, {}, {}});
  EXPECT_EQ(c.initialWeight(0), 1.0f);
  EXPECT_EQ(c.initialWeight(1), 0.0f);
  EXPECT_EQ(c.initialWeight(2), 1.0f);  // clamped
  c.layers[0].weight = 0.25f;
  EXPECT_EQ(c.initialWeight(0), 0.25f);

  for (ParameterKind k :
       {ParameterKind::Bool, ParameterKind::Int, ParameterKind::Float, ParameterKind::Trigger})
    EXPECT_EQ(parseParameterKind(parameterKindName(k)), k);
  for (ConditionOp op :
       {ConditionOp::Equals, ConditionOp::NotEquals, ConditionOp::Greater, ConditionOp::Less})
    EXPECT_EQ(parseConditionOp(conditionOpName(op)), op);
  // Parsing wants the exact spelling: neither a capitalised kind nor an operator symbol is
  // accepted.
  EXPECT_FALSE(parseParameterKind("Float"));
  EXPECT_FALSE(parseConditionOp("=="));
}

}  // namespace
}  // namespace sf
