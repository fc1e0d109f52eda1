/*
 * Formats an event as a single line on the borrowed stream, taking frame and time from the runtime
 * at the moment of the call. Only `text` is escaped; `kind` goes out as given.
 */
#include "app/Trace.h"

#include <cstdio>

#include "platform/core/Runtime.h"

namespace sf {

void Trace::line(std::string_view kind, std::string_view text) {
  // A negative count, before any frame is counted, prints as 0.
  long long frame = runtime_.frameCount() < 0 ? 0 : runtime_.frameCount();
  char head[64];
  std::snprintf(head, sizeof head, "%lld %.3f ", frame, runtime_.unscaledTime());
  out_ << head << kind << ' ';
  // One event, one line: control characters in names and texts are written escaped.
  for (char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the `< 0x20`
    // test; unsigned, it is written through unchanged.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n')
      out_ << "\\n";
    else if (c == '\r')
      out_ << "\\r";
    else if (c == '\t')
      out_ << "\\t";
    else if (u < 0x20 || u == 0x7f) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", u);
      out_ << esc;
    } else {
      out_ << c;
    }
  }
  out_ << '\n';
}

}  // namespace sf
