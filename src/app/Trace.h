#pragma once
// The run's trace: one line per event on one stream and nothing else there, in one of two
// forms. The text form is `<frame> <seconds> <kind> <text>`; the JSON Lines form writes each
// event as one JSON object, `{"frame": N, "time": S, "kind": K, ...}` followed by the event's
// own fields in a fixed order. `frame` counts from 0 and the time is unscaled run time with
// three decimals, so the same run prints the same bytes on every machine in either form.
// The last line is the count of expectations: `N passed, M failed`, or in JSON Lines
// `{"frame": N, "time": S, "kind": "result", "passed": N, "failed": M}`.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

namespace sf {

class Runtime;

enum class TraceFormat { Text, Jsonl };
/// The format named `text` or `jsonl`, or nothing.
std::optional<TraceFormat> traceFormatFromName(std::string_view name);

/// One field of an event in the JSON Lines form: a text, a whole number or a flag.
struct TraceField {
  std::string_view key;
  std::variant<std::string_view, std::int64_t, bool> value;
};

class Trace {
 public:
  Trace(std::ostream& out, const Runtime& runtime, TraceFormat format = TraceFormat::Text)
      : out_(out), runtime_(runtime), format_(format) {}

  /// One event: `text` is what the text form writes after the kind, `fields` what the JSON
  /// Lines form writes after frame, time and kind.
  void event(std::string_view kind, std::string_view text,
             std::initializer_list<TraceField> fields);
  /// An event whose only field is its text.
  void line(std::string_view kind, std::string_view text) { event(kind, text, {{"text", text}}); }
  /// The closing count of expectations.
  void result(int passed, int failed);

  TraceFormat format() const { return format_; }

 private:
  void head(std::string_view kind);

  std::ostream& out_;
  const Runtime& runtime_;
  TraceFormat format_;
};

}  // namespace sf
