/*
 * Writes trace events to the stream piece by piece, as text lines or JSON objects. An event starts
 * with `head`, which in JSON leaves the object open; `event` or `result` then adds its fields and
 * the closing brace. Caller text goes through `writeEscaped`, except the kind in the text form,
 * which is written as given.
 */
#include "app/Trace.h"

#include <cstdio>

#include "platform/core/Runtime.h"

namespace sf {

namespace {

/// Writes `text` with what its form cannot hold escaped: in both forms line breaks, tabs and
/// other control characters (so an event stays one line), in JSON also quotes and backslashes,
/// each in that form's own notation (`\x01` in text, `\u0001` in JSON).
void writeEscaped(std::ostream& out, std::string_view text, TraceFormat form) {
  const bool json = form == TraceFormat::Jsonl;
  for (char c : text) {
    // Compared as unsigned, bytes from 0x80 up (UTF-8 text) pass through unchanged; a signed char
    // would make them negative and so count as control characters.
    unsigned char u = static_cast<unsigned char>(c);
    if (json && (c == '"' || c == '\\'))
      out << '\\' << c;
    else if (c == '\n')
      out << "\\n";
    else if (c == '\r')
      out << "\\r";
    else if (c == '\t')
      out << "\\t";
    else if (u < 0x20 || u == 0x7f) {
      char esc[8];
      std::snprintf(esc, sizeof esc, json ? "\\u%04x" : "\\x%02x", u);
      out << esc;
    } else {
      out << c;
    }
  }
}

void writeJsonString(std::ostream& out, std::string_view text) {
  out << '"';
  writeEscaped(out, text, TraceFormat::Jsonl);
  out << '"';
}

}  // namespace

std::optional<TraceFormat> traceFormatFromName(std::string_view name) {
  if (name == "text") return TraceFormat::Text;
  if (name == "jsonl") return TraceFormat::Jsonl;
  return std::nullopt;
}

void Trace::head(std::string_view kind) {
  // A negative frame count, before the first frame, is written as 0.
  long long frame = runtime_.frameCount() < 0 ? 0 : runtime_.frameCount();
  char buf[80];
  if (format_ == TraceFormat::Text) {
    std::snprintf(buf, sizeof buf, "%lld %.3f ", frame, runtime_.unscaledTime());
    out_ << buf << kind << ' ';
  } else {
    std::snprintf(buf, sizeof buf, "{\"frame\": %lld, \"time\": %.3f, \"kind\": ", frame,
                  runtime_.unscaledTime());
    out_ << buf;
    writeJsonString(out_, kind);
  }
}

void Trace::event(std::string_view kind, std::string_view text,
                  std::initializer_list<TraceField> fields) {
  head(kind);
  // The text form ignores `fields`, so whatever it should show must already be in `text`.
  if (format_ == TraceFormat::Text) {
    writeEscaped(out_, text, TraceFormat::Text);
    out_ << '\n';
    return;
  }
  for (const TraceField& f : fields) {
    out_ << ", ";
    writeJsonString(out_, f.key);
    out_ << ": ";
    if (auto s = std::get_if<std::string_view>(&f.value))
      writeJsonString(out_, *s);
    else if (auto i = std::get_if<std::int64_t>(&f.value))
      out_ << *i;
    else
      out_ << (std::get<bool>(f.value) ? "true" : "false");
  }
  out_ << "}\n";
}

void Trace::result(int passed, int failed) {
  // The text count has no frame, time or kind before it, so `head` is called only for JSON.
  if (format_ == TraceFormat::Text) {
    out_ << passed << " passed, " << failed << " failed\n";
    return;
  }
  head("result");
  out_ << ", \"passed\": " << passed << ", \"failed\": " << failed << "}\n";
}

}  // namespace sf
