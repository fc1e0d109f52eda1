#pragma once
// Writes a session played in the window as a scenario: the scene, the device, the frame
// rate and the starting preferences; every input at its frame as `press`, `hold`,
// `release`, `axis`, `click`, `drag` and `drop` steps with `frames` steps between them; and,
// at the end, `expect` lines for the running scene, the panels shown and the player's
// position and health.
// `streetfall run` replays the file headless to the same end, as long as the session stepped
// at the fixed frame rate written in it.

#include <filesystem>
#include <sstream>
#include <string>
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
  /// Writes `finish(runtime)` to `file`; false with `error` when it cannot.
  bool write(const std::filesystem::path& file, Runtime& runtime, std::string& error);

  /// A YAML double-quoted scalar.
  static std::string quoted(const std::string& text);

 private:
  void flushFrames();

  std::ostringstream out_;
  long pendingFrames_ = 0;
};

}  // namespace sf
