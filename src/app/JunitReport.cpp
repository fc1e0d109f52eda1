/*
 * Writes scenario results as one XML string. A first pass over the cases adds up times and counts
 * failed and unreadable ones, because the opening tags carry those totals before any case is
 * written. A second pass writes the cases with their errors, failures and trace. Names, paths,
 * messages and traces go through the escaping helper before they enter the markup.
 */
#include "app/JunitReport.h"

#include <cstdio>

namespace sf {

namespace {

/// Text for XML content and attribute values: the five markup characters as entities, and
/// control characters that XML 1.0 cannot hold written as `\xNN`.
std::string xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters and pass
    // through as they are.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Tab, line feed and carriage return are allowed in XML 1.0 and stay. Byte 0x1b becomes
        // the four visible characters \x1b.
        if ((u < 0x20 && c != '\n' && c != '\t' && c != '\r') || u == 0x7f) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\x%02x", u);
          out += esc;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s);
  return buf;
}

/// A failure's place: `FILE:LINE` (just the file when the line is not known).
std::string place(const JunitCase& c, int line) {
  return c.file.string() + (line > 0 ? ":" + std::to_string(line) : std::string());
}

}  // namespace

std::string junitReport(const std::string& suite, const std::vector<JunitCase>& cases) {
  // These count cases, not messages: a case with three failed expectations adds one failure. A
  // case with an error adds to the errors alone, even if its result also has failures.
  int failures = 0, errors = 0;
  double total = 0;
  for (const JunitCase& c : cases) {
    total += c.seconds;
    if (!c.error.empty())
      ++errors;
    else if (c.result.failed > 0)
      ++failures;
  }
  // Both the outer and the inner element use this text, since the report holds a single suite and
  // their totals are equal.
  const std::string counts = "tests=\"" + std::to_string(cases.size()) + "\" failures=\"" +
                             std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
                             "\" time=\"" + seconds(total) + "\"";
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<testsuites name=\"" + xml(suite) + "\" " + counts + ">\n";
  out += "  <testsuite name=\"" + xml(suite) + "\" " + counts + ">\n";
  for (const JunitCase& c : cases) {
    out += "    <testcase name=\"" + xml(c.name) + "\" classname=\"" + xml(c.className) +
           "\" file=\"" + xml(c.file.string()) + "\" time=\"" + seconds(c.seconds) + "\">\n";
    if (!c.error.empty()) {
      // The attribute gets the first line and the element body the full text. Without a line break
      // find() returns npos, and substr() then takes everything.
      const std::string first = c.error.substr(0, c.error.find('\n'));
      out += "      <error type=\"unreadable\" message=\"" + xml(first) + "\">" + xml(c.error) +
             "</error>\n";
    }
    // One element is written per failure, so a case can hold more of them than it adds to the
    // suite's count.
    for (const RunFailure& f : c.result.failures) {
      const std::string where = place(c, f.line);
      out += "      <failure type=\"expectation\" message=\"" + xml(where + ": " + f.message) +
             "\">" + xml(where + ": " + f.message) + "</failure>\n";
    }
    // A run stopped without saying why (the window closed, say) still fails its case.
    if (c.error.empty() && c.result.failed > 0 && c.result.failures.empty())
      out += "      <failure type=\"expectation\" message=\"" + xml(place(c, 0)) +
             ": the run failed\"/>\n";
    out += "      <system-out>" + xml(c.trace) + "</system-out>\n";
    out += "    </testcase>\n";
  }
  out += "  </testsuite>\n</testsuites>\n";
  return out;
}

}  // namespace sf
