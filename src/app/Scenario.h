#pragma once
// A scenario file (tests/scenarios/*.yaml, `streetfall run SCENARIO`) parsed into plain
// types: the run's settings, the starting preferences and advertising stock, and the steps
// with their expectations. Parsing checks forms only; names of objects, components, fields,
// controls and scenes are checked by the run, which knows the build.
//
// The language is written by type. Each step and each expectation is one struct that
// carries its name in the file (`kName`), the keys that may stand beside that name
// (`kKeys`, expectations only), its parser (`parse`, defined in Scenario.cpp), its
// description (`describe`, expectations) and what it does in a run (`perform` for a step,
// defined in ScenarioRunner.cpp; `holds` for an expectation, in ScenarioChecks.cpp). The
// lists of names, the dispatch on them and `stepKind` are derived from the `Step` and
// `Expectation` variants, so a type without one of those pieces fails to build.
//
// To add a step (say `turn: {object: PATH, by: [x, y, z]}`):
//   1. declare `struct TurnStep` below, beside the other steps, with `kName = "turn"`, its
//      fields, `int line`, `parse` and `perform`, and add it to `Step`;
//   2. define `TurnStep::parse` in Scenario.cpp with the readers of ScenarioReader.h;
//   3. define `TurnStep::perform` in ScenarioRunner.cpp with what ScenarioRunner offers.
// An expectation is added the same way, with `describe` and `holds` instead of `perform`.
//
// Besides the documented keys the parser accepts:
// - `until` takes `timeout: SECONDS` as another name for `within`. In an `until` on a
//   `position` or `rotation` expectation, `within` is that expectation's tolerance, so the
//   time limit can only be given as `timeout` there;
// - `position` and `rotation` may leave out `within` (0.01 units and 0.1 degrees);
// - `drop`, `click`, `show`, `hide` and `destroy` take the path as a text or as `{object: PATH}`;
// - `trace` defaults to `[log, scenes]` when left out; `trace: []` shows neither;
// - `failOnErrors` (default: true for `playthrough_*` files) and `expectedErrors`: see
//   `Scenario`.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Diagnostics.h"
#include "platform/core/Math.h"
#include "platform/input/InputDevice.h"
#include "platform/io/YamlReader.h"

namespace sf {

class ScenarioItem;    // what a parser reads: app/ScenarioReader.h
class ScenarioRunner;  // what a step acts on and an expectation looks at: app/ScenarioRunner.h

/// A value written in a scenario for a component field, whose type only the run knows.
struct ScenarioValue {
  /// The value as written (kept readable by `document`), which the run reads into a field
  /// with the reader scene files use, once it knows the field's type.
  YamlNode node;
  std::shared_ptr<const YamlDocument> document;

  /// Whether the value is `null` (or left out): the unset value.
  bool isNull() const {
    return node.kind() == YamlNode::Kind::Absent || node.kind() == YamlNode::Kind::Null;
  }
};

/// A value the preferences store holds: an integer or a text.
using PrefValue = std::variant<std::int64_t, std::string>;

// The JSON Schema of each form's value (`kSchema`) and of the keys beside its name
// (`kKeySchemas`, in the order of `kKeys`; `kRequired` names the ones that must be given),
// from which `streetfall schema` writes the scenario schema.
#define SF_JSON_NAME R"({"type": ["string", "number", "boolean"], "minLength": 1})"
#define SF_JSON_TEXT R"({"type": ["string", "number", "boolean"]})"
#define SF_JSON_COUNT R"({"type": "integer", "minimum": 0})"
#define SF_JSON_AT_LEAST_0 R"({"type": "number", "minimum": 0})"
#define SF_JSON_BOOL R"({"type": "boolean"})"
#define SF_JSON_VEC2 \
  R"({"type": "array", "items": {"type": "number"}, "minItems": 2, "maxItems": 2})"
#define SF_JSON_VEC3 \
  R"({"type": "array", "items": {"type": "number"}, "minItems": 3, "maxItems": 3})"
#define SF_JSON_PATH_FORM                                                             \
  R"({"anyOf": [{"type": ["string", "number"], "minLength": 1}, {"type": "object", )" \
  R"("properties": {"object": {"type": ["string", "number"], "minLength": 1}}, )"     \
  R"("required": ["object"], "additionalProperties": false}]})"
#define SF_JSON_NAMES_2(a, b)                                                 \
  R"({"type": "object", "properties": {")" a R"(": )" SF_JSON_NAME R"(, ")" b \
  R"(": )" SF_JSON_NAME R"(}, "required": [")" a R"(", ")" b                  \
  R"("], "additionalProperties": false})"
#define SF_JSON_NAMES_3(a, b, c)                                                              \
  R"({"type": "object", "properties": {")" a R"(": )" SF_JSON_NAME R"(, ")" b                 \
  R"(": )" SF_JSON_NAME R"(, ")" c R"(": )" SF_JSON_NAME R"(}, "required": [")" a R"(", ")" b \
  R"(", ")" c R"("], "additionalProperties": false})"
#define SF_JSON_OBJECT_TO(vec)                                                     \
  R"({"type": "object", "properties": {"object": )" SF_JSON_NAME R"(, "to": )" vec \
  R"(}, "required": ["object", "to"], "additionalProperties": false})"
#define SF_JSON_MAP_OF(value) R"({"type": "object", "additionalProperties": )" value R"(})"

// --- Expectations: one struct per form; `line` is where the expectation starts. -------------
//
// Every expectation has `kName`, `parse`, `describe` (short text for the trace: `active
// Canvas/YouWon`, `log "Youwon" x2`) and `holds` (whether it holds now; `found` says what was
// found). `kKeys` lists the keys that may stand beside the name, when there are any.

#define SF_EXPECTATION(Type)                                \
  static std::optional<Type> parse(const ScenarioItem& in); \
  std::string describe() const;                             \
  bool holds(ScenarioRunner& run, std::string& found) const

struct ActiveExpect {
  static constexpr std::string_view kName = "active";
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  std::string path;
  int line = 0;
  SF_EXPECTATION(ActiveExpect);
};
struct InactiveExpect {
  static constexpr std::string_view kName = "inactive";
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  std::string path;
  int line = 0;
  SF_EXPECTATION(InactiveExpect);
};
struct ExistsExpect {
  static constexpr std::string_view kName = "exists";
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  std::string path;
  int line = 0;
  SF_EXPECTATION(ExistsExpect);
};
struct MissingExpect {
  static constexpr std::string_view kName = "missing";
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  std::string path;
  int line = 0;
  SF_EXPECTATION(MissingExpect);
};
struct HasExpect {
  static constexpr std::string_view kName = "has";
  static constexpr std::string_view kSchema = SF_JSON_NAMES_2("object", "component");
  std::string object, component;
  int line = 0;
  SF_EXPECTATION(HasExpect);
};
struct LacksExpect {
  static constexpr std::string_view kName = "lacks";
  static constexpr std::string_view kSchema = SF_JSON_NAMES_2("object", "component");
  std::string object, component;
  int line = 0;
  SF_EXPECTATION(LacksExpect);
};
struct SceneExpect {
  static constexpr std::string_view kName = "scene";
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  std::string name;
  int line = 0;
  SF_EXPECTATION(SceneExpect);
};
/// A log line with exactly this text; `count` asks for exactly that many.
struct LogExpect {
  static constexpr std::string_view kName = "log";
  static constexpr std::array<std::string_view, 1> kKeys = {"count"};
  static constexpr std::string_view kSchema = SF_JSON_TEXT;
  static constexpr std::array<std::string_view, 1> kKeySchemas = {SF_JSON_COUNT};
  std::string text;
  std::optional<int> count;
  int line = 0;
  SF_EXPECTATION(LogExpect);
};
struct NoLogExpect {
  static constexpr std::string_view kName = "nolog";
  static constexpr std::string_view kSchema = SF_JSON_TEXT;
  std::string text;
  int line = 0;
  SF_EXPECTATION(NoLogExpect);
};
/// An error line containing `text`.
struct ErrorExpect {
  static constexpr std::string_view kName = "error";
  static constexpr std::string_view kSchema = SF_JSON_TEXT;
  std::string text;
  int line = 0;
  SF_EXPECTATION(ErrorExpect);
};
/// The store holds `equals` under `key`, or (with `absent`) nothing.
struct PrefExpect {
  static constexpr std::string_view kName = "pref";
  static constexpr std::array<std::string_view, 2> kKeys = {"equals", "absent"};
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  static constexpr std::array<std::string_view, 2> kKeySchemas = {
      R"({"type": ["integer", "string"]})", SF_JSON_BOOL};
  std::string key;
  std::optional<PrefValue> equals;
  bool absent = false;
  int line = 0;
  SF_EXPECTATION(PrefExpect);
};
/// A component field (`enabled` names a behaviour's enabled flag) has a value; with `near`,
/// floats and vectors may differ by that much.
struct FieldExpect {
  static constexpr std::string_view kName = "field";
  static constexpr std::array<std::string_view, 2> kKeys = {"equals", "near"};
  static constexpr std::string_view kSchema = SF_JSON_NAMES_3("object", "component", "field");
  static constexpr std::array<std::string_view, 2> kKeySchemas = {R"({})", SF_JSON_AT_LEAST_0};
  static constexpr std::array<std::string_view, 1> kRequired = {"equals"};
  std::string object, component, field;
  ScenarioValue equals;
  std::optional<double> near;
  int line = 0;
  SF_EXPECTATION(FieldExpect);
};
struct CountExpect {
  static constexpr std::string_view kName = "count";
  static constexpr std::array<std::string_view, 1> kKeys = {"equals"};
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  static constexpr std::array<std::string_view, 1> kKeySchemas = {SF_JSON_COUNT};
  static constexpr std::array<std::string_view, 1> kRequired = {"equals"};
  std::string name;
  int equals = 0;
  int line = 0;
  SF_EXPECTATION(CountExpect);
};
struct TaggedExpect {
  static constexpr std::string_view kName = "tagged";
  static constexpr std::array<std::string_view, 1> kKeys = {"equals"};
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  static constexpr std::array<std::string_view, 1> kKeySchemas = {SF_JSON_COUNT};
  static constexpr std::array<std::string_view, 1> kRequired = {"equals"};
  std::string tag;
  int equals = 0;
  int line = 0;
  SF_EXPECTATION(TaggedExpect);
};
/// World position within `within` units of `near`.
struct PositionExpect {
  static constexpr std::string_view kName = "position";
  static constexpr std::array<std::string_view, 2> kKeys = {"near", "within"};
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  static constexpr std::array<std::string_view, 2> kKeySchemas = {SF_JSON_VEC3, SF_JSON_AT_LEAST_0};
  static constexpr std::array<std::string_view, 1> kRequired = {"near"};
  std::string path;
  Vec3 near{0.0f};
  double within = 0.01;
  int line = 0;
  SF_EXPECTATION(PositionExpect);
};
/// World rotation within `within` degrees of the rotation with Euler angles `near` (degrees).
struct RotationExpect {
  static constexpr std::string_view kName = "rotation";
  static constexpr std::array<std::string_view, 2> kKeys = {"near", "within"};
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  static constexpr std::array<std::string_view, 2> kKeySchemas = {SF_JSON_VEC3, SF_JSON_AT_LEAST_0};
  static constexpr std::array<std::string_view, 1> kRequired = {"near"};
  std::string path;
  Vec3 near{0.0f};
  double within = 0.1;
  int line = 0;
  SF_EXPECTATION(RotationExpect);
};
struct TimeScaleExpect {
  static constexpr std::string_view kName = "timeScale";
  static constexpr std::string_view kSchema = SF_JSON_AT_LEAST_0;
  double value = 1;
  int line = 0;
  SF_EXPECTATION(TimeScaleExpect);
};
struct FrameRateExpect {
  static constexpr std::string_view kName = "frameRate";
  static constexpr std::string_view kSchema = R"({"type": "integer"})";
  int value = 0;
  int line = 0;
  SF_EXPECTATION(FrameRateExpect);
};
struct AudioPausedExpect {
  static constexpr std::string_view kName = "audioPaused";
  static constexpr std::string_view kSchema = SF_JSON_BOOL;
  bool value = false;
  int line = 0;
  SF_EXPECTATION(AudioPausedExpect);
};
struct SoundExpect {
  static constexpr std::string_view kName = "sound";
  static constexpr std::array<std::string_view, 1> kKeys = {"played"};
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  static constexpr std::array<std::string_view, 1> kKeySchemas = {SF_JSON_COUNT};
  static constexpr std::array<std::string_view, 1> kRequired = {"played"};
  std::string path;
  int played = 0;
  int line = 0;
  SF_EXPECTATION(SoundExpect);
};
/// Shown counts; only the kinds named are checked.
struct AdsExpect {
  static constexpr std::string_view kName = "ads";
  static constexpr std::string_view kSchema =
      R"({"type": "object", "properties": {"interstitial": )" SF_JSON_COUNT
      R"(, "rewarded": )" SF_JSON_COUNT R"(, "secondInterstitial": )" SF_JSON_COUNT
      R"(}, "minProperties": 1, "additionalProperties": false})";
  std::optional<int> interstitial, rewarded, secondInterstitial;
  int line = 0;
  SF_EXPECTATION(AdsExpect);
};
/// Links opened, in order.
struct UrlsExpect {
  static constexpr std::string_view kName = "urls";
  static constexpr std::string_view kSchema = R"({"type": "array", "items": )" SF_JSON_TEXT R"(})";
  std::vector<std::string> urls;
  int line = 0;
  SF_EXPECTATION(UrlsExpect);
};
struct QuitExpect {
  static constexpr std::string_view kName = "quit";
  static constexpr std::string_view kSchema = SF_JSON_BOOL;
  bool value = true;
  int line = 0;
  SF_EXPECTATION(QuitExpect);
};
/// An animator layer's state and parameters; only what is given is checked.
struct AnimatorExpect {
  static constexpr std::string_view kName = "animator";
  static constexpr std::array<std::string_view, 5> kKeys = {"layer", "state", "bool", "int",
                                                            "float"};
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  static constexpr std::array<std::string_view, 5> kKeySchemas = {
      SF_JSON_COUNT, SF_JSON_NAME, SF_JSON_MAP_OF(SF_JSON_BOOL),
      SF_JSON_MAP_OF(R"({"type": "integer"})"), SF_JSON_MAP_OF(R"({"type": "number"})")};
  std::string path;
  int layer = 0;
  std::optional<std::string> state;
  std::vector<std::pair<std::string, bool>> bools;
  std::vector<std::pair<std::string, int>> ints;
  std::vector<std::pair<std::string, double>> floats;
  int line = 0;
  SF_EXPECTATION(AnimatorExpect);
};

#undef SF_EXPECTATION

using Expectation =
    std::variant<ActiveExpect, InactiveExpect, ExistsExpect, MissingExpect, HasExpect, LacksExpect,
                 SceneExpect, LogExpect, NoLogExpect, ErrorExpect, PrefExpect, FieldExpect,
                 CountExpect, TaggedExpect, PositionExpect, RotationExpect, TimeScaleExpect,
                 FrameRateExpect, AudioPausedExpect, SoundExpect, AdsExpect, UrlsExpect, QuitExpect,
                 AnimatorExpect>;

/// Short text of what is expected, for the trace: `active Canvas/YouWon`, `log "Youwon" x2`,
/// `pref savelevel = "level3"`, `position Player near [1, 0, 2] within 0.01`.
std::string describe(const Expectation& e);
/// A value as a scenario would write it: `true`, `5`, `2.5`, `"text"`, `[1, 0, 2]`, `null`.
std::string describe(const ScenarioValue& v);
/// Line of the file the expectation starts on.
int lineOf(const Expectation& e);

// --- Steps: one struct per kind; `line` is where the step starts. ----------------------------
//
// Every step has `kName`, `parse` and `perform` (what it does to the run).

/// How far one step may run the game. Larger values are refused when the file is read, so a
/// slip of the keyboard cannot keep a run going until it is killed.
struct ScenarioLimits {
  static constexpr double kMaxSeconds = 86400;   ///< `wait` and an `until`'s time limit: one day
  static constexpr int kMaxFrames = 10'000'000;  ///< `frames`: about 46 hours at 60 a second
};

#define SF_STEP(Type)                                       \
  static std::optional<Type> parse(const ScenarioItem& in); \
  void perform(ScenarioRunner& run) const

/// Run frames for this much unscaled time, rounded up to whole frames.
struct WaitStep {
  static constexpr std::string_view kName = "wait";
  static constexpr std::string_view kSchema =
      R"({"type": "number", "minimum": 0, "maximum": 86400})";
  double seconds = 0;
  int line = 0;
  SF_STEP(WaitStep);
};
struct FramesStep {
  static constexpr std::string_view kName = "frames";
  static constexpr std::string_view kSchema =
      R"({"type": "integer", "minimum": 0, "maximum": 10000000})";
  int count = 0;
  int line = 0;
  SF_STEP(FramesStep);
};
/// Run frames until the expectation holds; past `within` seconds the run fails.
struct UntilStep {
  static constexpr std::string_view kName = "until";
  static constexpr std::string_view kSchema = R"({"$ref": "#/definitions/until"})";
  Expectation expectation;
  double within = 30;
  int line = 0;
  SF_STEP(UntilStep);
};
struct HoldStep {
  static constexpr std::string_view kName = "hold";
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  std::string control;
  int line = 0;
  SF_STEP(HoldStep);
};
struct ReleaseStep {
  static constexpr std::string_view kName = "release";
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  std::string control;
  int line = 0;
  SF_STEP(ReleaseStep);
};
/// Hold a control for exactly the next frame.
struct PressStep {
  static constexpr std::string_view kName = "press";
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  std::string control;
  int line = 0;
  SF_STEP(PressStep);
};
struct DeviceStep {
  static constexpr std::string_view kName = "device";
  static constexpr std::string_view kSchema = R"({"enum": ["keyboard", "gamepad", "touch"]})";
  InputDevice device = InputDevice::Keyboard;
  int line = 0;
  SF_STEP(DeviceStep);
};
/// Virtual axis values, in file order; they keep their values until set again.
struct AxisStep {
  static constexpr std::string_view kName = "axis";
  static constexpr std::string_view kSchema =
      SF_JSON_MAP_OF(R"({"type": "number", "minimum": -1, "maximum": 1})");
  std::vector<std::pair<std::string, double>> values;
  int line = 0;
  SF_STEP(AxisStep);
};
/// Drag a pointer on an on-screen element by `to` screen units.
struct DragStep {
  static constexpr std::string_view kName = "drag";
  static constexpr std::string_view kSchema = SF_JSON_OBJECT_TO(SF_JSON_VEC2);
  std::string object;
  Vec2 to{0.0f};
  int line = 0;
  SF_STEP(DragStep);
};
struct DropStep {
  static constexpr std::string_view kName = "drop";
  static constexpr std::string_view kSchema = SF_JSON_PATH_FORM;
  std::string object;
  int line = 0;
  SF_STEP(DropStep);
};
struct ClickStep {
  static constexpr std::string_view kName = "click";
  static constexpr std::string_view kSchema = SF_JSON_PATH_FORM;
  std::string path;
  int line = 0;
  SF_STEP(ClickStep);
};
struct CallStep {
  static constexpr std::string_view kName = "call";
  static constexpr std::string_view kSchema =
      R"({"type": "object", "properties": {"object": )" SF_JSON_NAME
      R"(, "component": )" SF_JSON_NAME R"(, "op": )" SF_JSON_NAME R"(, "arg": )" SF_JSON_TEXT
      R"(}, "required": ["object", "component", "op"], "additionalProperties": false})";
  std::string object, component, op;
  std::optional<std::string> arg;
  int line = 0;
  SF_STEP(CallStep);
};
struct StartStep {
  static constexpr std::string_view kName = "start";
  static constexpr std::string_view kSchema = SF_JSON_NAMES_3("object", "component", "sequence");
  std::string object, component, sequence;
  int line = 0;
  SF_STEP(StartStep);
};
struct SetStep {
  static constexpr std::string_view kName = "set";
  static constexpr std::string_view kSchema =
      R"({"type": "object", "properties": {"object": )" SF_JSON_NAME
      R"(, "component": )" SF_JSON_NAME R"(, "field": )" SF_JSON_NAME
      R"(, "value": {}}, "required": ["object", "component", "field", "value"], "additionalProperties": false})";
  std::string object, component, field;
  ScenarioValue value;
  int line = 0;
  SF_STEP(SetStep);
};
/// Put the object at this world position at once.
struct MoveStep {
  static constexpr std::string_view kName = "move";
  static constexpr std::string_view kSchema = SF_JSON_OBJECT_TO(SF_JSON_VEC3);
  std::string object;
  Vec3 to{0.0f};
  int line = 0;
  SF_STEP(MoveStep);
};
/// Give the object this world rotation (Euler angles in degrees) at once.
struct TurnStep {
  static constexpr std::string_view kName = "turn";
  static constexpr std::string_view kSchema = SF_JSON_OBJECT_TO(SF_JSON_VEC3);
  std::string object;
  Vec3 to{0.0f};
  int line = 0;
  SF_STEP(TurnStep);
};
struct ShowStep {
  static constexpr std::string_view kName = "show";
  static constexpr std::string_view kSchema = SF_JSON_PATH_FORM;
  std::string path;
  int line = 0;
  SF_STEP(ShowStep);
};
struct HideStep {
  static constexpr std::string_view kName = "hide";
  static constexpr std::string_view kSchema = SF_JSON_PATH_FORM;
  std::string path;
  int line = 0;
  SF_STEP(HideStep);
};
struct DestroyStep {
  static constexpr std::string_view kName = "destroy";
  static constexpr std::string_view kSchema = SF_JSON_PATH_FORM;
  std::string path;
  int line = 0;
  SF_STEP(DestroyStep);
};
struct LoadStep {
  static constexpr std::string_view kName = "load";
  static constexpr std::string_view kSchema = SF_JSON_NAME;
  std::string scene;
  int line = 0;
  SF_STEP(LoadStep);
};
struct ExpectStep {
  static constexpr std::string_view kName = "expect";
  static constexpr std::string_view kSchema = R"({"$ref": "#/definitions/expectation"})";
  Expectation expectation;
  int line = 0;
  SF_STEP(ExpectStep);
};

#undef SF_STEP
#undef SF_JSON_NAME
#undef SF_JSON_TEXT
#undef SF_JSON_COUNT
#undef SF_JSON_AT_LEAST_0
#undef SF_JSON_BOOL
#undef SF_JSON_VEC2
#undef SF_JSON_VEC3
#undef SF_JSON_PATH_FORM
#undef SF_JSON_NAMES_2
#undef SF_JSON_NAMES_3
#undef SF_JSON_OBJECT_TO
#undef SF_JSON_MAP_OF

using Step =
    std::variant<WaitStep, FramesStep, UntilStep, HoldStep, ReleaseStep, PressStep, DeviceStep,
                 AxisStep, DragStep, DropStep, ClickStep, CallStep, StartStep, SetStep, MoveStep,
                 TurnStep, ShowStep, HideStep, DestroyStep, LoadStep, ExpectStep>;

/// The step's kind as the file names it: `wait`, `until`, ...
std::string_view stepKind(const Step& s);
/// Line of the file the step starts on.
int lineOf(const Step& s);

// --- The scenario ---------------------------------------------------------------------------

/// What a simulated advertising service has ready.
struct AdStock {
  enum class Mode { None, Always, Stock };
  Mode mode = Mode::None;
  int count = 0;  ///< ads left when `mode` is Stock; each show uses one
};

/// `sounds` (an addition to the documented kinds) traces every play of an audio source.
enum class TraceKind { Log, Scenes, Active, Ads, Sequences, Sounds };

struct Scenario {
  std::filesystem::path path;  ///< the scenario file as named
  std::filesystem::path
      build;          ///< resolved against the scenario's folder; empty: the bundled build
  std::string scene;  ///< empty: the build's first scene
  int sceneLine = 0, sceneColumn = 0;  ///< where `scene` is written (0: not written)
  std::optional<int> frameRate;        ///< frames a second fixed for the whole run (1 to 10000)
  std::int64_t seed = 1;
  InputDevice device = InputDevice::Keyboard;
  std::vector<std::pair<std::string, PrefValue>> prefs;  ///< in file order
  std::filesystem::path prefsFile;  ///< resolved like `build`; empty: a fresh store
  AdStock interstitial, rewarded, secondInterstitial;
  std::vector<TraceKind> trace{TraceKind::Log, TraceKind::Scenes};  ///< no repeats, file order
  /// Whether an error line in the game's log that `expectedErrors` does not name fails the
  /// run. Unless the file says, it does for play-throughs (files named `playthrough_*`).
  bool failOnErrors = false;
  /// Texts of error lines the run expects: an error line that contains one of them is not
  /// counted against the run.
  std::vector<std::string> expectedErrors;
  std::vector<Step> steps;

  bool traces(TraceKind k) const;
};

/// Reads and parses a scenario file. Every fault is added to `diags` with file, line,
/// column and the step as context (`steps[3] (until)`, counting from 0); nothing is returned
/// when there is any.
std::optional<Scenario> parseScenario(const std::filesystem::path& file, Diagnostics& diags);
/// Parses scenario text; `file` names it in diagnostics and is the base of relative paths.
std::optional<Scenario> parseScenario(std::string_view text, const std::filesystem::path& file,
                                      Diagnostics& diags);

}  // namespace sf
