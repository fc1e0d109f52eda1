#pragma once
// The runtime's log: one entry per line with its level, the frame it was written in and
// an optional context (the path of the object it concerns). Observers (the scenario
// runner's trace, tests) see every entry as it is written.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

enum class LogLevel { Info, Warning, Error };

const char* toString(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::int64_t frame = 0;
  std::string text;
  std::string context;  // object path, or empty
};

class Log {
 public:
  using Observer = std::function<void(const LogEntry&)>;

  void write(LogLevel level, std::string_view text, std::string_view context = {});
  void info(std::string_view text, std::string_view context = {}) {
    write(LogLevel::Info, text, context);
  }
  void warning(std::string_view text, std::string_view context = {}) {
    write(LogLevel::Warning, text, context);
  }
  void error(std::string_view text, std::string_view context = {}) {
    write(LogLevel::Error, text, context);
  }

  /// Notes about the runtime itself rather than the game (a navigation mesh built at load
  /// because no sound baked one was found). They are kept apart from the entries, so that
  /// observers and traces do not change with the state of the build's files; the program
  /// writes them to its error stream through the note sink.
  void note(std::string_view text);
  const std::vector<std::string>& notes() const { return notes_; }
  void setNoteSink(std::function<void(const std::string&)> sink) { noteSink_ = std::move(sink); }

  /// Registers an observer; returns its id for `unobserve`.
  int observe(Observer observer);
  void unobserve(int id);

  /// Keeps every entry in memory (on by default; benchmarks turn it off).
  void setKeepEntries(bool keep) { keep_ = keep; }
  /// Whether an entry written now would reach anyone (kept, or observed). When not, writers
  /// may skip building its text and context: a line logged every frame then costs nothing.
  bool listening() const { return keep_ || !observers_.empty(); }
  const std::vector<LogEntry>& entries() const { return entries_; }
  /// Number of entries at `level` whose text is exactly `text`.
  int count(std::string_view text, LogLevel level = LogLevel::Info) const;
  /// Whether an entry at `level` contains `fragment`.
  bool contains(std::string_view fragment, LogLevel level) const;
  void clear() { entries_.clear(); }

  void setFrame(std::int64_t frame) { frame_ = frame; }

 private:
  std::vector<LogEntry> entries_;
  std::vector<std::string> notes_;
  std::function<void(const std::string&)> noteSink_;
  std::vector<std::pair<int, Observer>> observers_;
  std::int64_t frame_ = 0;
  int nextObserver_ = 1;
  bool keep_ = true;
};

}  // namespace sf
