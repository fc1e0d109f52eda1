// Each step's and expectation's parser and each expectation's description. The readers they
// use, and the dispatch that picks one by its name, are in ScenarioReader.cpp.

#include "app/Scenario.h"

#include <algorithm>
#include <type_traits>

#include "app/ScenarioReader.h"
#include "app/TextFormat.h"

namespace sf {

namespace {

std::string quote(const std::string& s) { return "\"" + s + "\""; }

// Only texts get quotes, so the integer 5 and the text "5" look different in a description.
std::string prefText(const PrefValue& v) {
  return std::holds_alternative<std::int64_t>(v) ? std::to_string(std::get<std::int64_t>(v))
                                                 : quote(std::get<std::string>(v));
}

/// A form whose value is a path or a name: `{active: PATH}`, `hold: CONTROL`.
template <class T>
std::optional<T> named(const ScenarioItem& in) {
  auto s = in.name();
  if (!s) return std::nullopt;
  // Filled by position: T must declare its text first and `line` second.
  return T{*s, in.line};
}

/// A step on a path given as a text or as `{object: PATH}`.
template <class T>
std::optional<T> onPath(const ScenarioItem& in) {
  auto p = in.read.pathForm(in.value, in.ctx);
  if (!p) return std::nullopt;
  return T{*p, in.line};
}

/// `{has: {object: PATH, component: TYPE}}` and its negation.
template <class T>
std::optional<T> objectComponent(const ScenarioItem& in) {
  // The order of the keys decides the order of the names returned, and so which one becomes the
  // object and which the component. Both are strings, so a swap here would still compile.
  const std::initializer_list<std::string_view> keys = {"object", "component"};
  if (!in.read.shape(in.value, in.ctx, "{object: PATH, component: TYPE}", keys))
    return std::nullopt;
  auto n = in.read.names(in.value, in.ctx, keys);
  if (!n) return std::nullopt;
  return T{(*n)[0], (*n)[1], in.line};
}

/// A text, any text: `{log: TEXT}`.
template <class T>
std::optional<T> anyText(const ScenarioItem& in) {
  auto t = in.value.readString(in.diags(), in.ctx);
  if (!t) return std::nullopt;
  return T{*t, in.line};
}

/// `{count: NAME, equals: N}` and `{tagged: TAG, equals: N}`.
template <class T>
std::optional<T> counted(const ScenarioItem& in) {
  auto s = in.name();
  // The name and the count are both read before either is tested, so one pass over the file can
  // report a fault in each.
  const YamlNode eq = in.require("equals");
  auto k = eq ? in.read.count(eq, in.field("equals")) : std::nullopt;
  if (!s || !k) return std::nullopt;
  return T{*s, *k, in.line};
}

/// `{position: PATH, near: [x, y, z], within: D}` and the same for rotation.
template <class T>
std::optional<T> nearForm(const ScenarioItem& in) {
  auto p = in.name();
  const YamlNode nr = in.require("near");
  auto at = nr ? nr.readVec3(in.diags(), in.field("near")) : std::nullopt;
  // The default comes from the type itself: 0.01 for a position, 0.1 for a rotation. A `within`
  // that is written but cannot be read replaces the default with nothing, which fails the form
  // instead of quietly using the default.
  std::optional<double> within = T{}.within;
  if (const YamlNode w = in.get("within")) within = in.read.nonNegative(w, in.field("within"));
  if (!p || !at || !within) return std::nullopt;
  return T{*p, *at, *within, in.line};
}

/// `{object: PATH, to: [x, y]}` (a drag) and `{object: PATH, to: [x, y, z]}` (a move).
template <class T>
std::optional<T> objectTo(const ScenarioItem& in) {
  // The type of the `to` member picks the form: a Vec2 (drag) asks for two numbers, a Vec3 (move
  // and turn) for three.
  constexpr bool flat = std::is_same_v<decltype(T::to), Vec2>;
  const char* form = flat ? "{object: PATH, to: [x, y]}" : "{object: PATH, to: [x, y, z]}";
  if (!in.read.shape(in.value, in.ctx, form, {"object", "to"})) return std::nullopt;
  auto o = in.read.name(in.value.get("object"), in.field("object"));
  const YamlNode to = in.value.get("to");
  std::optional<decltype(T::to)> at;
  // The branch not taken is discarded at compile time, so each type is built only with the reader
  // that returns its own kind of vector.
  if constexpr (flat)
    at = to.readVec2(in.diags(), in.field("to"));
  else
    at = to.readVec3(in.diags(), in.field("to"));
  if (!o || !at) return std::nullopt;
  return T{*o, *at, in.line};
}

// A form whose value is true or false, such as `{quit: true}`.
template <class T>
std::optional<T> boolean(const ScenarioItem& in) {
  auto b = in.value.readBool(in.diags(), in.ctx);
  if (!b) return std::nullopt;
  return T{*b, in.line};
}

// The text shared by the position and rotation expectations; `form` is the type's `kName`, so the
// trace uses the same word as the file.
std::string nearText(std::string_view form, const std::string& path, const Vec3& at,
                     double within) {
  return std::string(form) + " " + path + " near " + formatVector(at) + " within " +
         formatNumber(within);
}

}  // namespace

// Forms read the same way as others of their family.
#define SF_PARSED_AS(Type, how) \
  std::optional<Type> Type::parse(const ScenarioItem& in) { return how<Type>(in); }
// Each line defines the type's `parse` as a call to the shared reader. The readers fill the struct
// by position, so the order of its members in Scenario.h is part of the contract: in CountExpect,
// swapping `equals` and `line` would still compile and would mix up the two numbers.
SF_PARSED_AS(ActiveExpect, named)
SF_PARSED_AS(InactiveExpect, named)
SF_PARSED_AS(ExistsExpect, named)
SF_PARSED_AS(MissingExpect, named)
SF_PARSED_AS(HasExpect, objectComponent)
SF_PARSED_AS(LacksExpect, objectComponent)
SF_PARSED_AS(SceneExpect, named)
SF_PARSED_AS(NoLogExpect, anyText)
SF_PARSED_AS(ErrorExpect, anyText)
SF_PARSED_AS(CountExpect, counted)
SF_PARSED_AS(TaggedExpect, counted)
SF_PARSED_AS(PositionExpect, nearForm)
SF_PARSED_AS(RotationExpect, nearForm)
SF_PARSED_AS(AudioPausedExpect, boolean)
SF_PARSED_AS(QuitExpect, boolean)
SF_PARSED_AS(HoldStep, named)
SF_PARSED_AS(ReleaseStep, named)
SF_PARSED_AS(PressStep, named)
SF_PARSED_AS(DragStep, objectTo)
SF_PARSED_AS(MoveStep, objectTo)
SF_PARSED_AS(TurnStep, objectTo)
SF_PARSED_AS(DropStep, onPath)
SF_PARSED_AS(ClickStep, onPath)
SF_PARSED_AS(ShowStep, onPath)
SF_PARSED_AS(HideStep, onPath)
SF_PARSED_AS(DestroyStep, onPath)
SF_PARSED_AS(LoadStep, named)
#undef SF_PARSED_AS

// --- expectations ----------------------------------------------------------------------------

std::string ActiveExpect::describe() const { return "active " + path; }
std::string InactiveExpect::describe() const { return "inactive " + path; }
std::string ExistsExpect::describe() const { return "exists " + path; }
std::string MissingExpect::describe() const { return "missing " + path; }
std::string HasExpect::describe() const { return "has " + object + " " + component; }
std::string LacksExpect::describe() const { return "lacks " + object + " " + component; }
std::string SceneExpect::describe() const { return "scene " + name; }

std::optional<LogExpect> LogExpect::parse(const ScenarioItem& in) {
  auto t = in.value.readString(in.diags(), in.ctx);
  LogExpect e{t.value_or(""), std::nullopt, in.line};
  bool ok = t.has_value();
  e.count = in.optional("count", ok, [&](const YamlNode& n, const DiagnosticContext& c) {
    return in.read.count(n, c);
  });
  if (!ok) return std::nullopt;
  return e;
}
std::string LogExpect::describe() const {
  // Tests whether a count was given, not whether it is zero: a count of 0 is shown as ` x0`, and
  // no count shows nothing.
  return "log " + quote(text) + (count ? " x" + std::to_string(*count) : "");
}

std::string NoLogExpect::describe() const { return "nolog " + quote(text); }
std::string ErrorExpect::describe() const { return "error " + quote(text); }

// Ends with exactly one of two outcomes: a value to compare with, or `absent` set. `equals` beside
// `absent: false` is accepted, while `absent: false` alone is refused like giving neither key.
std::optional<PrefExpect> PrefExpect::parse(const ScenarioItem& in) {
  PrefExpect e;
  e.line = in.line;
  auto key = in.name();
  bool ok = key.has_value();
  e.key = key.value_or("");
  const YamlNode eq = in.get("equals"), ab = in.get("absent");
  if (ab) {
    auto a = ab.readBool(in.diags(), in.field("absent"));
    ok = ok && a;
    e.absent = a.value_or(false);
  }
  if (eq) {
    e.equals = in.read.prefValue(eq, in.field("equals"));
    ok = ok && e.equals;
  }
  // `e.absent` can be true only when the key was read, so `ab` is a real node to report on.
  if (eq && e.absent) {
    ab.report(in.diags(), in.field("absent"), "give either 'equals' or 'absent: true', not both");
    return std::nullopt;
  }
  // The test of `ok` keeps this message back when a key or value has already failed to read, so
  // one mistake does not bring a second, misleading complaint.
  if (!eq && !e.absent && ok) {
    in.node.report(in.diags(), in.ctx, "give 'equals: VALUE' or 'absent: true'");
    return std::nullopt;
  }
  if (!ok) return std::nullopt;
  return e;
}
std::string PrefExpect::describe() const {
  // Having no `equals` can stand for absent here because `parse` lets nothing else through.
  return "pref " + key + (equals ? " = " + prefText(*equals) : " absent");
}

std::optional<FieldExpect> FieldExpect::parse(const ScenarioItem& in) {
  FieldExpect e;
  e.line = in.line;
  const std::initializer_list<std::string_view> keys = {"object", "component", "field"};
  bool ok = in.read.shape(in.value, in.ctx, "{object: PATH, component: TYPE, field: NAME}", keys);
  // The names are read only once the shape is right, but a bad shape does not end the parse:
  // `equals` and `near` below are still read, so their faults show up in the same pass.
  auto n = ok ? in.read.names(in.value, in.ctx, keys) : std::nullopt;
  ok = n.has_value();
  if (ok) {
    e.object = (*n)[0];
    e.component = (*n)[1];
    e.field = (*n)[2];
  }
  const YamlNode eq = in.require("equals");
  ok = ok && eq;
  // The value is kept as written, since its type depends on a component field that only the run
  // can look up. When `equals` is missing, `ok` is already false and this result is dropped.
  e.equals = in.read.value(eq);
  e.near = in.optional("near", ok, [&](const YamlNode& n, const DiagnosticContext& c) {
    return in.read.nonNegative(n, c);
  });
  if (!ok) return std::nullopt;
  return e;
}
std::string FieldExpect::describe() const {
  // The `sf::` is needed: inside this member function, a plain `describe` would find the member,
  // which takes no arguments, and not the function for values.
  return "field " + object + " " + component + "." + field + " = " + sf::describe(equals) +
         (near ? " within " + formatNumber(*near) : "");
}

std::string CountExpect::describe() const {
  return "count " + name + " = " + std::to_string(equals);
}

std::string TaggedExpect::describe() const {
  return "tagged " + tag + " = " + std::to_string(equals);
}

std::string PositionExpect::describe() const { return nearText(kName, path, near, within); }
std::string RotationExpect::describe() const { return nearText(kName, path, near, within); }

std::optional<TimeScaleExpect> TimeScaleExpect::parse(const ScenarioItem& in) {
  auto x = in.read.nonNegative(in.value, in.ctx);
  if (!x) return std::nullopt;
  return TimeScaleExpect{*x, in.line};
}
std::string TimeScaleExpect::describe() const { return "timeScale " + formatNumber(value); }

std::optional<FrameRateExpect> FrameRateExpect::parse(const ScenarioItem& in) {
  // No range is applied here, unlike the time scale above, which must not be negative.
  auto x = in.value.readInt(in.diags(), in.ctx);
  if (!x) return std::nullopt;
  return FrameRateExpect{*x, in.line};
}
std::string FrameRateExpect::describe() const { return "frameRate " + std::to_string(value); }

std::string AudioPausedExpect::describe() const {
  return std::string("audioPaused ") + (value ? "true" : "false");
}

std::optional<SoundExpect> SoundExpect::parse(const ScenarioItem& in) {
  // Same pattern as `counted`, written out because the second key is `played` and not `equals`.
  auto p = in.name();
  const YamlNode pl = in.require("played");
  auto k = pl ? in.read.count(pl, in.field("played")) : std::nullopt;
  if (!p || !k) return std::nullopt;
  return SoundExpect{*p, *k, in.line};
}
std::string SoundExpect::describe() const {
  return "sound " + path + " played " + std::to_string(played);
}

std::optional<AdsExpect> AdsExpect::parse(const ScenarioItem& in) {
  const YamlNode& v = in.value;
  const std::vector<std::string>& kinds = ScenarioReader::adKinds();
  if (!v.expectMap(in.diags(), in.ctx, "{interstitial: N, rewarded: N, secondInterstitial: N}"))
    return std::nullopt;
  // An unknown key is remembered and not returned on at once, so the counts of the known kinds are
  // still read and checked.
  bool ok = v.checkKeys(kinds, in.diags(), in.ctx);
  // An empty map would make an expectation that checks nothing, so it is refused.
  if (v.size() == 0) {
    v.report(in.diags(), in.ctx, "name at least one of interstitial, rewarded, secondInterstitial");
    return std::nullopt;
  }
  AdsExpect e;
  e.line = in.line;
  // Matched to `kinds` by index, so the names from `adKinds` must stay in this order and number. A
  // new kind needs a member and a slot here as well.
  std::optional<int>* slots[] = {&e.interstitial, &e.rewarded, &e.secondInterstitial};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (const YamlNode k = v.get(kinds[i])) {
      *slots[i] = in.read.count(k, in.field(kinds[i]));
      // Only kinds that are written reach this test; one left out stays unset and does not fail
      // the form.
      ok = ok && slots[i]->has_value();
    }
  }
  if (!ok) return std::nullopt;
  return e;
}
std::string AdsExpect::describe() const {
  std::string out = "ads";
  auto part = [&out](const char* name, const std::optional<int>& n) {
    if (!n) return;
    // "ads" is three characters long, so a longer text means a part has already been added. Counts
    // of 1 and 2 for the first two kinds give `ads interstitial 1, rewarded 2`.
    out += (out.size() > 3 ? ", " : " ") + std::string(name) + " " + std::to_string(*n);
  };
  part("interstitial", interstitial);
  part("rewarded", rewarded);
  part("secondInterstitial", secondInterstitial);
  return out;
}

std::optional<UrlsExpect> UrlsExpect::parse(const ScenarioItem& in) {
  if (!in.value.expectSequence(in.diags(), in.ctx, "a list of links")) return std::nullopt;
  UrlsExpect e;
  e.line = in.line;
  bool ok = true;
  // Goes on past an element that cannot be read, so each bad link in the list gets looked at. An
  // empty list is accepted and described as `urls []`.
  for (const YamlNode& u : in.value.elements()) {
    auto s = u.readString(in.diags(), in.ctx);
    ok = ok && s;
    if (s) e.urls.push_back(*s);
  }
  if (!ok) return std::nullopt;
  return e;
}
std::string UrlsExpect::describe() const {
  std::string out = "urls [";
  for (std::size_t i = 0; i < urls.size(); ++i) out += (i ? ", " : "") + quote(urls[i]);
  return out + "]";
}

std::string QuitExpect::describe() const {
  return std::string("quit ") + (value ? "true" : "false");
}

// Reads each optional key on its own and gathers failures in `ok`, so several faults in one
// expectation can be reported together. A key left out keeps its default: layer 0, no state and no
// parameters.
std::optional<AnimatorExpect> AnimatorExpect::parse(const ScenarioItem& in) {
  using Ctx = DiagnosticContext;
  Diagnostics& d = in.diags();
  AnimatorExpect e;
  e.line = in.line;
  auto p = in.name();
  bool ok = p.has_value();
  e.path = p.value_or("");
  if (const YamlNode l = in.get("layer")) {
    auto k = in.read.count(l, in.field("layer"));
    ok = ok && k;
    e.layer = k.value_or(0);
  }
  if (const YamlNode s = in.get("state")) {
    e.state = in.read.name(s, in.field("state"));
    ok = ok && e.state;
  }
  if (const YamlNode b = in.get("bool")) {
    auto m = in.read.namedValues<bool>(
        b, in.field("bool"), [&](const YamlNode& x, const Ctx& cx) { return x.readBool(d, cx); });
    ok = ok && m;
    if (m) e.bools = *m;
  }
  if (const YamlNode i = in.get("int")) {
    auto m = in.read.namedValues<int>(
        i, in.field("int"), [&](const YamlNode& x, const Ctx& cx) { return x.readInt(d, cx); });
    ok = ok && m;
    if (m) e.ints = *m;
  }
  if (const YamlNode fl = in.get("float")) {
    // Uses the scenario reader's own `number`, where the bool and int maps above call the node's
    // readers directly.
    auto m = in.read.namedValues<double>(
        fl, in.field("float"),
        [&](const YamlNode& x, const Ctx& cx) { return in.read.number(x, cx); });
    ok = ok && m;
    if (m) e.floats = *m;
  }
  // A `layer` alone is not enough, because it only says where to look. As with preferences, this
  // message is held back when something else has already failed.
  if (ok && !e.state && e.bools.empty() && e.ints.empty() && e.floats.empty()) {
    in.node.report(d, in.ctx, "name a 'state' or parameters ('bool', 'int', 'float') to check");
    return std::nullopt;
  }
  if (!ok) return std::nullopt;
  return e;
}
std::string AnimatorExpect::describe() const {
  std::string out = "animator " + path + " layer " + std::to_string(layer);
  if (state) out += " state " + quote(*state);
  // Parameters are listed by type (bool, int, float), whatever order the file gives the three maps
  // in: `animator Player layer 0 state "Run" Grounded=true Speed=2.5`.
  for (const auto& [k, b] : bools) out += " " + k + "=" + (b ? "true" : "false");
  for (const auto& [k, i] : ints) out += " " + k + "=" + std::to_string(i);
  for (const auto& [k, f] : floats) out += " " + k + "=" + formatNumber(f);
  return out;
}

// --- steps -----------------------------------------------------------------------------------

std::optional<WaitStep> WaitStep::parse(const ScenarioItem& in) {
  auto s = in.read.seconds(in.value, in.ctx);
  if (!s) return std::nullopt;
  return WaitStep{*s, in.line};
}

std::optional<FramesStep> FramesStep::parse(const ScenarioItem& in) {
  // The upper limit is passed only here; the counts in expectations are read without one.
  auto k = in.read.count(in.value, in.ctx, ScenarioLimits::kMaxFrames);
  if (!k) return std::nullopt;
  return FramesStep{*k, in.line};
}

std::optional<UntilStep> UntilStep::parse(const ScenarioItem& in) {
  // Takes the default limit from the type (30 seconds) and hands over its address, so that the
  // expectation reader can replace it with a limit written in the file.
  double within = UntilStep{}.within;
  auto e = in.read.expectation(in.value, in.ctx, &within);
  if (!e) return std::nullopt;
  return UntilStep{std::move(*e), within, in.line};
}

std::optional<DeviceStep> DeviceStep::parse(const ScenarioItem& in) {
  auto d = in.read.device(in.value, in.ctx);
  if (!d) return std::nullopt;
  return DeviceStep{*d, in.line};
}

std::optional<AxisStep> AxisStep::parse(const ScenarioItem& in) {
  // The result is a list of pairs and not a map, which keeps the axes in file order.
  auto m = in.read.namedValues<double>(
      in.value, in.ctx,
      [&](const YamlNode& x, const DiagnosticContext& cx) { return in.read.axisValue(x, cx); });
  if (!m) return std::nullopt;
  return AxisStep{std::move(*m), in.line};
}

std::optional<CallStep> CallStep::parse(const ScenarioItem& in) {
  const YamlNode& v = in.value;
  // `arg` stands in the second list, of keys that may be left out; the three in the first must be
  // there.
  if (!in.read.shape(v, in.ctx, "{object: PATH, component: TYPE, op: NAME}",
                     {"object", "component", "op"}, {"arg"}))
    return std::nullopt;
  auto n = in.read.names(v, in.ctx, {"object", "component", "op"});
  std::optional<std::string> arg;
  bool ok = n.has_value();
  if (const YamlNode a = v.get("arg")) {
    arg = a.readString(in.diags(), in.field("arg"));
    // An `arg` that is written but unreadable fails the step, so the call is never made without
    // the argument the file meant to give.
    ok = ok && arg;
  }
  if (!ok) return std::nullopt;
  return CallStep{(*n)[0], (*n)[1], (*n)[2], arg, in.line};
}

std::optional<StartStep> StartStep::parse(const ScenarioItem& in) {
  const std::initializer_list<std::string_view> keys = {"object", "component", "sequence"};
  if (!in.read.shape(in.value, in.ctx, "{object: PATH, component: TYPE, sequence: NAME}", keys))
    return std::nullopt;
  auto n = in.read.names(in.value, in.ctx, keys);
  if (!n) return std::nullopt;
  return StartStep{(*n)[0], (*n)[1], (*n)[2], in.line};
}

std::optional<SetStep> SetStep::parse(const ScenarioItem& in) {
  if (!in.read.shape(in.value, in.ctx, "{object: PATH, component: TYPE, field: NAME, value: VALUE}",
                     {"object", "component", "field", "value"}))
    return std::nullopt;
  auto n = in.read.names(in.value, in.ctx, {"object", "component", "field"});
  if (!n) return std::nullopt;
  // The value is carried along uninterpreted, as in FieldExpect, and only the three names are
  // checked as names.
  return SetStep{(*n)[0], (*n)[1], (*n)[2], in.read.value(in.value.get("value")), in.line};
}

std::optional<ExpectStep> ExpectStep::parse(const ScenarioItem& in) {
  // The null pointer says that this step has no time limit to fill in, in contrast to `until`.
  auto e = in.read.expectation(in.value, in.ctx, nullptr);
  if (!e) return std::nullopt;
  return ExpectStep{std::move(*e), in.line};
}

// --- values and the file ---------------------------------------------------------------------

bool Scenario::traces(TraceKind k) const {
  return std::find(trace.begin(), trace.end(), k) != trace.end();
}

namespace {

/// A value as the trace shows it: scalars by what they read as (a quoted or other text in
/// quotes), lists and maps in flow form.
std::string describeValue(const YamlNode& n) {
  switch (n.kind()) {
    case YamlNode::Kind::Absent:
    case YamlNode::Kind::Null:
      return "null";
    case YamlNode::Kind::Scalar:
      // A quoted scalar skips the typed readings, so `"5"` stays a text and is shown in quotes,
      // while a bare 5 is shown as a number.
      if (!n.quoted()) {
        if (auto b = n.asBool()) return *b ? "true" : "false";
        // Tried before the float reading, so whole numbers are printed as integers.
        if (auto i = n.asInt()) return std::to_string(*i);
        if (auto f = n.asFloat()) return formatNumber(*f);
      }
      return quote(n.text());
    case YamlNode::Kind::Sequence: {
      std::string out = "[";
      // A text longer than the opening bracket means an element has been written. This works
      // because each element gives at least one character, even an empty text, which is shown as
      // two quotes.
      for (const YamlNode& e : n.elements()) out += (out.size() > 1 ? ", " : "") + describeValue(e);
      return out + "]";
    }
    case YamlNode::Kind::Map: {
      std::string out = "{";
      for (const YamlNode::Entry& e : n.entries())
        out += (out.size() > 1 ? ", " : "") + e.key.text() + ": " + describeValue(e.value);
      return out + "}";
    }
  }
  return "?";
}

}  // namespace

std::string describe(const ScenarioValue& v) { return describeValue(v.node); }

std::string describe(const Expectation& e) {
  // Every type in the variant must offer `describe`; one without it stops the build here.
  return std::visit([](const auto& x) { return x.describe(); }, e);
}

int lineOf(const Expectation& e) {
  return std::visit([](const auto& x) { return x.line; }, e);
}

int lineOf(const Step& s) {
  return std::visit([](const auto& x) { return x.line; }, s);
}

namespace {

// The common end of both `parseScenario` overloads. `before` is the number of diagnostics from
// before the text was parsed as YAML, so faults in the YAML itself count against the scenario as
// well as those found by the reader.
std::optional<Scenario> parseDocument(YamlDocument&& text, const std::filesystem::path& file,
                                      Diagnostics& diags, std::size_t before) {
  // Shared because values in `set` steps and `field` expectations keep nodes of this document and
  // read them during the run, long after this function has returned.
  auto doc = std::make_shared<const YamlDocument>(std::move(text));
  Scenario out;
  out.path = file;
  // A document without a root skips the reader; if nothing was reported for it, the result is a
  // scenario with default settings and no steps.
  if (doc->root().present())
    ScenarioReader(diags, file.parent_path(), doc).scenario(doc->root(), out);
  // Compares with the earlier count and not with zero, so faults already in `diags` do not fail
  // this file: 2 before and 2 after returns the scenario, 2 before and 3 after returns nothing.
  if (diags.count() != before) return std::nullopt;
  return out;
}

}  // namespace

std::optional<Scenario> parseScenario(std::string_view text, const std::filesystem::path& file,
                                      Diagnostics& diags) {
  // Taken in a statement of its own because the order in which arguments are evaluated is not
  // fixed: written inside the call below, the count could be read after the YAML faults had been
  // added, and they would go unnoticed.
  const std::size_t before = diags.count();
  return parseDocument(YamlDocument::fromText(text, file.string(), diags), file, diags, before);
}

std::optional<Scenario> parseScenario(const std::filesystem::path& file, Diagnostics& diags) {
  const std::size_t before = diags.count();
  return parseDocument(YamlDocument::fromFile(file, diags), file, diags, before);
}

}  // namespace sf
