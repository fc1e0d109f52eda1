#pragma once
// The application services the game asks for: quit, open a link, target frame rate.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

/// Headless application services. Requests are recorded for the program (which ends its
/// run on quit) and for traces and checks; nothing here opens anything. A window program
/// hands an opened link to the desktop opener as one element of an argument vector, never
/// through a shell, which is why only links that pass isOpenableUrl() are recorded.
class Application {
 public:
  /// Receives each recorded request as (kind, text): ("url", the link) and
  /// ("quit", "requested"); the kinds are the trace's.
  using Observer = std::function<void(std::string_view kind, std::string_view text)>;
  /// Receives refused requests, for the runtime's log.
  using Report = std::function<void(std::string_view)>;

  explicit Application(Report report = {}, Observer observer = {})
      : report_(std::move(report)), observer_(std::move(observer)) {}

  void setObserver(Observer observer) { observer_ = std::move(observer); }
  void setReport(Report report) { report_ = std::move(report); }

  /// Records that the game asked to quit; the program ends its run. Told to the observer
  /// once, however often it is asked.
  void quit();
  [[nodiscard]] bool quitRequested() const { return quitRequested_; }

  /// Records `url` as opened when it is an openable link (true); otherwise reports it and
  /// records nothing (false).
  bool openUrl(std::string_view url);
  /// The links opened, in order.
  [[nodiscard]] const std::vector<std::string>& openedUrls() const { return urls_; }

  /// Whether `url` is an absolute http or https link safe to hand to a desktop opener:
  /// at most 2048 characters, printable ASCII without spaces, quotes, angle brackets,
  /// backslashes or the other characters a link must percent-encode; a host of letters,
  /// digits, '-' and '.' (or a bracketed IPv6 address) with an optional port 1..65535;
  /// no user name before the host (it would hide the real host).
  static bool isOpenableUrl(std::string_view url);

  /// Shows or hides the mouse cursor over the game (the target frame rate is the runtime's,
  /// see Runtime::requestFrameRate).
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  [[nodiscard]] bool cursorVisible() const { return cursorVisible_; }

 private:
  Report report_;
  Observer observer_;
  std::vector<std::string> urls_;
  bool cursorVisible_ = true;
  bool quitRequested_ = false;
};

}  // namespace sf
