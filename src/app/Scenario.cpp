#include "app/Scenario.h"

#include "app/TextFormat.h"

#include <algorithm>
#include <limits>

#include "platform/io/YamlReader.h"

namespace sf {

namespace {

const std::vector<std::string> kTopKeys = {"build", "scene",     "frameRate", "seed",  "device",
                                           "prefs", "prefsFile", "ads",       "trace", "steps"};
const std::vector<std::string> kStepKinds = {
    "wait",  "frames", "until", "hold", "release", "press", "device", "axis",    "drag", "drop",
    "click", "call",   "start", "set",  "move",    "show",  "hide",   "destroy", "load", "expect"};
const std::vector<std::string> kForms = {
    "active",    "inactive",  "exists",      "missing", "has",   "lacks",  "scene",    "log",
    "nolog",     "error",     "pref",        "field",   "count", "tagged", "position", "rotation",
    "timeScale", "frameRate", "audioPaused", "sound",   "ads",   "urls",   "quit",     "animator"};
const std::vector<std::string> kAdKinds = {"interstitial", "rewarded", "secondInterstitial"};
const std::vector<std::string> kTraceKinds = {"log", "scenes",    "active",
                                              "ads", "sequences", "sounds"};
const std::vector<std::string> kDevices = {"keyboard", "gamepad", "touch"};

/// Keys that may stand beside a form's own key in an expectation.
std::vector<std::string> auxiliaryKeys(std::string_view form) {
  if (form == "log") return {"count"};
  if (form == "pref") return {"equals", "absent"};
  if (form == "field") return {"equals", "near"};
  if (form == "count" || form == "tagged") return {"equals"};
  if (form == "position" || form == "rotation") return {"near", "within"};
  if (form == "sound") return {"played"};
  if (form == "animator") return {"layer", "state", "bool", "int", "float"};
  return {};
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string quote(const std::string& s) { return "\"" + s + "\""; }

std::string prefText(const PrefValue& v) {
  return std::holds_alternative<int>(v) ? std::to_string(std::get<int>(v))
                                        : quote(std::get<std::string>(v));
}

/// Reads one scenario document into a Scenario, reporting every fault it meets.
class ScenarioParser {
 public:
  ScenarioParser(Diagnostics& diags, const std::filesystem::path& file)
      : d_(diags), base_(file.parent_path()) {}

  void parse(const YamlNode& root, Scenario& out);

 private:
  using Ctx = DiagnosticContext;

  // --- small readers ---------------------------------------------------------------------

  /// A non-empty text naming something: a path, a component, a key.
  std::optional<std::string> name(const YamlNode& n, const Ctx& c) {
    auto s = n.readString(d_, c);
    if (s && s->empty()) {
      n.report(d_, c, "expected a name, found an empty text");
      return std::nullopt;
    }
    return s;
  }

  std::optional<int> count(const YamlNode& n, const Ctx& c) {
    return n.readInt(d_, c, 0, std::numeric_limits<int>::max());
  }

  std::optional<double> nonNegative(const YamlNode& n, const Ctx& c) {
    auto v = n.readFloat(d_, c);
    if (v && *v < 0) {
      n.report(d_, c, "expected a number of at least 0, found " + n.describe());
      return std::nullopt;
    }
    return v;
  }

  std::optional<std::int64_t> seed(const YamlNode& n, const Ctx& c) {
    if (auto v = n.asInt()) return v;
    n.report(d_, c, "expected a whole number, found " + n.describe());
    return std::nullopt;
  }

  std::filesystem::path resolve(const std::string& text) const {
    std::filesystem::path p(text);
    if (p.is_absolute()) return p.lexically_normal();
    return (base_ / p).lexically_normal();
  }

  /// A mapping with these keys: reports a wrong form, unknown keys and missing ones.
  bool shape(const YamlNode& n, const Ctx& c, std::string_view form,
             std::initializer_list<std::string_view> required,
             std::initializer_list<std::string_view> optional = {}) {
    if (!n.isMap()) {
      n.report(d_, c, "expected " + std::string(form) + ", found " + n.describe());
      return false;
    }
    std::vector<std::string> known(required.begin(), required.end());
    known.insert(known.end(), optional.begin(), optional.end());
    bool ok = n.checkKeys(known, d_, c);
    for (std::string_view key : required) {
      if (!n.has(key)) {
        n.report(d_, c, "missing key '" + std::string(key) + "' in " + std::string(form));
        ok = false;
      }
    }
    return ok;
  }

  /// A path given as a text or as `{object: PATH}`.
  std::optional<std::string> pathForm(const YamlNode& n, const Ctx& c) {
    if (n.isMap()) {
      if (!shape(n, c, "a path or {object: PATH}", {"object"})) return std::nullopt;
      return name(n.get("object"), c.withField("object"));
    }
    if (!n.isScalar()) {
      n.report(d_, c, "expected an object path, found " + n.describe());
      return std::nullopt;
    }
    return name(n, c);
  }

  ScenarioValue value(const YamlNode& n) {
    ScenarioValue v;
    switch (n.kind()) {
      case YamlNode::Kind::Absent:
      case YamlNode::Kind::Null:
        return v;
      case YamlNode::Kind::Scalar:
        v.text = n.text();
        v.kind = ScenarioValue::Kind::Text;
        if (n.quoted()) return v;
        if (auto b = n.asBool()) {
          v.kind = ScenarioValue::Kind::Bool;
          v.boolean = *b;
        } else if (auto i = n.asInt()) {
          v.kind = ScenarioValue::Kind::Int;
          v.integer = *i;
          v.number = static_cast<double>(*i);
        } else if (auto f = n.asFloat()) {
          v.kind = ScenarioValue::Kind::Float;
          v.number = *f;
        }
        return v;
      case YamlNode::Kind::Sequence:
        v.kind = ScenarioValue::Kind::List;
        for (const YamlNode& e : n.elements()) v.list.push_back(value(e));
        return v;
      case YamlNode::Kind::Map:
        v.kind = ScenarioValue::Kind::Map;
        for (const YamlNode::Entry& e : n.entries()) {
          v.keys.push_back(e.key.text());
          v.list.push_back(value(e.value));
        }
        return v;
    }
    return v;
  }

  std::optional<PrefValue> prefValue(const YamlNode& n, const Ctx& c) {
    if (n.isScalar()) {
      if (n.quoted()) return PrefValue{n.text()};
      if (auto i = n.asInt()) {
        if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) {
          n.report(d_, c, "the number " + n.text() + " is out of range of a stored integer");
          return std::nullopt;
        }
        return PrefValue{static_cast<int>(*i)};
      }
      if (n.asBool() || n.asFloat()) {
        n.report(d_, c,
                 "the preferences store holds integers and texts, found " + n.describe() +
                     "; quote it to store a text");
        return std::nullopt;
      }
      return PrefValue{n.text()};
    }
    n.report(d_, c, "expected an integer or a text, found " + n.describe());
    return std::nullopt;
  }

  std::optional<AdStock> adStock(const YamlNode& n, const Ctx& c) {
    if (auto b = n.asBool()) return *b ? AdStock{AdStock::Mode::Always, 0} : AdStock{};
    if (auto i = n.asInt(); i && !n.quoted()) {
      if (*i < 0 || *i > std::numeric_limits<int>::max()) {
        n.report(d_, c, "expected a number of ads of at least 0, found " + n.describe());
        return std::nullopt;
      }
      if (*i == 0) return AdStock{};
      return AdStock{AdStock::Mode::Stock, static_cast<int>(*i)};
    }
    n.report(d_, c, "expected true, false or a number of ads, found " + n.describe());
    return std::nullopt;
  }

  /// A mapping of names to values read by `read`, in file order.
  template <class T, class Read>
  std::optional<std::vector<std::pair<std::string, T>>> namedValues(const YamlNode& n, const Ctx& c,
                                                                    Read read) {
    if (!n.expectMap(d_, c, "a mapping of names to values")) return std::nullopt;
    std::vector<std::pair<std::string, T>> out;
    bool ok = true;
    for (const YamlNode::Entry& e : n.entries()) {
      auto key = name(e.key, c);
      auto v = read(e.value, c.withField(key ? *key : c.field));
      if (key && v) {
        out.emplace_back(*key, *v);
      } else {
        ok = false;
      }
    }
    if (!ok) return std::nullopt;
    return out;
  }

  // --- parts ------------------------------------------------------------------------------

  std::optional<Expectation> expectation(const YamlNode& n, const Ctx& c, double* timeout);
  std::optional<Expectation> form(const std::string& form, const YamlNode& n, const Ctx& c);
  std::optional<Step> step(const YamlNode& n, std::size_t index);
  std::optional<Step> stepBody(const std::string& kind, const YamlNode& v, const YamlNode& item,
                               const Ctx& c);

  Diagnostics& d_;
  std::filesystem::path base_;
};

std::optional<Expectation> ScenarioParser::expectation(const YamlNode& n, const Ctx& c,
                                                       double* timeout) {
  if (!n.isMap()) {
    n.report(d_, c, "expected an expectation such as {active: PATH}, found " + n.describe());
    return std::nullopt;
  }
  std::vector<std::string> candidates;
  for (const YamlNode::Entry& e : n.entries())
    if (contains(kForms, e.key.text())) candidates.push_back(e.key.text());
  if (candidates.empty()) {
    if (n.size() == 0) {
      n.report(d_, c, "empty expectation: name what to check, such as {active: PATH}");
    } else {
      // In an until, the time limit beside an unknown form is not the fault.
      YamlNode key = n.entry(0).key;
      for (const YamlNode::Entry& e : n.entries()) {
        if (timeout && (e.key.text() == "within" || e.key.text() == "timeout")) continue;
        key = e.key;
        break;
      }
      key.report(d_, c,
                 withSuggestions("unknown expectation '" + key.text() + "'", key.text(), kForms));
    }
    return std::nullopt;
  }
  // `{log: X, count: 2}` names two forms; the one whose extra keys cover the others wins.
  std::string chosen;
  int fits = 0;
  for (const std::string& f : candidates) {
    const std::vector<std::string> aux = auxiliaryKeys(f);
    const bool covers =
        std::all_of(candidates.begin(), candidates.end(),
                    [&](const std::string& o) { return o == f || contains(aux, o); });
    if (covers) {
      chosen = f;
      ++fits;
    }
  }
  if (fits != 1) {
    n.report(d_, c,
             "an expectation checks one thing; found '" + candidates[0] + "' and '" +
                 candidates[1] + "'");
    return std::nullopt;
  }
  const Ctx fc = c.withField(chosen);
  std::vector<std::string> known = auxiliaryKeys(chosen);
  known.push_back(chosen);
  const bool tolerance = chosen == "position" || chosen == "rotation";
  if (timeout) {
    if (!tolerance) known.push_back("within");
    known.push_back("timeout");
  }
  bool ok = n.checkKeys(known, d_, c);
  if (timeout) {
    const YamlNode within = tolerance ? YamlNode() : n.get("within");
    const YamlNode limit = n.get("timeout");
    if (within && limit) {
      limit.report(d_, c.withField("timeout"), "give either 'within' or 'timeout', not both");
      ok = false;
    } else if (within || limit) {
      const YamlNode given = within ? within : limit;
      if (auto s = nonNegative(given, c.withField(within ? "within" : "timeout")))
        *timeout = *s;
      else
        ok = false;
    }
  }
  auto e = form(chosen, n, fc);
  if (!ok || !e) return std::nullopt;
  return e;
}

std::optional<Expectation> ScenarioParser::form(const std::string& f, const YamlNode& n,
                                                const Ctx& c) {
  const int line = n.line();
  const YamlNode v = n.get(f);
  auto field = [&](std::string_view key) { return c.withField(std::string(key)); };
  auto pathOf = [&]() { return name(v, c); };
  auto objectComponent = [&]() -> std::optional<std::pair<std::string, std::string>> {
    if (!shape(v, c, "{object: PATH, component: TYPE}", {"object", "component"}))
      return std::nullopt;
    auto o = name(v.get("object"), field("object"));
    auto t = name(v.get("component"), field("component"));
    if (!o || !t) return std::nullopt;
    return std::pair{*o, *t};
  };
  auto required = [&](std::string_view key) { return n.require(key, d_, field(key)); };

  if (f == "active" || f == "inactive" || f == "exists" || f == "missing") {
    auto p = pathOf();
    if (!p) return std::nullopt;
    if (f == "active") return ActiveExpect{*p, line};
    if (f == "inactive") return InactiveExpect{*p, line};
    if (f == "exists") return ExistsExpect{*p, line};
    return MissingExpect{*p, line};
  }
  if (f == "has" || f == "lacks") {
    auto oc = objectComponent();
    if (!oc) return std::nullopt;
    if (f == "has") return HasExpect{oc->first, oc->second, line};
    return LacksExpect{oc->first, oc->second, line};
  }
  if (f == "scene") {
    auto s = pathOf();
    if (!s) return std::nullopt;
    return SceneExpect{*s, line};
  }
  if (f == "log" || f == "nolog" || f == "error") {
    auto t = v.readString(d_, c);
    if (f == "nolog") return t ? std::optional<Expectation>(NoLogExpect{*t, line}) : std::nullopt;
    if (f == "error") return t ? std::optional<Expectation>(ErrorExpect{*t, line}) : std::nullopt;
    LogExpect e{t.value_or(""), std::nullopt, line};
    bool ok = t.has_value();
    if (const YamlNode k = n.get("count")) {
      e.count = count(k, field("count"));
      ok = ok && e.count;
    }
    if (!ok) return std::nullopt;
    return e;
  }
  if (f == "pref") {
    PrefExpect e;
    e.line = line;
    auto key = name(v, c);
    bool ok = key.has_value();
    e.key = key.value_or("");
    const YamlNode eq = n.get("equals"), ab = n.get("absent");
    if (ab) {
      auto a = ab.readBool(d_, field("absent"));
      ok = ok && a;
      e.absent = a.value_or(false);
    }
    if (eq) {
      e.equals = prefValue(eq, field("equals"));
      ok = ok && e.equals;
    }
    if (eq && e.absent) {
      ab.report(d_, field("absent"), "give either 'equals' or 'absent: true', not both");
      return std::nullopt;
    }
    if (!eq && !e.absent && ok) {
      n.report(d_, c, "give 'equals: VALUE' or 'absent: true'");
      return std::nullopt;
    }
    if (!ok) return std::nullopt;
    return e;
  }
  if (f == "field") {
    FieldExpect e;
    e.line = line;
    bool ok = shape(v, c, "{object: PATH, component: TYPE, field: NAME}",
                    {"object", "component", "field"});
    if (ok) {
      auto o = name(v.get("object"), field("object"));
      auto t = name(v.get("component"), field("component"));
      auto fl = name(v.get("field"), field("field"));
      ok = o && t && fl;
      if (ok) {
        e.object = *o;
        e.component = *t;
        e.field = *fl;
      }
    }
    const YamlNode eq = required("equals");
    ok = ok && eq;
    e.equals = value(eq);
    if (const YamlNode nr = n.get("near")) {
      e.near = nonNegative(nr, field("near"));
      ok = ok && e.near;
    }
    if (!ok) return std::nullopt;
    return e;
  }
  if (f == "count" || f == "tagged") {
    auto s = name(v, c);
    const YamlNode eq = required("equals");
    auto k = eq ? count(eq, field("equals")) : std::nullopt;
    if (!s || !k) return std::nullopt;
    if (f == "count") return CountExpect{*s, *k, line};
    return TaggedExpect{*s, *k, line};
  }
  if (f == "position" || f == "rotation") {
    auto p = pathOf();
    const YamlNode nr = required("near");
    auto at = nr ? nr.readVec3(d_, field("near")) : std::nullopt;
    std::optional<double> within = f == "position" ? 0.01 : 0.1;
    if (const YamlNode w = n.get("within")) within = nonNegative(w, field("within"));
    if (!p || !at || !within) return std::nullopt;
    if (f == "position") return PositionExpect{*p, *at, *within, line};
    return RotationExpect{*p, *at, *within, line};
  }
  if (f == "timeScale") {
    auto x = nonNegative(v, c);
    if (!x) return std::nullopt;
    return TimeScaleExpect{*x, line};
  }
  if (f == "frameRate") {
    auto x = v.readInt(d_, c);
    if (!x) return std::nullopt;
    return FrameRateExpect{*x, line};
  }
  if (f == "audioPaused" || f == "quit") {
    auto b = v.readBool(d_, c);
    if (!b) return std::nullopt;
    if (f == "quit") return QuitExpect{*b, line};
    return AudioPausedExpect{*b, line};
  }
  if (f == "sound") {
    auto p = pathOf();
    const YamlNode pl = required("played");
    auto k = pl ? count(pl, field("played")) : std::nullopt;
    if (!p || !k) return std::nullopt;
    return SoundExpect{*p, *k, line};
  }
  if (f == "ads") {
    if (!v.expectMap(d_, c, "{interstitial: N, rewarded: N, secondInterstitial: N}"))
      return std::nullopt;
    bool ok = v.checkKeys(kAdKinds, d_, c);
    if (v.size() == 0) {
      v.report(d_, c, "name at least one of interstitial, rewarded, secondInterstitial");
      return std::nullopt;
    }
    AdsExpect e;
    e.line = line;
    std::optional<int>* slots[] = {&e.interstitial, &e.rewarded, &e.secondInterstitial};
    for (std::size_t i = 0; i < kAdKinds.size(); ++i) {
      if (const YamlNode k = v.get(kAdKinds[i])) {
        *slots[i] = count(k, field(kAdKinds[i]));
        ok = ok && slots[i]->has_value();
      }
    }
    if (!ok) return std::nullopt;
    return e;
  }
  if (f == "urls") {
    if (!v.expectSequence(d_, c, "a list of links")) return std::nullopt;
    UrlsExpect e;
    e.line = line;
    bool ok = true;
    for (const YamlNode& u : v.elements()) {
      auto s = u.readString(d_, c);
      ok = ok && s;
      if (s) e.urls.push_back(*s);
    }
    if (!ok) return std::nullopt;
    return e;
  }
  // animator
  AnimatorExpect e;
  e.line = line;
  auto p = pathOf();
  bool ok = p.has_value();
  e.path = p.value_or("");
  if (const YamlNode l = n.get("layer")) {
    auto k = count(l, field("layer"));
    ok = ok && k;
    e.layer = k.value_or(0);
  }
  if (const YamlNode s = n.get("state")) {
    e.state = name(s, field("state"));
    ok = ok && e.state;
  }
  if (const YamlNode b = n.get("bool")) {
    auto m = namedValues<bool>(
        b, field("bool"), [&](const YamlNode& x, const Ctx& cx) { return x.readBool(d_, cx); });
    ok = ok && m;
    if (m) e.bools = *m;
  }
  if (const YamlNode i = n.get("int")) {
    auto m = namedValues<int>(i, field("int"),
                              [&](const YamlNode& x, const Ctx& cx) { return x.readInt(d_, cx); });
    ok = ok && m;
    if (m) e.ints = *m;
  }
  if (const YamlNode fl = n.get("float")) {
    auto m = namedValues<double>(
        fl, field("float"), [&](const YamlNode& x, const Ctx& cx) { return x.readFloat(d_, cx); });
    ok = ok && m;
    if (m) e.floats = *m;
  }
  if (ok && !e.state && e.bools.empty() && e.ints.empty() && e.floats.empty()) {
    n.report(d_, c, "name a 'state' or parameters ('bool', 'int', 'float') to check");
    return std::nullopt;
  }
  if (!ok) return std::nullopt;
  return e;
}

std::optional<Step> ScenarioParser::step(const YamlNode& item, std::size_t index) {
  Ctx c{"steps[" + std::to_string(index) + "]", "", ""};
  if (!item.isMap() || item.size() == 0) {
    std::string message = "expected a step such as {wait: 1}, found " + item.describe();
    if (item.isScalar() && contains(kStepKinds, item.text()))
      message += " (write '" + item.text() + ": VALUE')";
    item.report(d_, c, std::move(message));
    return std::nullopt;
  }
  std::vector<YamlNode::Entry> kinds;
  for (const YamlNode::Entry& e : item.entries())
    if (contains(kStepKinds, e.key.text())) kinds.push_back(e);
  if (kinds.empty()) {
    const YamlNode key = item.entry(0).key;
    key.report(d_, c, withSuggestions("unknown step '" + key.text() + "'", key.text(), kStepKinds));
    return std::nullopt;
  }
  if (kinds.size() > 1) {
    kinds[1].key.report(d_, c,
                        "a step does one thing; found '" + kinds[0].key.text() + "' and '" +
                            kinds[1].key.text() + "'");
    return std::nullopt;
  }
  const std::string kind = kinds[0].key.text();
  c.where += " (" + kind + ")";
  bool ok = true;
  for (const YamlNode::Entry& e : item.entries()) {
    if (e.key.text() == kind) continue;
    std::string message = "unknown key '" + e.key.text() + "' beside '" + kind + "'";
    if (kind == "until" && (e.key.text() == "within" || e.key.text() == "timeout"))
      message += " (it belongs inside the until's mapping: {log: TEXT, within: 10})";
    e.key.report(d_, c, std::move(message));
    ok = false;
  }
  auto s = stepBody(kind, kinds[0].value, item, c);
  if (!ok) return std::nullopt;
  return s;
}

std::optional<Step> ScenarioParser::stepBody(const std::string& kind, const YamlNode& v,
                                             const YamlNode& item, const Ctx& c) {
  const int line = item.line();
  auto field = [&](std::string_view key) { return c.withField(std::string(key)); };
  auto text = [&]() { return name(v, c); };

  if (kind == "wait") {
    auto s = nonNegative(v, c);
    if (!s) return std::nullopt;
    return WaitStep{*s, line};
  }
  if (kind == "frames") {
    auto k = count(v, c);
    if (!k) return std::nullopt;
    return FramesStep{*k, line};
  }
  if (kind == "until" || kind == "expect") {
    double within = 30;
    auto e = expectation(v, c, kind == "until" ? &within : nullptr);
    if (!e) return std::nullopt;
    if (kind == "until") return UntilStep{std::move(*e), within, line};
    return ExpectStep{std::move(*e), line};
  }
  if (kind == "hold" || kind == "release" || kind == "press") {
    auto t = text();
    if (!t) return std::nullopt;
    if (kind == "hold") return HoldStep{*t, line};
    if (kind == "release") return ReleaseStep{*t, line};
    return PressStep{*t, line};
  }
  if (kind == "device") {
    auto t = v.readString(d_, c);
    if (!t) return std::nullopt;
    const auto it = std::find(kDevices.begin(), kDevices.end(), *t);
    if (it == kDevices.end()) {
      v.report(d_, c,
               withSuggestions("unknown device '" + *t +
                                   "'; expected keyboard, "
                                   "gamepad or touch",
                               *t, kDevices));
      return std::nullopt;
    }
    return DeviceStep{static_cast<InputDevice>(it - kDevices.begin()), line};
  }
  if (kind == "axis") {
    auto m = namedValues<double>(
        v, c, [&](const YamlNode& x, const Ctx& cx) { return x.readFloat(d_, cx); });
    if (!m) return std::nullopt;
    return AxisStep{std::move(*m), line};
  }
  if (kind == "drag") {
    if (!shape(v, c, "{object: PATH, to: [x, y]}", {"object", "to"})) return std::nullopt;
    auto o = name(v.get("object"), field("object"));
    auto to = v.get("to").readVec2(d_, field("to"));
    if (!o || !to) return std::nullopt;
    return DragStep{*o, *to, line};
  }
  if (kind == "drop" || kind == "click" || kind == "show" || kind == "hide" || kind == "destroy") {
    auto p = pathForm(v, c);
    if (!p) return std::nullopt;
    if (kind == "drop") return DropStep{*p, line};
    if (kind == "click") return ClickStep{*p, line};
    if (kind == "show") return ShowStep{*p, line};
    if (kind == "hide") return HideStep{*p, line};
    return DestroyStep{*p, line};
  }
  if (kind == "call") {
    if (!shape(v, c, "{object: PATH, component: TYPE, op: NAME}", {"object", "component", "op"},
               {"arg"}))
      return std::nullopt;
    auto o = name(v.get("object"), field("object"));
    auto t = name(v.get("component"), field("component"));
    auto op = name(v.get("op"), field("op"));
    std::optional<std::string> arg;
    bool ok = o && t && op;
    if (const YamlNode a = v.get("arg")) {
      arg = a.readString(d_, field("arg"));
      ok = ok && arg;
    }
    if (!ok) return std::nullopt;
    return CallStep{*o, *t, *op, arg, line};
  }
  if (kind == "start") {
    if (!shape(v, c, "{object: PATH, component: TYPE, sequence: NAME}",
               {"object", "component", "sequence"}))
      return std::nullopt;
    auto o = name(v.get("object"), field("object"));
    auto t = name(v.get("component"), field("component"));
    auto s = name(v.get("sequence"), field("sequence"));
    if (!o || !t || !s) return std::nullopt;
    return StartStep{*o, *t, *s, line};
  }
  if (kind == "set") {
    if (!shape(v, c, "{object: PATH, component: TYPE, field: NAME, value: VALUE}",
               {"object", "component", "field", "value"}))
      return std::nullopt;
    auto o = name(v.get("object"), field("object"));
    auto t = name(v.get("component"), field("component"));
    auto fl = name(v.get("field"), field("field"));
    if (!o || !t || !fl) return std::nullopt;
    return SetStep{*o, *t, *fl, value(v.get("value")), line};
  }
  if (kind == "move") {
    if (!shape(v, c, "{object: PATH, to: [x, y, z]}", {"object", "to"})) return std::nullopt;
    auto o = name(v.get("object"), field("object"));
    auto to = v.get("to").readVec3(d_, field("to"));
    if (!o || !to) return std::nullopt;
    return MoveStep{*o, *to, line};
  }
  // load
  auto s = text();
  if (!s) return std::nullopt;
  return LoadStep{*s, line};
}

void ScenarioParser::parse(const YamlNode& root, Scenario& out) {
  const Ctx top;
  if (root.isNull()) {
    root.report(d_, top, "the scenario is empty; it needs at least 'steps'");
    return;
  }
  if (!root.expectMap(d_, top, "a scenario mapping (build, scene, steps, ...)")) return;
  root.checkKeys(kTopKeys, d_, top);
  auto field = [&](std::string_view key) { return top.withField(std::string(key)); };

  if (const YamlNode n = root.get("build")) {
    if (auto s = name(n, field("build"))) out.build = resolve(*s);
  }
  if (const YamlNode n = root.get("scene")) {
    if (auto s = name(n, field("scene"))) {
      out.scene = *s;
      out.sceneLine = n.line();
      out.sceneColumn = n.column();
    }
  }
  if (const YamlNode n = root.get("frameRate"))
    out.frameRate = n.readInt(d_, field("frameRate"), 1, 10000);
  if (const YamlNode n = root.get("seed")) out.seed = seed(n, field("seed")).value_or(1);
  if (const YamlNode n = root.get("device")) {
    if (auto t = n.readString(d_, field("device"))) {
      const auto it = std::find(kDevices.begin(), kDevices.end(), *t);
      if (it == kDevices.end())
        n.report(d_, field("device"),
                 withSuggestions("unknown device '" + *t + "'; expected keyboard, gamepad or touch",
                                 *t, kDevices));
      else
        out.device = static_cast<InputDevice>(it - kDevices.begin());
    }
  }
  if (const YamlNode n = root.get("prefs"); n && !n.isNull()) {
    auto m = namedValues<PrefValue>(
        n, field("prefs"), [&](const YamlNode& x, const Ctx& cx) { return prefValue(x, cx); });
    if (m) out.prefs = std::move(*m);
  }
  if (const YamlNode n = root.get("prefsFile")) {
    if (auto s = name(n, field("prefsFile"))) out.prefsFile = resolve(*s);
  }
  if (const YamlNode n = root.get("ads"); n && !n.isNull()) {
    const Ctx ac = field("ads");
    if (n.expectMap(d_, ac, "{interstitial: ..., rewarded: ..., secondInterstitial: ...}")) {
      n.checkKeys(kAdKinds, d_, ac);
      AdStock* slots[] = {&out.interstitial, &out.rewarded, &out.secondInterstitial};
      for (std::size_t i = 0; i < kAdKinds.size(); ++i)
        if (const YamlNode k = n.get(kAdKinds[i]))
          if (auto s = adStock(k, top.withField("ads." + kAdKinds[i]))) *slots[i] = *s;
    }
  }
  if (const YamlNode n = root.get("trace")) {
    const Ctx tc = field("trace");
    if (n.expectSequence(d_, tc, "a list of log, scenes, active, ads, sequences")) {
      out.trace.clear();
      for (const YamlNode& e : n.elements()) {
        auto t = e.readString(d_, tc);
        if (!t) continue;
        const auto it = std::find(kTraceKinds.begin(), kTraceKinds.end(), *t);
        if (it == kTraceKinds.end()) {
          e.report(d_, tc, withSuggestions("unknown trace kind '" + *t + "'", *t, kTraceKinds));
          continue;
        }
        const auto k = static_cast<TraceKind>(it - kTraceKinds.begin());
        if (!out.traces(k)) out.trace.push_back(k);
      }
    }
  }
  if (const YamlNode n = root.get("steps"); n && !n.isNull()) {
    if (n.expectSequence(d_, field("steps"), "a list of steps")) {
      const std::vector<YamlNode> items = n.elements();
      for (std::size_t i = 0; i < items.size(); ++i)
        if (auto s = step(items[i], i)) out.steps.push_back(std::move(*s));
    }
  }
}

}  // namespace

std::optional<Vec3> ScenarioValue::asVec3() const {
  if (kind != Kind::List || list.size() != 3) return std::nullopt;
  for (const ScenarioValue& e : list)
    if (!e.isNumber()) return std::nullopt;
  return Vec3(static_cast<float>(list[0].number), static_cast<float>(list[1].number),
              static_cast<float>(list[2].number));
}

bool Scenario::traces(TraceKind k) const {
  return std::find(trace.begin(), trace.end(), k) != trace.end();
}

std::string describe(const ScenarioValue& v) {
  switch (v.kind) {
    case ScenarioValue::Kind::Null:
      return "null";
    case ScenarioValue::Kind::Bool:
      return v.boolean ? "true" : "false";
    case ScenarioValue::Kind::Int:
      return std::to_string(v.integer);
    case ScenarioValue::Kind::Float:
      return formatNumber(v.number);
    case ScenarioValue::Kind::Text:
      return quote(v.text);
    case ScenarioValue::Kind::List:
    case ScenarioValue::Kind::Map: {
      const bool map = v.kind == ScenarioValue::Kind::Map;
      std::string out = map ? "{" : "[";
      for (std::size_t i = 0; i < v.list.size(); ++i) {
        if (i > 0) out += ", ";
        if (map) out += v.keys[i] + ": ";
        out += describe(v.list[i]);
      }
      return out + (map ? "}" : "]");
    }
  }
  return "?";
}

std::string describe(const Expectation& e) {
  return std::visit(
      Overload{
          [](const ActiveExpect& x) { return "active " + x.path; },
          [](const InactiveExpect& x) { return "inactive " + x.path; },
          [](const ExistsExpect& x) { return "exists " + x.path; },
          [](const MissingExpect& x) { return "missing " + x.path; },
          [](const HasExpect& x) { return "has " + x.object + " " + x.component; },
          [](const LacksExpect& x) { return "lacks " + x.object + " " + x.component; },
          [](const SceneExpect& x) { return "scene " + x.name; },
          [](const LogExpect& x) {
            return "log " + quote(x.text) + (x.count ? " x" + std::to_string(*x.count) : "");
          },
          [](const NoLogExpect& x) { return "nolog " + quote(x.text); },
          [](const ErrorExpect& x) { return "error " + quote(x.text); },
          [](const PrefExpect& x) {
            return "pref " + x.key + (x.equals ? " = " + prefText(*x.equals) : " absent");
          },
          [](const FieldExpect& x) {
            return "field " + x.object + " " + x.component + "." + x.field + " = " +
                   describe(x.equals) + (x.near ? " within " + formatNumber(*x.near) : "");
          },
          [](const CountExpect& x) { return "count " + x.name + " = " + std::to_string(x.equals); },
          [](const TaggedExpect& x) {
            return "tagged " + x.tag + " = " + std::to_string(x.equals);
          },
          [](const PositionExpect& x) {
            return "position " + x.path + " near " + formatVector(x.near) + " within " +
                   formatNumber(x.within);
          },
          [](const RotationExpect& x) {
            return "rotation " + x.path + " near " + formatVector(x.near) + " within " +
                   formatNumber(x.within);
          },
          [](const TimeScaleExpect& x) { return "timeScale " + formatNumber(x.value); },
          [](const FrameRateExpect& x) { return "frameRate " + std::to_string(x.value); },
          [](const AudioPausedExpect& x) {
            return std::string("audioPaused ") + (x.value ? "true" : "false");
          },
          [](const SoundExpect& x) {
            return "sound " + x.path + " played " + std::to_string(x.played);
          },
          [](const AdsExpect& x) {
            std::string out = "ads";
            auto part = [&out](const char* name, const std::optional<int>& n) {
              if (!n) return;
              out += (out.size() > 3 ? ", " : " ") + std::string(name) + " " + std::to_string(*n);
            };
            part("interstitial", x.interstitial);
            part("rewarded", x.rewarded);
            part("secondInterstitial", x.secondInterstitial);
            return out;
          },
          [](const UrlsExpect& x) {
            std::string out = "urls [";
            for (std::size_t i = 0; i < x.urls.size(); ++i)
              out += (i ? ", " : "") + quote(x.urls[i]);
            return out + "]";
          },
          [](const QuitExpect& x) { return std::string("quit ") + (x.value ? "true" : "false"); },
          [](const AnimatorExpect& x) {
            std::string out = "animator " + x.path + " layer " + std::to_string(x.layer);
            if (x.state) out += " state " + quote(*x.state);
            for (const auto& [k, b] : x.bools) out += " " + k + "=" + (b ? "true" : "false");
            for (const auto& [k, i] : x.ints) out += " " + k + "=" + std::to_string(i);
            for (const auto& [k, f] : x.floats) out += " " + k + "=" + formatNumber(f);
            return out;
          },
      },
      e);
}

int lineOf(const Expectation& e) {
  return std::visit([](const auto& x) { return x.line; }, e);
}

int lineOf(const Step& s) {
  return std::visit([](const auto& x) { return x.line; }, s);
}

std::string_view stepKind(const Step& s) {
  static constexpr std::string_view kNames[] = {"wait",  "frames", "until",   "hold", "release",
                                                "press", "device", "axis",    "drag", "drop",
                                                "click", "call",   "start",   "set",  "move",
                                                "show",  "hide",   "destroy", "load", "expect"};
  static_assert(std::size(kNames) == std::variant_size_v<Step>);
  return kNames[s.index()];
}

std::optional<Scenario> parseScenario(std::string_view text, const std::filesystem::path& file,
                                      Diagnostics& diags) {
  const std::size_t before = diags.count();
  YamlDocument doc = YamlDocument::fromText(text, file.string(), diags);
  Scenario out;
  out.path = file;
  if (doc.root().present()) ScenarioParser(diags, file).parse(doc.root(), out);
  if (diags.count() != before) return std::nullopt;
  return out;
}

std::optional<Scenario> parseScenario(const std::filesystem::path& file, Diagnostics& diags) {
  const std::size_t before = diags.count();
  YamlDocument doc = YamlDocument::fromFile(file, diags);
  Scenario out;
  out.path = file;
  if (doc.root().present()) ScenarioParser(diags, file).parse(doc.root(), out);
  if (diags.count() != before) return std::nullopt;
  return out;
}

}  // namespace sf
