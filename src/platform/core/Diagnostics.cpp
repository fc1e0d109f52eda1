/*
 * Collects located error messages, renders them as text and proposes near spellings for a mistyped
 * name. Adding keeps only the first kMaxKept entries but counts them all, so both list formats can
 * end with the number left out. For suggestions, closestNames ranks the valid names by
 * editDistance and withSuggestions appends them to the message.
 */
#include "platform/core/Diagnostics.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace sf {

DiagnosticContext DiagnosticContext::withField(std::string name) const {
  DiagnosticContext c = *this;
  c.field = std::move(name);
  return c;
}

void Diagnostics::add(Diagnostic d) {
  ++total_;
  if (kept_.size() < kMaxKept) kept_.push_back(std::move(d));
}

void Diagnostics::add(std::string file, int line, int column, const DiagnosticContext& context,
                      std::string message) {
  add(Diagnostic{std::move(file), line, column, context.objectPath, context.field,
                 std::move(message), context.where});
}

void Diagnostics::clear() {
  kept_.clear();
  total_ = 0;
}

std::string Diagnostics::formatOneLine() const {
  std::string out;
  for (const Diagnostic& d : kept_) {
    if (!out.empty()) out += "; ";
    out += format(d);
  }
  if (total_ > kept_.size())
    out += "; ... and " + std::to_string(total_ - kept_.size()) + " more errors";
  return out;
}

std::string Diagnostics::format(const Diagnostic& d) {
  std::string out = d.file;
  if (d.line > 0) {
    out += ':' + std::to_string(d.line);
    if (d.column > 0) out += ':' + std::to_string(d.column);
  }
  if (!out.empty()) out += ": ";
  std::string context = d.where;
  auto part = [&context](std::string text) {
    if (!context.empty()) context += ", ";
    context += text;
  };
  if (!d.objectPath.empty()) part("object '" + d.objectPath + "'");
  if (!d.field.empty()) part("field '" + d.field + "'");
  if (!context.empty()) out += context + ": ";
  out += d.message;
  return out;
}

std::string Diagnostics::format() const {
  std::string out;
  for (const Diagnostic& d : kept_) out += format(d) + '\n';
  if (total_ > kept_.size())
    out += "... and " + std::to_string(total_ - kept_.size()) + " more errors\n";
  return out;
}

namespace {

// The cast matters: tolower is undefined for negative values, which a plain char may hold for
// non-ASCII bytes.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

}  // namespace

int editDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment distance over three rolling rows.
  const std::string x = lowered(a), y = lowered(b);
  const std::size_t n = x.size(), m = y.size();
  std::vector<int> prev2(m + 1), prev(m + 1), cur(m + 1);
  // Row zero: reaching the first j characters of b from nothing takes j insertions.
  for (std::size_t j = 0; j <= m; ++j) prev[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    cur[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= m; ++j) {
      const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      // Two swapped neighbours cost one edit, not two: "form" against "from" gives 1. This looks
      // two rows back, hence the third row.
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        cur[j] = std::min(cur[j], prev2[j - 2] + 1);
    }
    // After both swaps prev holds the row just filled, prev2 the one before it, and cur the
    // oldest, free to overwrite. The result is therefore read from prev, which also covers an
    // empty a.
    std::swap(prev2, prev);
    std::swap(prev, cur);
  }
  return prev[m];
}

std::vector<std::string> closestNames(std::string_view wrong, std::span<const std::string> valid,
                                      int max) {
  struct Candidate {
    int distance;
    std::size_t order;
  };
  std::vector<Candidate> found;
  const std::string w = lowered(wrong);
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const std::string& name = valid[i];
    // An exact match is no suggestion, but a name differing only in case stays in, at distance 0.
    if (name == wrong) continue;
    const std::size_t longer = std::max(name.size(), wrong.size());
    // A third of the longer length, kept within 1 to 3: 2 letters allow 1 edit, 7 allow 2, 12
    // allow 3.
    const int limit = std::clamp(static_cast<int>(longer / 3), 1, 3);
    const int d = editDistance(wrong, name);
    bool close = d <= limit;
    // Containment rescues names too far apart in edits, such as "clip" and "audioClip" (distance
    // 5, limit 3). Requiring three characters keeps very short names from matching almost
    // everything.
    if (!close && std::min(name.size(), wrong.size()) >= 3) {
      const std::string v = lowered(name);
      close = v.find(w) != std::string::npos || w.find(v) != std::string::npos;
    }
    if (close) found.push_back({d, i});
  }
  // The stable sort leaves equally distant names in the order of the valid list.
  std::stable_sort(found.begin(), found.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  std::vector<std::string> out;
  for (const Candidate& c : found) {
    if (static_cast<int>(out.size()) >= max) break;
    // Names differing only in case from one already listed add nothing.
    if (std::find(out.begin(), out.end(), valid[c.order]) == out.end())
      out.push_back(valid[c.order]);
  }
  return out;
}

std::string withSuggestions(std::string message, std::span<const std::string> suggestions) {
  if (suggestions.empty()) return message;
  message += " (did you mean ";
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    // Two names read 'a' or 'b'; three read 'a', 'b' or 'c'.
    if (i > 0) message += i + 1 == suggestions.size() ? " or " : ", ";
    message += '\'' + suggestions[i] + '\'';
  }
  message += "?)";
  return message;
}

std::string withSuggestions(std::string message, std::string_view wrong,
                            std::span<const std::string> valid) {
  const std::vector<std::string> names = closestNames(wrong, valid);
  return withSuggestions(std::move(message), names);
}

}  // namespace sf
