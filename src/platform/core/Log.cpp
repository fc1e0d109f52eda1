/*
 * Turns each line into an entry stamped with the current frame, shows it to the observers and then
 * stores it if entries are kept. Notes take a separate path to their own list and sink, so count
 * and contains do not see them.
 */
#include "platform/core/Log.h"

#include <algorithm>

namespace sf {

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "log";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "log";
}

void Log::write(LogLevel level, std::string_view text, std::string_view context) {
  if (!listening()) return;
  LogEntry entry{level, frame_, std::string(text), std::string(context)};
  // Observers must run before the next step, which moves the entry's strings away.
  for (auto& [id, observer] : observers_) observer(entry);
  if (keep_) entries_.push_back(std::move(entry));
}

void Log::note(std::string_view text) {
  notes_.emplace_back(text);
  if (noteSink_) noteSink_(notes_.back());
}

int Log::observe(Observer observer) {
  observers_.emplace_back(nextObserver_, std::move(observer));
  // Ids count up from 1 and are not reused, so unobserve with an old id removes nothing.
  return nextObserver_++;
}

void Log::unobserve(int id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

int Log::count(std::string_view text, LogLevel level) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.text == text;
  }));
}

bool Log::contains(std::string_view fragment, LogLevel level) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.text.find(fragment) != std::string::npos;
  });
}

}  // namespace sf
