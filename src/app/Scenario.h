#pragma once
// A scenario file (tests/scenarios/*.yaml, `streetfall run SCENARIO`) parsed into plain
// structs: the run's settings, the starting preferences and advertising stock, and the steps
// with their expectations. Parsing checks forms only; names of objects, components, fields,
// controls and scenes are checked by the run, which knows the build.
//
// Besides the documented keys the parser accepts:
// - `until` takes `timeout: SECONDS` as another name for `within`. In an `until` on a
//   `position` or `rotation` expectation, `within` is that expectation's tolerance, so the
//   time limit can only be given as `timeout` there;
// - `position` and `rotation` may leave out `within` (0.01 units and 0.1 degrees);
// - `drop`, `click`, `show`, `hide` and `destroy` take the path as a text or as `{object: PATH}`;
// - `trace` defaults to `[log, scenes]` when left out; `trace: []` shows neither.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/InputDevice.h"
#include "platform/io/Diagnostics.h"

namespace sf {

/// A value written in a scenario for a component field, whose type only the run knows.
struct ScenarioValue {
  enum class Kind { Null, Bool, Int, Float, Text, List, Map };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  double number = 0;  ///< the value of a Float, and of an Int as well
  /// The scalar as written (for every scalar kind), so a field of text type can take `5`.
  std::string text;
  std::vector<ScenarioValue> list;  ///< elements of a List, or values of a Map
  std::vector<std::string> keys;    ///< keys of a Map, in file order, one per `list` entry

  bool isNumber() const { return kind == Kind::Int || kind == Kind::Float; }
  /// The value as [x, y, z] when it is a list of three numbers.
  std::optional<Vec3> asVec3() const;
};

/// A value the preferences store holds: an integer or a text.
using PrefValue = std::variant<int, std::string>;

// --- Expectations: one struct per form; `line` is where the expectation starts. -------------

struct ActiveExpect {
  std::string path;
  int line = 0;
};
struct InactiveExpect {
  std::string path;
  int line = 0;
};
struct ExistsExpect {
  std::string path;
  int line = 0;
};
struct MissingExpect {
  std::string path;
  int line = 0;
};
struct HasExpect {
  std::string object, component;
  int line = 0;
};
struct LacksExpect {
  std::string object, component;
  int line = 0;
};
struct SceneExpect {
  std::string name;
  int line = 0;
};
/// A log line with exactly this text; `count` asks for exactly that many.
struct LogExpect {
  std::string text;
  std::optional<int> count;
  int line = 0;
};
struct NoLogExpect {
  std::string text;
  int line = 0;
};
/// An error line containing `text`.
struct ErrorExpect {
  std::string text;
  int line = 0;
};
/// The store holds `equals` under `key`, or (with `absent`) nothing.
struct PrefExpect {
  std::string key;
  std::optional<PrefValue> equals;
  bool absent = false;
  int line = 0;
};
/// A component field (`enabled` names a behaviour's enabled flag) has a value; with `near`,
/// floats and vectors may differ by that much.
struct FieldExpect {
  std::string object, component, field;
  ScenarioValue equals;
  std::optional<double> near;
  int line = 0;
};
struct CountExpect {
  std::string name;
  int equals = 0;
  int line = 0;
};
struct TaggedExpect {
  std::string tag;
  int equals = 0;
  int line = 0;
};
/// World position within `within` units of `near`.
struct PositionExpect {
  std::string path;
  Vec3 near{0.0f};
  double within = 0.01;
  int line = 0;
};
/// World rotation within `within` degrees of the rotation with Euler angles `near` (degrees).
struct RotationExpect {
  std::string path;
  Vec3 near{0.0f};
  double within = 0.1;
  int line = 0;
};
struct TimeScaleExpect {
  double value = 1;
  int line = 0;
};
struct FrameRateExpect {
  int value = 0;
  int line = 0;
};
struct AudioPausedExpect {
  bool value = false;
  int line = 0;
};
struct SoundExpect {
  std::string path;
  int played = 0;
  int line = 0;
};
/// Shown counts; only the kinds named are checked.
struct AdsExpect {
  std::optional<int> interstitial, rewarded, secondInterstitial;
  int line = 0;
};
/// Links opened, in order.
struct UrlsExpect {
  std::vector<std::string> urls;
  int line = 0;
};
struct QuitExpect {
  bool value = true;
  int line = 0;
};
/// An animator layer's state and parameters; only what is given is checked.
struct AnimatorExpect {
  std::string path;
  int layer = 0;
  std::optional<std::string> state;
  std::vector<std::pair<std::string, bool>> bools;
  std::vector<std::pair<std::string, int>> ints;
  std::vector<std::pair<std::string, double>> floats;
  int line = 0;
};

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

/// Run frames for this much unscaled time, rounded up to whole frames.
struct WaitStep {
  double seconds = 0;
  int line = 0;
};
struct FramesStep {
  int count = 0;
  int line = 0;
};
/// Run frames until the expectation holds; past `within` seconds the run fails.
struct UntilStep {
  Expectation expectation;
  double within = 30;
  int line = 0;
};
struct HoldStep {
  std::string control;
  int line = 0;
};
struct ReleaseStep {
  std::string control;
  int line = 0;
};
/// Hold a control for exactly the next frame.
struct PressStep {
  std::string control;
  int line = 0;
};

struct DeviceStep {
  InputDevice device = InputDevice::Keyboard;
  int line = 0;
};
/// Virtual axis values, in file order; they keep their values until set again.
struct AxisStep {
  std::vector<std::pair<std::string, double>> values;
  int line = 0;
};
/// Drag a pointer on an on-screen element by `to` screen units.
struct DragStep {
  std::string object;
  Vec2 to{0.0f};
  int line = 0;
};
struct DropStep {
  std::string object;
  int line = 0;
};
struct ClickStep {
  std::string path;
  int line = 0;
};
struct CallStep {
  std::string object, component, op;
  std::optional<std::string> arg;
  int line = 0;
};
struct StartStep {
  std::string object, component, sequence;
  int line = 0;
};
struct SetStep {
  std::string object, component, field;
  ScenarioValue value;
  int line = 0;
};
/// Put the object at this world position at once.
struct MoveStep {
  std::string object;
  Vec3 to{0.0f};
  int line = 0;
};
struct ShowStep {
  std::string path;
  int line = 0;
};
struct HideStep {
  std::string path;
  int line = 0;
};
struct DestroyStep {
  std::string path;
  int line = 0;
};
struct LoadStep {
  std::string scene;
  int line = 0;
};
struct ExpectStep {
  Expectation expectation;
  int line = 0;
};

using Step = std::variant<WaitStep, FramesStep, UntilStep, HoldStep, ReleaseStep, PressStep,
                          DeviceStep, AxisStep, DragStep, DropStep, ClickStep, CallStep, StartStep,
                          SetStep, MoveStep, ShowStep, HideStep, DestroyStep, LoadStep, ExpectStep>;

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
