/*
 * Checks how scenario YAML text becomes a Scenario, and what is reported when it cannot. The tests
 * go through parse(), which returns the scenario beside the formatted diagnostics, and oneStep(),
 * which wraps a single step in a minimal file and unwraps the result. Accepted input is compared
 * by field or through describe(), whose quoting shows whether a value was read as text. Rejected
 * input is compared with the whole message text, so wording, position and the number of messages
 * are all fixed. The last test reads from disk instead of from a string.
 */
#include "app/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace sf {
namespace {

// The result and the messages travel together so that a failing assertion can print why the parse
// failed. `scenario` is empty whenever `errors` is not, which parse() checks.
struct Parsed {
  std::optional<Scenario> scenario;
  std::string errors;
};

// `file` serves as the name at the start of messages and as the base for relative paths. The
// default has no folder, so messages begin with "s.yaml:" and relative paths stay as written.
Parsed parse(const std::string& text, const std::filesystem::path& file = "s.yaml") {
  Diagnostics diags;
  Parsed p;
  p.scenario = parseScenario(text, file, diags);
  p.errors = diags.format();
  // A scenario must come back exactly when nothing was reported: neither a result with complaints
  // nor a silent refusal passes. The check is not fatal, so the caller still gets `p` to examine.
  EXPECT_EQ(p.scenario.has_value(), diags.empty()) << p.errors;
  return p;
}

/// The single step of `steps: [<step>]`.
Step oneStep(const std::string& step) {
  Parsed p = parse("steps:\n  - " + step + "\n");
  // The size is checked as well, because the index below needs one element to exist and a step
  // text that opened a second item would otherwise go unnoticed.
  if (!p.scenario || p.scenario->steps.size() != 1) {
    ADD_FAILURE() << step << "\n" << p.errors;
    // ASSERT macros need a function returning void, so the failure is recorded and a placeholder
    // returned. A caller asking std::get for another kind then throws, which ends that test; one
    // asking for WaitStep carries on, with the failure already recorded.
    return WaitStep{};
  }
  // Returned by value, since the scenario that owns the step dies with `p`.
  return p.scenario->steps[0];
}

// The example of the scenario format page, verbatim: it must keep working.
const char* kDocumentedExample = R"(build: fixtures/build.yaml
scene: level4
frameRate: 60
seed: 1
device: keyboard
prefs:
  savelevel: level3
  level5: 5
prefsFile: store.sqlite3
ads:
  interstitial: true
  rewarded: 1
  secondInterstitial: true
trace: [log, scenes]
steps:
  - wait: 2.5
  - frames: 3
  - until: {log: Youwon, within: 10}
  - until: {active: Canvas/YouWon}
  - hold: Mouse1
  - release: Mouse1
  - press: R
  - device: touch
  - axis: {Horizontal: 1, Vertical: 0}
  - drag: {object: Canvas/Stick/Knob, to: [40, 0]}
  - drop: Canvas/Stick/Knob
  - click: Canvas/YouWon/Next
  - call: {object: Player, component: vThirdPersonController, op: Attack}
  - start: {object: Boss, component: v_AIController, sequence: Youwon}
  - set: {object: Player, component: vThirdPersonController, field: snch, value: false}
  - move: {object: Player, to: [1, 0, 2]}
  - show: Targets/T1
  - hide: Targets/T1
  - destroy: Targets/T1
  - load: level3
  - expect: {active: Canvas/YouWon}
)";

TEST(Scenario, DocumentedExampleParsesWithPathsBesideTheFile) {
  // The folder of this name, tests/scenarios, is what the relative `build` and `prefsFile` are
  // joined to: fixtures/build.yaml becomes tests/scenarios/fixtures/build.yaml.
  Parsed p = parse(kDocumentedExample, "tests/scenarios/level4.yaml");
  // Fatal, because the next line dereferences the optional.
  ASSERT_TRUE(p.scenario) << p.errors;
  const Scenario& s = *p.scenario;
  EXPECT_EQ(s.path, "tests/scenarios/level4.yaml");
  EXPECT_EQ(s.build, "tests/scenarios/fixtures/build.yaml");
  EXPECT_EQ(s.prefsFile, "tests/scenarios/store.sqlite3");
  EXPECT_EQ(s.scene, "level4");
  EXPECT_EQ(s.frameRate, 60);
  EXPECT_EQ(s.device, InputDevice::Keyboard);
  ASSERT_EQ(s.prefs.size(), 2u);
  // Preferences keep the order of the file, and the unquoted word level3 is stored as a text.
  EXPECT_EQ(s.prefs[0], (std::pair<std::string, PrefValue>{"savelevel", "level3"}));
  // An unquoted 5 is stored as an integer; the text "5" would be a different PrefValue and fail
  // here.
  EXPECT_EQ(s.prefs[1], (std::pair<std::string, PrefValue>{"level5", 5}));
  // `true` means ads never run out, while a number is a stock: `rewarded: 1` gives Stock with a
  // count of 1 and is not taken as `true`.
  EXPECT_EQ(s.interstitial.mode, AdStock::Mode::Always);
  EXPECT_EQ(s.rewarded.mode, AdStock::Mode::Stock);
  EXPECT_EQ(s.rewarded.count, 1);
  EXPECT_EQ(s.secondInterstitial.mode, AdStock::Mode::Always);
  EXPECT_EQ(s.trace, (std::vector<TraceKind>{TraceKind::Log, TraceKind::Scenes}));

  std::string kinds;
  // Joining the kinds into one string checks their number and order together, and a mismatch
  // prints the whole sequence. Each name is followed by a space, hence the one at the end of the
  // expected text.
  for (const Step& step : s.steps) kinds += std::string(stepKind(step)) + " ";
  EXPECT_EQ(kinds,
            "wait frames until until hold release press device axis drag drop click call start "
            "set move show hide destroy load expect ");
  EXPECT_EQ(lineOf(s.steps[0]), 16);
  EXPECT_EQ(lineOf(s.steps.back()), 36);
  // The first `until` gives its own limit of 10; the second has none and gets the default of 30.
  EXPECT_EQ(std::get<UntilStep>(s.steps[2]).within, 10);
  EXPECT_EQ(std::get<UntilStep>(s.steps[3]).within, 30);
}

TEST(Scenario, DefaultsAndPathResolution) {
  // An empty step list is accepted, and with no other key present each value below is a default.
  Parsed p = parse("steps: []\n");
  ASSERT_TRUE(p.scenario);
  const Scenario& s = *p.scenario;
  EXPECT_TRUE(s.build.empty());
  EXPECT_TRUE(s.scene.empty());
  // No frame rate is chosen on the scenario's behalf: the optional stays unset, unlike `seed`,
  // which falls back to 1.
  EXPECT_FALSE(s.frameRate);
  EXPECT_EQ(s.seed, 1);
  EXPECT_EQ(s.device, InputDevice::Keyboard);
  EXPECT_TRUE(s.prefs.empty());
  EXPECT_TRUE(s.prefsFile.empty());
  EXPECT_EQ(s.interstitial.mode, AdStock::Mode::None);
  // Without a `trace` key, log and scenes are traced and active is not.
  EXPECT_TRUE(s.traces(TraceKind::Log) && s.traces(TraceKind::Scenes));
  EXPECT_FALSE(s.traces(TraceKind::Active));

  struct Case {
    const char* file;
    const char* build;
    const char* expected;
  };
  // Paths are joined to the scenario's folder and then normalised: a/b plus ../game/build.yaml
  // gives a/b/../game/build.yaml, which shortens to a/game/build.yaml. An absolute path ignores
  // the folder.
  const Case cases[] = {
      {"a/b/s.yaml", "../game/build.yaml", "a/game/build.yaml"},
      {"s.yaml", "fixtures/build.yaml", "fixtures/build.yaml"},
      {"a/s.yaml", "/abs/build.yaml", "/abs/build.yaml"},
      {"a/s.yaml", "./x/../build.yaml", "a/build.yaml"},
  };
  for (const Case& c : cases) {
    // Both keys get the same value, which holds them to one resolution rule. The text has no
    // `steps`, and the parse is still expected to succeed.
    Parsed q = parse(std::string("build: ") + c.build + "\nprefsFile: " + c.build + "\n", c.file);
    ASSERT_TRUE(q.scenario) << q.errors;
    // Path equality compares the elements and not the files they lead to, so an unnormalised
    // a/./x/../build.yaml would not equal a/build.yaml.
    EXPECT_EQ(q.scenario->build, c.expected) << c.file << " " << c.build;
    EXPECT_EQ(q.scenario->prefsFile, c.expected);
  }

  Parsed r = parse(
      "seed: -7\ntrace: [active, ads, sequences, active]\ndevice: gamepad\n"
      "ads: {interstitial: false, rewarded: 0, secondInterstitial: 3}\n");
  // This input uses the less common spellings: a negative seed, a repeated trace kind, and ads
  // given as `false`, 0 and a count.
  ASSERT_TRUE(r.scenario) << r.errors;
  EXPECT_EQ(r.scenario->seed, -7);
  // The second `active` is dropped and the first keeps its place, so four entries become three.
  EXPECT_EQ(r.scenario->trace,
            (std::vector<TraceKind>{TraceKind::Active, TraceKind::Ads, TraceKind::Sequences}));
  EXPECT_EQ(r.scenario->device, InputDevice::Gamepad);
  // A stock of 0 is turned into None, so there is no Stock mode with nothing in it here.
  EXPECT_EQ(r.scenario->rewarded.mode, AdStock::Mode::None);
  EXPECT_EQ(r.scenario->secondInterstitial.count, 3);
}

// std::get throws when a step was parsed as another kind, so each line checks the kind as well as
// the arguments.
TEST(Scenario, EachStepKindKeepsItsArguments) {
  EXPECT_EQ(std::get<WaitStep>(oneStep("wait: 0.25")).seconds, 0.25);
  EXPECT_EQ(std::get<FramesStep>(oneStep("frames: 3")).count, 3);
  // The limits themselves are allowed.
  EXPECT_EQ(std::get<WaitStep>(oneStep("wait: 86400")).seconds, 86400);
  // The upper limits are inclusive. ReportsFaultsWithPositionStepAndSuggestion holds the other
  // side, where 10000001 frames and 86401 seconds are refused; change both tests when a limit
  // moves.
  EXPECT_EQ(std::get<FramesStep>(oneStep("frames: 10000000")).count, 10'000'000);
  EXPECT_EQ(std::get<UntilStep>(oneStep("until: {scene: a, within: 86400}")).within, 86400);
  // -1 and 1 are the ends of the allowed axis range and are both accepted.
  EXPECT_EQ(std::get<AxisStep>(oneStep("axis: {Horizontal: -1, Vertical: 1}")).values.size(), 2u);
  // For most expectations `timeout` is another spelling of `within`, and both fill the same field.
  EXPECT_EQ(std::get<UntilStep>(oneStep("until: {scene: level2, timeout: 5}")).within, 5);
  // `within` of a position is its tolerance; the time limit is then `timeout`.
  const auto until =
      std::get<UntilStep>(oneStep("until: {position: P, near: [1, 2, 3], within: 0.5}"));
  // The 0.5 went to the position, so the step keeps its default limit of 30.
  EXPECT_EQ(until.within, 30);
  EXPECT_EQ(std::get<PositionExpect>(until.expectation).within, 0.5);
  EXPECT_EQ(std::get<HoldStep>(oneStep("hold: Mouse1")).control, "Mouse1");
  EXPECT_EQ(std::get<ReleaseStep>(oneStep("release: LT")).control, "LT");
  EXPECT_EQ(std::get<PressStep>(oneStep("press: Alpha1")).control, "Alpha1");
  EXPECT_EQ(std::get<DeviceStep>(oneStep("device: touch")).device, InputDevice::Touch);
  // Axes are kept as a list in written order, not sorted by name: Vertical stays ahead of
  // Horizontal.
  EXPECT_EQ(std::get<AxisStep>(oneStep("axis: {Vertical: -1, Horizontal: 0.5}")).values,
            (std::vector<std::pair<std::string, double>>{{"Vertical", -1}, {"Horizontal", 0.5}}));
  const auto drag = std::get<DragStep>(oneStep("drag: {object: Canvas/Knob, to: [40, -2]}"));
  EXPECT_EQ(drag.object, "Canvas/Knob");
  EXPECT_EQ(drag.to, Vec2(40, -2));
  // `drop` also takes a mapping; the documented example uses the short form, a bare path.
  EXPECT_EQ(std::get<DropStep>(oneStep("drop: {object: Canvas/Knob}")).object, "Canvas/Knob");
  EXPECT_EQ(std::get<ClickStep>(oneStep("click: Canvas/Next")).path, "Canvas/Next");
  const auto call = std::get<CallStep>(oneStep("call: {object: P, component: C, op: Go, arg: 5}"));
  EXPECT_EQ(call.op, "Go");
  // The argument is kept as text even when written as a number, so 5 arrives as "5".
  EXPECT_EQ(call.arg, "5");
  // Leaving `arg` out gives an empty optional, which is distinct from an empty text.
  EXPECT_FALSE(std::get<CallStep>(oneStep("call: {object: P, component: C, op: Go}")).arg);
  const auto start =
      std::get<StartStep>(oneStep("start: {object: Boss, component: C, sequence: Youwon}"));
  EXPECT_EQ(start.sequence, "Youwon");
  const auto move = std::get<MoveStep>(oneStep("move: {object: Bullet(Clone), to: [1, 0, 2]}"));
  EXPECT_EQ(move.object, "Bullet(Clone)");
  EXPECT_EQ(move.to, Vec3(1, 0, 2));
  // `turn` does not appear in kDocumentedExample, so its arguments are covered here.
  const auto turn = std::get<TurnStep>(oneStep("turn: {object: Player, to: [0, 90, 0]}"));
  EXPECT_EQ(turn.object, "Player");
  EXPECT_EQ(turn.to, Vec3(0, 90, 0));
  EXPECT_EQ(std::get<ShowStep>(oneStep("show: T/1")).path, "T/1");
  EXPECT_EQ(std::get<HideStep>(oneStep("hide: T/1")).path, "T/1");
  EXPECT_EQ(std::get<DestroyStep>(oneStep("destroy: T/1")).path, "T/1");
  // The unquoted name includes a space and a digit and must stay one text.
  EXPECT_EQ(std::get<LoadStep>(oneStep("load: ShootingMode 2")).scene, "ShootingMode 2");
}

// A `set` value keeps the difference between a quoted and a plain scalar, because describe() has
// to show it: 7 stays a number, "7" stays a text, and the plain word FreeWithStrafe is shown in
// quotes as a text.
TEST(Scenario, SetKeepsTheValueAsWritten) {
  struct Case {
    const char* value;
    bool null;
    const char* described;
  };
  // `null` tells a written null apart from other values. The nested rows show that the distinction
  // also holds inside lists and mappings, where {k: null} is not itself null.
  const Case cases[] = {
      {"false", false, "false"},
      {"7", false, "7"},
      {"-2.5", false, "-2.5"},
      {"\"7\"", false, "\"7\""},
      {"\"No\"", false, "\"No\""},
      {"FreeWithStrafe", false, "\"FreeWithStrafe\""},
      {"null", true, "null"},
      {"[1, 0.5, 2]", false, "[1, 0.5, 2]"},
      {"{object: A, component: B}", false, "{object: \"A\", component: \"B\"}"},
      {"[[1, \"a\"], {k: null}]", false, "[[1, \"a\"], {k: null}]"},
  };
  for (const Case& c : cases) {
    // The value is pasted inside a flow mapping, so a new row must be valid there; a plain text
    // holding a comma or a closing brace would end the value early.
    const auto set = std::get<SetStep>(
        oneStep(std::string("set: {object: P, component: C, field: f, value: ") + c.value + "}"));
    EXPECT_EQ(set.value.isNull(), c.null) << c.value;
    EXPECT_EQ(describe(set.value), c.described);
    // The value is the node as written, readable after the scenario's text is gone.
    EXPECT_TRUE(set.value.document);
  }
}

// Each form is checked through its describe() text, which also fixes the defaults and the wording
// that people read.
TEST(Scenario, EachExpectationFormParses) {
  struct Case {
    const char* form;
    const char* described;
  };
  // Key order must not matter: `count` beside `log` is a modifier whichever comes first, but alone
  // with `equals` it is a form of its own. The ads row is written rewarded first and described
  // interstitial first. A position without `within` gets a tolerance of 0.01.
  const Case cases[] = {
      {"{active: Canvas/YouWon}", "active Canvas/YouWon"},
      {"{inactive: Canvas/YouWon}", "inactive Canvas/YouWon"},
      {"{exists: Bullet(Clone)}", "exists Bullet(Clone)"},
      {"{missing: Targets/T1}", "missing Targets/T1"},
      {"{has: {object: Player, component: PhysicsBody}}", "has Player PhysicsBody"},
      {"{lacks: {object: Player, component: PhysicsBody}}", "lacks Player PhysicsBody"},
      {"{scene: level4}", "scene level4"},
      {"{log: Youwon}", "log \"Youwon\""},
      {"{log: Youwon, count: 2}", "log \"Youwon\" x2"},
      {"{count: 2, log: Youwon}", "log \"Youwon\" x2"},
      {"{nolog: Youwon}", "nolog \"Youwon\""},
      {"{error: missing reference}", "error \"missing reference\""},
      {"{pref: savelevel, equals: level3}", "pref savelevel = \"level3\""},
      {"{pref: level5, equals: 5}", "pref level5 = 5"},
      {"{pref: level5, equals: \"5\"}", "pref level5 = \"5\""},
      {"{pref: level6, absent: true}", "pref level6 absent"},
      {"{field: {object: P, component: C, field: snch}, equals: false}", "field P C.snch = false"},
      {"{field: {object: P, component: C, field: enabled}, equals: true}",
       "field P C.enabled = true"},
      {"{field: {object: P, component: C, field: v}, equals: [1, 2, 3], near: 0.5}",
       "field P C.v = [1, 2, 3] within 0.5"},
      {"{count: Bullet(Clone), equals: 3}", "count Bullet(Clone) = 3"},
      {"{tagged: Enemy, equals: 0}", "tagged Enemy = 0"},
      {"{position: Player, near: [1, 0, 2.5], within: 0.1}",
       "position Player near [1, 0, 2.5] within 0.1"},
      {"{position: Player, near: [1, 0, 2]}", "position Player near [1, 0, 2] within 0.01"},
      {"{rotation: Player, near: [0, 90, 0], within: 1}",
       "rotation Player near [0, 90, 0] within 1"},
      {"{timeScale: 0.5}", "timeScale 0.5"},
      {"{frameRate: 30}", "frameRate 30"},
      {"{audioPaused: true}", "audioPaused true"},
      {"{sound: Player/Audio, played: 2}", "sound Player/Audio played 2"},
      {"{ads: {rewarded: 1, interstitial: 2}}", "ads interstitial 2, rewarded 1"},
      {"{urls: [https://a.example/x, b]}", "urls [\"https://a.example/x\", \"b\"]"},
      {"{urls: []}", "urls []"},
      {"{quit: true}", "quit true"},
      {"{animator: Player, state: Idle}", "animator Player layer 0 state \"Idle\""},
      {"{animator: Player, layer: 1, bool: {isDead: true}, int: {n: 2}, float: {Speed: 0.5}}",
       "animator Player layer 1 isDead=true n=2 Speed=0.5"},
  };
  for (const Case& c : cases) {
    const Step s = oneStep(std::string("expect: ") + c.form);
    // Fatal, because std::get below would throw without saying which form was at fault.
    ASSERT_TRUE(std::holds_alternative<ExpectStep>(s)) << c.form;
    EXPECT_EQ(describe(std::get<ExpectStep>(s).expectation), c.described);
    EXPECT_EQ(lineOf(std::get<ExpectStep>(s).expectation), 2);
  }
  const auto log = std::get<ExpectStep>(oneStep("expect: {log: Youwon}"));
  // Without `count` the optional stays empty, so "logged at all" is kept apart from any given
  // number of times.
  EXPECT_FALSE(std::get<LogExpect>(log.expectation).count);
}

// Messages have the shape file:line:column, then the step's index with its kind once that is
// known, then the field, then the fault. A suggestion follows when a known word is close to the
// one written.
TEST(Scenario, ReportsFaultsWithPositionStepAndSuggestion) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Columns count from 1 and point at the faulty part. In "  - wait: soon" the key starts at
  // column 5 and the value at column 11, so an unknown step is reported at 5 and a bad value at
  // 11. A missing key has no place of its own and is reported at the mapping that lacks it.
  const Case cases[] = {
      {"steps:\n  - untill: {log: x}\n",
       "s.yaml:2:5: steps[0]: unknown step 'untill' (did you mean 'until'?)\n"},
      {"stpes: []\n", "s.yaml:1:1: unknown key 'stpes' (did you mean 'steps'?)\n"},
      {"steps:\n  - wait: soon\n",
       "s.yaml:2:11: steps[0] (wait): expected a number, found the text \"soon\"\n"},
      {"steps:\n  - wait: -1\n",
       "s.yaml:2:11: steps[0] (wait): expected a number of at least 0, found the number -1\n"},
      {"steps:\n  - frames: 1.5\n",
       "s.yaml:2:13: steps[0] (frames): expected a whole number, found the number 1.5\n"},
      {"steps:\n  - wait: 1\n    frames: 2\n",
       "s.yaml:3:5: steps[0]: a step does one thing; found 'wait' and 'frames'\n"},
      {"steps:\n  - until: {log: x}\n    within: 5\n",
       "s.yaml:3:5: steps[0] (until): unknown key 'within' beside 'until' (it belongs inside the "
       "until's mapping: {log: TEXT, within: 10})\n"},
      {"steps:\n  - wait\n",
       "s.yaml:2:5: steps[0]: expected a step such as {wait: 1}, found the text \"wait\" (write "
       "'wait: VALUE')\n"},
      {"steps:\n  - move: {object: P, to: [1, 2]}\n",
       "s.yaml:2:27: steps[0] (move), field 'to': expected [x, y, z] (3 numbers), found a list of "
       "2\n"},
      {"steps:\n  - drag: {object: P}\n",
       "s.yaml:2:11: steps[0] (drag): missing key 'to' in {object: PATH, to: [x, y]}\n"},
      {"steps:\n  - call: {object: P, component: C, op: Go, agr: x}\n",
       "s.yaml:2:45: steps[0] (call): unknown key 'agr' (did you mean 'arg'?)\n"},
      {"steps:\n  - set: {object: P, component: C, field: f}\n",
       "s.yaml:2:10: steps[0] (set): missing key 'value' in {object: PATH, component: TYPE, "
       "field: NAME, value: VALUE}\n"},
      {"steps:\n  - device: mouse\n",
       "s.yaml:2:13: steps[0] (device): unknown device 'mouse'; expected keyboard, gamepad or "
       "touch\n"},
      {"steps:\n  - show: \"\"\n",
       "s.yaml:2:11: steps[0] (show): expected a name, found an empty text\n"},
      {"steps:\n  - expect: {actve: A}\n",
       "s.yaml:2:14: steps[0] (expect): unknown expectation 'actve' (did you mean 'active'?)\n"},
      {"steps:\n  - until: {within: 3, actve: A}\n",
       "s.yaml:2:24: steps[0] (until): unknown expectation 'actve' (did you mean 'active'?)\n"},
      {"steps:\n  - expect: {active: A, within: 3}\n",
       "s.yaml:2:25: steps[0] (expect): unknown key 'within'\n"},
      {"steps:\n  - expect: {active: A, scene: B}\n",
       "s.yaml:2:13: steps[0] (expect): an expectation checks one thing; found 'active' and "
       "'scene'\n"},
      {"steps:\n  - expect: {count: Bullet}\n",
       "s.yaml:2:13: steps[0] (expect), field 'equals': missing key 'equals'\n"},
      {"steps:\n  - expect: {pref: k}\n",
       "s.yaml:2:13: steps[0] (expect), field 'pref': give 'equals: VALUE' or 'absent: true'\n"},
      {"steps:\n  - expect: {pref: k, equals: 2.5}\n",
       "s.yaml:2:31: steps[0] (expect), field 'equals': the preferences store holds integers and "
       "texts, found the number 2.5; quote it to store a text\n"},
      {"steps:\n  - expect: {audioPaused: \"yes\"}\n",
       "s.yaml:2:27: steps[0] (expect), field 'audioPaused': expected true or false, found the "
       "text \"yes\" (a quoted word is a text)\n"},
      {"steps:\n  - expect: {ads: {rewardd: 1}}\n",
       "s.yaml:2:20: steps[0] (expect), field 'ads': unknown key 'rewardd' (did you mean "
       "'rewarded'?)\n"},
      {"steps:\n  - expect: {animator: P}\n",
       "s.yaml:2:13: steps[0] (expect), field 'animator': name a 'state' or parameters ('bool', "
       "'int', 'float') to check\n"},
      {"steps:\n  - until: {log: x, within: 1, timeout: 2}\n",
       "s.yaml:2:41: steps[0] (until), field 'timeout': give either 'within' or 'timeout', not "
       "both\n"},
      // Limits on how far one step may run, and numbers a float cannot hold.
      {"steps:\n  - wait: 1e12\n",
       "s.yaml:2:11: steps[0] (wait): the number 1e12 is over the limit of 86400 seconds (one "
       "day)\n"},
      {"steps:\n  - wait: 1e300\n",
       "s.yaml:2:11: steps[0] (wait): the number 1e300 is too large for a float\n"},
      {"steps:\n  - frames: 10000001\n",
       "s.yaml:2:13: steps[0] (frames): the number 10000001 is out of range (0 to 10000000)\n"},
      {"steps:\n  - until: {log: x, within: 86401}\n",
       "s.yaml:2:29: steps[0] (until), field 'within': the number 86401 is over the limit of 86400 "
       "seconds (one day)\n"},
      {"steps:\n  - until: {position: P, near: [0, 0, 0], timeout: 1e9}\n",
       "s.yaml:2:52: steps[0] (until), field 'timeout': the number 1e9 is over the limit of 86400 "
       "seconds (one day)\n"},
      {"steps:\n  - axis: {Horizontal: 1e300}\n",
       "s.yaml:2:24: steps[0] (axis), field 'Horizontal': expected an axis value from -1 to 1, "
       "found the number 1e300\n"},
      {"steps:\n  - axis: {Vertical: -1.5}\n",
       "s.yaml:2:22: steps[0] (axis), field 'Vertical': expected an axis value from -1 to 1, found "
       "the number -1.5\n"},
      {"steps:\n  - expect: {timeScale: 1e39}\n",
       "s.yaml:2:25: steps[0] (expect), field 'timeScale': the number 1e39 is too large for a "
       "float\n"},
      {"steps:\n  - expect: {position: P, near: [0, 0, 0], within: 1e39}\n",
       "s.yaml:2:52: steps[0] (expect), field 'within': the number 1e39 is too large for a "
       "float\n"},
      {"steps:\n  - expect: {field: {object: P, component: C, field: f}, equals: 1, near: 1e39}\n",
       "s.yaml:2:75: steps[0] (expect), field 'near': the number 1e39 is too large for a float\n"},
      {"steps:\n  - expect: {animator: P, float: {Speed: -1e39}}\n",
       "s.yaml:2:42: steps[0] (expect), field 'Speed': the number -1e39 is too large for a "
       "float\n"},
      {"seed: 1\nseed: 2\n", "s.yaml:2:1: duplicate key 'seed' (first at line 1)\n"},
      {"ads: {interstitial: always}\n",
       "s.yaml:1:21: field 'ads.interstitial': expected true, false or a number of ads, found "
       "the text \"always\"\n"},
      {"trace: [log, scene]\n",
       "s.yaml:1:14: field 'trace': unknown trace kind 'scene' (did you mean 'scenes'?)\n"},
      {"prefs: {level5: [5]}\n",
       "s.yaml:1:17: field 'level5': expected an integer or a text, found a list\n"},
      {"frameRate: 0\n",
       "s.yaml:1:12: field 'frameRate': the number 0 is out of range (1 to 10000)\n"},
      {"", "s.yaml:1:1: the scenario is empty; it needs at least 'steps'\n"},
      {"- wait: 1\n",
       "s.yaml:1:1: expected a scenario mapping (build, scene, steps, ...), found a list\n"},
      {"steps: [", "s.yaml:1:9: syntax error: end of sequence flow not found\n"},
  };
  // Which limit is named depends on the number: 1e12 fits a float and breaks the one-day limit,
  // whereas 1e300 is refused as too large for a float before the day limit is mentioned.
  for (const Case& c : cases) {
    Parsed p = parse(c.text);
    EXPECT_FALSE(p.scenario) << c.text;
    // Comparing the complete text also proves that one fault gives one message, with no follow-on
    // complaints.
    EXPECT_EQ(p.errors, c.expected) << c.text;
  }
}

// A fault must not stop the reading: the author of a scenario sees the whole list at once.
TEST(Scenario, ReportsEveryFaultOfAFile) {
  Parsed p = parse(
      "seed: x\n"
      "steps:\n"
      "  - wait: 1\n"
      "  - jump: 2\n"
      "  - frames: 1\n"
      "  - expect: {log: a, count: -1}\n"
      "  - hold: [R]\n");
  EXPECT_FALSE(p.scenario);
  // The messages come in file order. `jump` gets no suggestion, as no known step is close enough
  // to it.
  EXPECT_EQ(p.errors,
            "s.yaml:1:7: field 'seed': expected a whole number, found the text \"x\"\n"
            "s.yaml:4:5: steps[1]: unknown step 'jump'\n"
            "s.yaml:6:29: steps[3] (expect), field 'count': the number -1 is out of range (0 to "
            "2147483647)\n"
            "s.yaml:7:11: steps[4] (hold): expected a text, found a list\n");
}

TEST(Scenario, ReadsAFileAndReportsAMissingOne) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sf_scenario_test";
  std::filesystem::create_directories(dir);
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before it is read.
  std::ofstream(dir / "s.yaml") << "build: b.yaml\nsteps:\n  - frames: 1\n";
  Diagnostics diags;
  // Passing a path and no text selects the overload that opens the file itself.
  auto s = parseScenario(dir / "s.yaml", diags);
  ASSERT_TRUE(s) << diags.format();
  // The folder of the file read is the base for `build`, just as it is for text parsed under a
  // given name.
  EXPECT_EQ(s->build, dir / "b.yaml");
  EXPECT_FALSE(parseScenario(dir / "none.yaml", diags));
  // The same Diagnostics served the successful read, so this equality also shows that it added
  // nothing. A file that cannot be opened has no line or column in its message.
  EXPECT_EQ(diags.format(), (dir / "none.yaml").string() + ": cannot read the file\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sf
