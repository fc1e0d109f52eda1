/*
 * Turns the YAML tree of a scenario into a `Scenario`, reporting problems to `d_` with the place
 * they were found. `scenario` walks the top keys and hands each list item to `step`, which picks
 * an alternative of the `Step` variant by the item's key and calls that type's `parse`.
 * `expectation` does the same for the `Expectation` variant, and also settles which form is meant
 * when several names appear. Both rely on the tables in `Language`, built at compile time from the
 * types themselves. After a problem the reader mostly goes on, so one pass can report several.
 */
#include "app/ScenarioReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sf {

namespace {

// `scenario` checks the root mapping against this list, so a new top key has to be added here as
// well as read there.
const std::vector<std::string> kTopKeys = {"build",  "scene",        "frameRate",      "seed",
                                           "device", "prefs",        "prefsFile",      "ads",
                                           "trace",  "failOnErrors", "expectedErrors", "steps"};
// The order is tied to the `slots` array in `scenario`, which pairs the two by index.
const std::vector<std::string> kAdKinds = {"interstitial", "rewarded", "secondInterstitial"};
// A position in this list is cast to `TraceKind`, so the order has to follow that enum.
const std::vector<std::string> kTraceKinds = {"log", "scenes",    "active",
                                              "ads", "sequences", "sounds"};
// A position in this list is cast to `InputDevice`, so the order has to follow that enum.
const std::vector<std::string> kDevices = {"keyboard", "gamepad", "touch"};

/// The keys a type lets stand beside its name.
template <class T>
constexpr std::span<const std::string_view> keysOf() {
  // `kKeys` is optional in a form's type; a type without it gets an empty span and takes no key
  // beside its name.
  if constexpr (requires { T::kKeys; })
    return T::kKeys;
  else
    return {};
}

template <class T>
constexpr std::span<const std::string_view> keySchemasOf() {
  if constexpr (requires { T::kKeySchemas; }) {
    // Keys and schemas are paired by index, so a differing length stops the build, as does a type
    // with keys but no schemas.
    static_assert(T::kKeySchemas.size() == T::kKeys.size(),
                  "one schema for each key beside the name");
    return T::kKeySchemas;
  } else {
    static_assert(keysOf<T>().empty(), "the keys beside the name need their schemas (kKeySchemas)");
    return {};
  }
}

template <class T>
constexpr std::span<const std::string_view> requiredOf() {
  if constexpr (requires { T::kRequired; })
    return T::kRequired;
  else
    return {};
}

template <class Variant, class T>
std::optional<Variant> parseAs(const ScenarioItem& in) {
  // Wraps the type's own result in the variant. This gives each parser the same signature, which
  // lets them sit in one table of function pointers.
  if (auto x = T::parse(in)) return Variant(std::move(*x));
  return std::nullopt;
}

/// What the parser knows of a variant of the language (`Step`, `Expectation`): each
/// alternative's name, the keys beside it and its parser, in the variant's order.
template <class Variant>
struct Language;

template <class... Ts>
struct Language<std::variant<Ts...>> {
  using Variant = std::variant<Ts...>;
  using Parser = std::optional<Variant> (*)(const ScenarioItem&);
  static constexpr std::size_t kSize = sizeof...(Ts);
  // This table, `kKeys` and `kParsers` expand the same pack in the same order, so one index fits
  // all three and also equals the variant's `index()`.
  static constexpr std::array<std::string_view, kSize> kNames{Ts::kName...};
  static constexpr std::array<std::span<const std::string_view>, kSize> kKeys{keysOf<Ts>()...};
  static constexpr std::array<Parser, kSize> kParsers{&parseAs<Variant, Ts>...};

  static std::vector<FormSchema> schemas() {
    return {
        FormSchema{Ts::kName, Ts::kSchema, keysOf<Ts>(), keySchemasOf<Ts>(), requiredOf<Ts>()}...};
  }

  // `find` stops at the first match, so a second alternative of the same name could never be
  // reached; the assertion below turns that into a build error.
  static constexpr bool namesAreDistinct() {
    for (std::size_t i = 0; i < kSize; ++i)
      for (std::size_t j = i + 1; j < kSize; ++j)
        if (kNames[i] == kNames[j]) return false;
    return true;
  }
  static_assert(namesAreDistinct(), "two alternatives of the language share a name");

  /// The index of the alternative of this name, or kSize.
  static std::size_t find(std::string_view name) {
    // An unknown name gives end minus begin, which is kSize. Callers have to test for that before
    // they index a table.
    return static_cast<std::size_t>(std::find(kNames.begin(), kNames.end(), name) - kNames.begin());
  }
  static bool has(std::size_t index, std::string_view key) {
    const auto keys = kKeys[index];
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  }
  /// The names as texts, for suggestions.
  static const std::vector<std::string>& names() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> list(kNames.begin(), kNames.end());
    return list;
  }
};

using Steps = Language<Step>;
using Forms = Language<Expectation>;

}  // namespace

// Works because `kNames` follows the order of the variant's alternatives.
std::string_view stepKind(const Step& s) { return Steps::kNames[s.index()]; }

std::vector<FormSchema> stepSchemas() { return Steps::schemas(); }
std::vector<FormSchema> expectationSchemas() { return Forms::schemas(); }

// --- small readers ---------------------------------------------------------------------------

const std::vector<std::string>& ScenarioReader::adKinds() { return kAdKinds; }
const std::vector<std::string>& ScenarioReader::traceKinds() { return kTraceKinds; }
const std::vector<std::string>& ScenarioReader::topKeys() { return kTopKeys; }

// Relative paths count from `base_`: with a base of `a/b`, `../c` becomes `a/c`. The clean-up is
// purely on the text, so the file need not exist and symbolic links are not followed.
std::filesystem::path ScenarioReader::resolve(const std::string& text) const {
  std::filesystem::path p(text);
  if (p.is_absolute()) return p.lexically_normal();
  return (base_ / p).lexically_normal();
}

std::optional<std::string> ScenarioReader::name(const YamlNode& n, const Ctx& c) const {
  auto s = n.readString(d_, c);
  if (s && s->empty()) {
    n.report(d_, c, "expected a name, found an empty text");
    return std::nullopt;
  }
  return s;
}

std::optional<int> ScenarioReader::count(const YamlNode& n, const Ctx& c, int max) const {
  return n.readInt(d_, c, 0, max);
}

std::optional<double> ScenarioReader::number(const YamlNode& n, const Ctx& c) const {
  auto v = n.readFloat(d_, c);
  // Values are read as doubles but must fit a float: 1e38 passes, 1e39 is reported. The test is on
  // the magnitude, so large negative numbers are caught too.
  if (v && std::abs(*v) > static_cast<double>(std::numeric_limits<float>::max())) {
    n.report(d_, c, "the number " + n.text() + " is too large for a float");
    return std::nullopt;
  }
  return v;
}

std::optional<double> ScenarioReader::nonNegative(const YamlNode& n, const Ctx& c) const {
  auto v = number(n, c);
  if (v && *v < 0) {
    n.report(d_, c, "expected a number of at least 0, found " + n.describe());
    return std::nullopt;
  }
  return v;
}

// The checks build on each other: `number` bounds the magnitude, `nonNegative` refuses values
// below 0, and this adds the upper limit. The first to fail reports and returns nothing, so a
// value gets one report.
std::optional<double> ScenarioReader::seconds(const YamlNode& n, const Ctx& c) const {
  auto v = nonNegative(n, c);
  if (v && *v > ScenarioLimits::kMaxSeconds) {
    n.report(d_, c,
             "the number " + n.text() + " is over the limit of " +
                 std::to_string(static_cast<int>(ScenarioLimits::kMaxSeconds)) +
                 " seconds (one day)");
    return std::nullopt;
  }
  return v;
}

std::optional<double> ScenarioReader::axisValue(const YamlNode& n, const Ctx& c) const {
  auto v = n.readFloat(d_, c);
  if (v && (*v < -1 || *v > 1)) {
    n.report(d_, c, "expected an axis value from -1 to 1, found " + n.describe());
    return std::nullopt;
  }
  return v;
}

std::optional<std::int64_t> ScenarioReader::seed(const YamlNode& n, const Ctx& c) const {
  if (auto v = n.asInt()) return v;
  n.report(d_, c, "expected a whole number, found " + n.describe());
  return std::nullopt;
}

std::optional<InputDevice> ScenarioReader::device(const YamlNode& n, const Ctx& c) const {
  auto t = n.readString(d_, c);
  if (!t) return std::nullopt;
  const auto it = std::find(kDevices.begin(), kDevices.end(), *t);
  // The test has to come before the cast below, since the end position is no device.
  if (it == kDevices.end()) {
    n.report(d_, c,
             withSuggestions("unknown device '" + *t + "'; expected keyboard, gamepad or touch", *t,
                             kDevices));
    return std::nullopt;
  }
  return static_cast<InputDevice>(it - kDevices.begin());
}

bool ScenarioReader::shape(const YamlNode& n, const Ctx& c, std::string_view form,
                           std::initializer_list<std::string_view> required,
                           std::initializer_list<std::string_view> optional) const {
  if (!n.isMap()) {
    n.report(d_, c, "expected " + std::string(form) + ", found " + n.describe());
    return false;
  }
  std::vector<std::string> known(required.begin(), required.end());
  known.insert(known.end(), optional.begin(), optional.end());
  // Unknown keys do not stop the check: missing ones are reported in the same pass, and either
  // makes the result false.
  bool ok = n.checkKeys(known, d_, c);
  for (std::string_view key : required) {
    if (!n.has(key)) {
      n.report(d_, c, "missing key '" + std::string(key) + "' in " + std::string(form));
      ok = false;
    }
  }
  return ok;
}

std::optional<std::vector<std::string>> ScenarioReader::names(
    const YamlNode& n, const Ctx& c, std::initializer_list<std::string_view> keys) const {
  std::vector<std::string> out;
  bool ok = true;
  // Goes on after a bad name so that each one is reported. The empty placeholder keeps the list in
  // step with `keys`, but such a list is never returned.
  for (std::string_view key : keys) {
    auto s = name(n.get(key), c.withField(std::string(key)));
    ok = ok && s;
    out.push_back(s.value_or(""));
  }
  if (!ok) return std::nullopt;
  return out;
}

// Accepts a plain path or the mapping `{object: PATH}`; both end in `name`, so an empty path is
// refused either way.
std::optional<std::string> ScenarioReader::pathForm(const YamlNode& n, const Ctx& c) const {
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

// Nothing is converted or checked here; the node is passed on together with `document_`.
ScenarioValue ScenarioReader::value(const YamlNode& n) const { return {n, document_}; }

std::optional<PrefValue> ScenarioReader::prefValue(const YamlNode& n, const Ctx& c) const {
  if (n.isScalar()) {
    // Quotes are tested first because they decide the kind: "5" in quotes is stored as a text, a
    // bare 5 as an integer. A bare true or 1.5 is refused rather than stored as a text, while a
    // bare word is taken as one.
    if (n.quoted()) return PrefValue{n.text()};
    if (auto i = n.asInt()) return PrefValue{*i};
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

std::optional<AdStock> ScenarioReader::adStock(const YamlNode& n, const Ctx& c) const {
  // `true` gives the mode Always and `false` the default stock. A number such as 3 gives a stock
  // of 3, and 0 gives the same default as `false`.
  if (auto b = n.asBool()) return *b ? AdStock{AdStock::Mode::Always, 0} : AdStock{};
  if (auto i = n.asInt(); i && !n.quoted()) {
    // The value arrives as 64 bits; this range check is what makes the cast to int below lossless.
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

// --- the dispatch by name --------------------------------------------------------------------

std::optional<Expectation> ScenarioReader::expectation(const YamlNode& n, const Ctx& c,
                                                       double* timeout) const {
  if (!n.isMap()) {
    n.report(d_, c, "expected an expectation such as {active: PATH}, found " + n.describe());
    return std::nullopt;
  }
  // Holds the form names among the mapping's keys, in the order they are written. Other keys,
  // including misspelt ones, are left for `checkKeys` further down.
  std::vector<std::size_t> candidates;
  for (const YamlNode::Entry& e : n.entries())
    if (std::size_t f = Forms::find(e.key.text()); f < Forms::kSize) candidates.push_back(f);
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
      key.report(
          d_, c,
          withSuggestions("unknown expectation '" + key.text() + "'", key.text(), Forms::names()));
    }
    return std::nullopt;
  }
  // `{log: X, count: 2}` names two forms; the one whose extra keys cover the others wins.
  std::size_t chosen = Forms::kSize;
  int fits = 0;
  for (std::size_t f : candidates) {
    // For `{log: X, count: 2}`, log wins because count is among its extra keys, while count has no
    // key log. A single candidate covers itself, so it always fits.
    const bool covers = std::all_of(candidates.begin(), candidates.end(), [&](std::size_t o) {
      return o == f || Forms::has(f, Forms::kNames[o]);
    });
    if (covers) {
      chosen = f;
      ++fits;
    }
  }
  // None fits when the names are unrelated, and several fit when each allows the others. One
  // candidate alone never gets here, so `candidates[1]` exists.
  if (fits != 1) {
    n.report(d_, c,
             "an expectation checks one thing; found '" +
                 std::string(Forms::kNames[candidates[0]]) + "' and '" +
                 std::string(Forms::kNames[candidates[1]]) + "'");
    return std::nullopt;
  }
  const std::string name(Forms::kNames[chosen]);
  std::vector<std::string> known(Forms::kKeys[chosen].begin(), Forms::kKeys[chosen].end());
  known.push_back(name);
  // A form with a `within` of its own (a tolerance) leaves the time limit to `timeout`.
  const bool tolerance = Forms::has(chosen, "within");
  // `timeout` is null when the caller allows no time limit; the two limit keys are then not added
  // to the known ones.
  if (timeout) {
    if (!tolerance) known.push_back("within");
    known.push_back("timeout");
  }
  bool ok = n.checkKeys(known, d_, c);
  if (timeout) {
    // An empty node tests as false, so a tolerance is not mistaken for a time limit and does not
    // clash with a `timeout` beside it.
    const YamlNode within = tolerance ? YamlNode() : n.get("within");
    const YamlNode limit = n.get("timeout");
    if (within && limit) {
      limit.report(d_, c.withField("timeout"), "give either 'within' or 'timeout', not both");
      ok = false;
    } else if (within || limit) {
      // `*timeout` is written only for a valid limit; otherwise the caller's value stays.
      const YamlNode given = within ? within : limit;
      if (auto s = seconds(given, c.withField(within ? "within" : "timeout")))
        *timeout = *s;
      else
        ok = false;
    }
  }
  // The parser runs even when the keys were at fault, so that problems in the value are reported
  // too; the result is dropped afterwards.
  auto e = Forms::kParsers[chosen](ScenarioItem(*this, n.get(name), n, c.withField(name)));
  if (!ok || !e) return std::nullopt;
  return e;
}

std::optional<Step> ScenarioReader::step(const YamlNode& item, std::size_t index) const {
  // The index counts from 0, so the first step is reported as steps[0].
  Ctx c{"steps[" + std::to_string(index) + "]", "", ""};
  if (!item.isMap() || item.size() == 0) {
    std::string message = "expected a step such as {wait: 1}, found " + item.describe();
    // Catches a step name written without a value, such as a bare `wait`, and shows how to write
    // it.
    if (item.isScalar() && Steps::find(item.text()) < Steps::kSize)
      message += " (write '" + item.text() + ": VALUE')";
    item.report(d_, c, std::move(message));
    return std::nullopt;
  }
  std::vector<YamlNode::Entry> kinds;
  for (const YamlNode::Entry& e : item.entries())
    if (Steps::find(e.key.text()) < Steps::kSize) kinds.push_back(e);
  if (kinds.empty()) {
    const YamlNode key = item.entry(0).key;
    key.report(d_, c,
               withSuggestions("unknown step '" + key.text() + "'", key.text(), Steps::names()));
    return std::nullopt;
  }
  // Unlike an expectation, a step has no rule for choosing between two names, so a second one is
  // refused and the report points at it.
  if (kinds.size() > 1) {
    kinds[1].key.report(d_, c,
                        "a step does one thing; found '" + kinds[0].key.text() + "' and '" +
                            kinds[1].key.text() + "'");
    return std::nullopt;
  }
  const std::string kind = kinds[0].key.text();
  // From here on reports name the kind as well, as in `steps[2] (wait)`.
  c.where += " (" + kind + ")";
  bool ok = true;
  // No key may stand beside the step's name, so what belongs to a step goes inside its value. All
  // extra keys are reported, not just the first.
  for (const YamlNode::Entry& e : item.entries()) {
    if (e.key.text() == kind) continue;
    std::string message = "unknown key '" + e.key.text() + "' beside '" + kind + "'";
    if (kind == UntilStep::kName && (e.key.text() == "within" || e.key.text() == "timeout"))
      message += " (it belongs inside the until's mapping: {log: TEXT, within: 10})";
    e.key.report(d_, c, std::move(message));
    ok = false;
  }
  // Parsed before `ok` is tested, so faults in the value are reported along with the stray keys.
  // The lookup cannot miss, since `kinds` holds known names only.
  auto s = Steps::kParsers[Steps::find(kind)](ScenarioItem(*this, kinds[0].value, item, c));
  if (!ok) return std::nullopt;
  return s;
}

// --- the file --------------------------------------------------------------------------------

void ScenarioReader::scenario(const YamlNode& root, Scenario& out) const {
  const Ctx top;
  if (root.isNull()) {
    root.report(d_, top, "the scenario is empty; it needs at least 'steps'");
    return;
  }
  if (!root.expectMap(d_, top, "a scenario mapping (build, scene, steps, ...)")) return;
  // The result is ignored on purpose of carrying on: an unknown key is reported, and the known
  // ones are still read.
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
  // A seed that cannot be read becomes 1, whatever `out.seed` held before.
  if (const YamlNode n = root.get("seed")) out.seed = seed(n, field("seed")).value_or(1);
  if (const YamlNode n = root.get("device")) {
    if (auto d = device(n, field("device"))) out.device = *d;
  }
  // A key with nothing after it counts as left out, here and for `ads`, `expectedErrors` and
  // `steps`.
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
      // Same order as `kAdKinds`. A kind that is not given, or cannot be read, keeps the stock
      // `out` came with.
      AdStock* slots[] = {&out.interstitial, &out.rewarded, &out.secondInterstitial};
      for (std::size_t i = 0; i < kAdKinds.size(); ++i)
        if (const YamlNode k = n.get(kAdKinds[i]))
          if (auto s = adStock(k, top.withField("ads." + kAdKinds[i]))) *slots[i] = *s;
    }
  }
  if (const YamlNode n = root.get("trace")) {
    const Ctx tc = field("trace");
    if (n.expectSequence(d_, tc, "a list of log, scenes, active, ads, sequences")) {
      // A given list replaces the one in `out` rather than adding to it, so an empty list turns
      // tracing off.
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
        // A kind named twice is kept once.
        if (!out.traces(k)) out.trace.push_back(k);
      }
    }
  }
  // A play-through is played by input alone: an error line means something in the level is
  // broken, unless the file names it.
  out.failOnErrors = out.path.filename().string().starts_with("playthrough_");
  if (const YamlNode n = root.get("failOnErrors")) {
    if (auto b = n.readBool(d_, field("failOnErrors"))) out.failOnErrors = *b;
  }
  if (const YamlNode n = root.get("expectedErrors"); n && !n.isNull()) {
    const Ctx ec = field("expectedErrors");
    if (n.expectSequence(d_, ec, "a list of texts of the error lines the run expects"))
      for (const YamlNode& e : n.elements())
        if (auto t = e.readString(d_, ec)) out.expectedErrors.push_back(*t);
  }
  if (const YamlNode n = root.get("steps"); n && !n.isNull()) {
    if (n.expectSequence(d_, field("steps"), "a list of steps")) {
      const std::vector<YamlNode> items = n.elements();
      // The index is the place in the written list, so reports stay right after a bad step. Such a
      // step is left out of `out.steps`, which can therefore be shorter than the list; `d_` holds
      // the reason.
      for (std::size_t i = 0; i < items.size(); ++i)
        if (auto s = step(items[i], i)) out.steps.push_back(std::move(*s));
    }
  }
}

}  // namespace sf
