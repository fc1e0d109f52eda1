#pragma once
// Error reports of the file readers. A reader keeps going after an error so that one pass
// reports every fault of a file; the caller loads nothing when any error was reported.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

/// One error in a data file.
struct Diagnostic {
  std::string file;        ///< the file as the user named it
  int line = 0;            ///< 1-based; 0 when unknown
  int column = 0;          ///< 1-based; 0 when unknown
  std::string objectPath;  ///< scene object path the error is about, or empty
  std::string field;       ///< field or key the error is about, or empty
  std::string message;     ///< what is wrong, e.g. "expected a number, found a list"
  /// Free-form location printed before the object and field when not empty, for files
  /// whose parts are not scene objects, e.g. "steps[3] (until)".
  std::string where;
};

/// Where in a file's structure a value sits; readers copy it into the diagnostics they add.
struct DiagnosticContext {
  std::string where;
  std::string objectPath;
  std::string field;

  /// The same context naming another field.
  DiagnosticContext withField(std::string name) const;
};

/// Collects the errors of one or more files, in the order they were found.
class Diagnostics {
 public:
  /// At most this many diagnostics are kept; later ones are counted but dropped, so a
  /// pathological file cannot flood memory or the terminal.
  static constexpr std::size_t kMaxKept = 500;

  void add(Diagnostic d);
  void add(std::string file, int line, int column, const DiagnosticContext& context,
           std::string message);

  bool empty() const { return total_ == 0; }
  /// Every diagnostic added, including dropped ones.
  std::size_t count() const { return total_; }
  const std::vector<Diagnostic>& all() const { return kept_; }
  void clear();

  /// One line per diagnostic, each ending in '\n', e.g.
  /// `scenes/level4.yaml:12:9: object 'Canvas/YouWon', field 'youwonpanel': expected a
  /// scene object path, found a number`. Unknown line or column and empty parts are left out.
  std::string format() const;
  static std::string format(const Diagnostic& d);
  /// Every diagnostic on one line, separated by "; ", for a log line.
  std::string formatOneLine() const;

 private:
  std::vector<Diagnostic> kept_;
  std::size_t total_ = 0;
};

/// Case-insensitive edit distance (insertions, deletions, substitutions and swaps of two
/// neighbouring letters each cost one).
int editDistance(std::string_view a, std::string_view b);

/// Up to `max` names of `valid` close to `wrong`, closest first (ties in the order of
/// `valid`). A name is close when its case-insensitive edit distance is at most a third of
/// the longer length (at least 1, at most 3), or when one contains the other and the shorter
/// has at least 3 letters. A name equal to `wrong` is never suggested.
std::vector<std::string> closestNames(std::string_view wrong, std::span<const std::string> valid,
                                      int max = 3);

/// `message` followed by ` (did you mean 'X', 'Y' or 'Z'?)`, or unchanged when there is no
/// suggestion.
std::string withSuggestions(std::string message, std::span<const std::string> suggestions);

/// `message` with the names of `valid` closest to `wrong` appended as above.
std::string withSuggestions(std::string message, std::string_view wrong,
                            std::span<const std::string> valid);

}  // namespace sf
