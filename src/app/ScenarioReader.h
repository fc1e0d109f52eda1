#pragma once
// The readers a scenario's steps and expectations are parsed with, and the dispatch that
// picks the type to parse by its name. Each reader reports its own faults (file, line,
// column, the step and the field) and answers nothing when there was one.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Scenario.h"
#include "platform/io/YamlReader.h"

namespace sf {

/// What the language table says of one step or expectation for its JSON Schema: its name,
/// the schema of the value under the name, and the keys that may stand beside it with their
/// schemas and which of them must be given.
struct FormSchema {
  std::string_view name;
  std::string_view value;
  std::span<const std::string_view> keys, keySchemas, required;
};
/// Every step, in the language's order.
std::vector<FormSchema> stepSchemas();
/// Every expectation, in the language's order.
std::vector<FormSchema> expectationSchemas();

class ScenarioReader {
 public:
  using Ctx = DiagnosticContext;

  /// `document` is the file being read, which values keep (see ScenarioValue).
  ScenarioReader(Diagnostics& diags, std::filesystem::path base,
                 std::shared_ptr<const YamlDocument> document)
      : d_(diags), base_(std::move(base)), document_(std::move(document)) {}

  Diagnostics& diags() const { return d_; }
  /// The advertising kinds, as `ads` names them: interstitial, rewarded, secondInterstitial.
  static const std::vector<std::string>& adKinds();
  /// What `trace` may name: log, scenes, active, ads, sequences, sounds.
  static const std::vector<std::string>& traceKinds();
  /// The settings a scenario file may give: build, scene, frameRate, ...
  static const std::vector<std::string>& topKeys();
  /// A relative path read against the scenario's folder.
  std::filesystem::path resolve(const std::string& text) const;

  /// A non-empty text naming something: a path, a component, a key.
  std::optional<std::string> name(const YamlNode& n, const Ctx& c) const;
  /// A whole number from 0 to `max`.
  std::optional<int> count(const YamlNode& n, const Ctx& c,
                           int max = std::numeric_limits<int>::max()) const;
  /// A number a float holds: finite and within a float's range, as in a scene's float field.
  std::optional<double> number(const YamlNode& n, const Ctx& c) const;
  /// Such a number of at least 0.
  std::optional<double> nonNegative(const YamlNode& n, const Ctx& c) const;
  /// A time from 0 to ScenarioLimits::kMaxSeconds.
  std::optional<double> seconds(const YamlNode& n, const Ctx& c) const;
  /// A virtual axis value from -1 to 1.
  std::optional<double> axisValue(const YamlNode& n, const Ctx& c) const;
  std::optional<std::int64_t> seed(const YamlNode& n, const Ctx& c) const;
  std::optional<InputDevice> device(const YamlNode& n, const Ctx& c) const;
  std::optional<PrefValue> prefValue(const YamlNode& n, const Ctx& c) const;
  std::optional<AdStock> adStock(const YamlNode& n, const Ctx& c) const;
  /// A value for a component field, kept as written; the run converts it to the field's type.
  ScenarioValue value(const YamlNode& n) const;

  /// A mapping with these keys: reports a wrong form, unknown keys and missing ones.
  bool shape(const YamlNode& n, const Ctx& c, std::string_view form,
             std::initializer_list<std::string_view> required,
             std::initializer_list<std::string_view> optional = {}) const;
  /// A path given as a text or as `{object: PATH}`.
  std::optional<std::string> pathForm(const YamlNode& n, const Ctx& c) const;
  /// The names under these keys of a mapping (`object`, `component`), in the order of `keys`;
  /// every key is read, so each fault is reported.
  std::optional<std::vector<std::string>> names(const YamlNode& n, const Ctx& c,
                                                std::initializer_list<std::string_view> keys) const;

  /// A mapping of names to values read by `read`, in file order.
  template <class T, class Read>
  std::optional<std::vector<std::pair<std::string, T>>> namedValues(const YamlNode& n, const Ctx& c,
                                                                    Read read) const {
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

  /// An expectation mapping such as `{log: TEXT, count: 2}`. In an `until`, `timeout` is given
  /// and receives the time limit written beside the form (`within` or `timeout`).
  std::optional<Expectation> expectation(const YamlNode& n, const Ctx& c, double* timeout) const;
  /// One list item of `steps`, the index counting from 0.
  std::optional<Step> step(const YamlNode& item, std::size_t index) const;
  /// The whole file: its settings and steps.
  void scenario(const YamlNode& root, Scenario& out) const;

 private:
  Diagnostics& d_;
  std::filesystem::path base_;
  std::shared_ptr<const YamlDocument> document_;
};

/// One step or expectation being parsed: the value under its name (`wait: VALUE`), the
/// mapping it stands in (whose other keys are its own, such as `count` beside `log`), where
/// faults are reported and the readers.
class ScenarioItem {
 public:
  ScenarioItem(const ScenarioReader& reader, YamlNode value, YamlNode node,
               DiagnosticContext context)
      : read(reader), value(value), node(node), ctx(std::move(context)), line(node.line()) {}

  const ScenarioReader& read;
  YamlNode value;
  YamlNode node;
  DiagnosticContext ctx;
  int line;

  Diagnostics& diags() const { return read.diags(); }
  /// The context naming another field.
  DiagnosticContext field(std::string_view key) const { return ctx.withField(std::string(key)); }
  /// The key beside the name, or an absent node.
  YamlNode get(std::string_view key) const { return node.get(key); }
  /// The key beside the name, or an absent node and a "missing key" error.
  YamlNode require(std::string_view key) const { return node.require(key, diags(), field(key)); }
  /// When the key beside the name is given, what `read(node, context)` makes of it, and `ok`
  /// turns false when that is nothing; when it is not given, nothing.
  template <class Read>
  auto optional(std::string_view key, bool& ok, Read read) const {
    const YamlNode n = get(key);
    decltype(read(n, ctx)) v;
    if (!n) return v;
    v = read(n, field(key));
    ok = ok && v.has_value();
    return v;
  }
  /// The value under the name as a non-empty text.
  std::optional<std::string> name() const { return read.name(value, ctx); }
};

}  // namespace sf
