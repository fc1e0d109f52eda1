#pragma once
// Writes a session played in the window as a scenario: the scene, the device, the frame
// rate and the starting preferences; every input at its frame as `press`, `hold`,
// `release`, `axis`, `click`, `drag` and `drop` steps with `frames` steps between them; and,
// at the end, `expect` lines for the running scene, the panels shown and the player's
// position and health.
// `streetfall run` replays the file headless to the same end, as long as the session stepped
// at the fixed frame rate written in it.

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputDevice.h"
#include "platform/window/InputAction.h"

namespace sf {

class Runtime;
class PreferencesStore;

class SessionRecorder {
 public:
  /// Starts the record with the store's contents: call before the first scene starts (its
  /// start may write the store, and the replay starts it again).
  SessionRecorder(const std::string& scene, InputDevice device, double frameRate,
                  const PreferencesStore& prefs);

  /// The inputs handed to the runtime before the next frame.
  void inputs(const std::vector<InputAction>& actions);
  /// A frame ran.
  void frameRan() { ++pendingFrames_; }
  /// The scenario text, with its closing expectations read from `runtime` now.
  std::string finish(Runtime& runtime);
  /// Writes `finish(runtime)` to `file`; false with `error` when it cannot, or when a stored
  /// key or text is not UTF-8 text, which a scenario cannot hold (the rest is written).
  bool write(const std::filesystem::path& file, Runtime& runtime, std::string& error);

  /// A YAML double-quoted scalar of the game's own text (a path, a name).
  static std::string quoted(const std::string& text);
  /// A YAML double-quoted scalar that reads back as exactly `text`'s bytes; nothing when
  /// they are not UTF-8 text.
  static std::optional<std::string> quotedText(std::string_view text);

 private:
  void flushFrames();

  std::ostringstream out_;
  /// Stored keys left out of the record: their key or text is not UTF-8.
  std::vector<std::string> unrecorded_;
  long pendingFrames_ = 0;
};

}  // namespace sf
