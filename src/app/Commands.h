#pragma once
// The program's commands. Each returns the process exit status.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/WindowPlayer.h"
#include "platform/input/InputDevice.h"

namespace sf {

struct RunOptions {
  std::filesystem::path scenario;  // empty with `scene` set: play a scene
  std::filesystem::path build;     // empty: the scenario's or the bundled build
  std::optional<double> frameRate;
  std::filesystem::path prefs;
  std::string scene;
  double seconds = 10.0;
  /// Shows the run in a window (the trace is the same).
  bool watch = false;
  WindowOptions window;
};

struct PlayOptions {
  std::string scene;            // empty: the build's first scene
  std::filesystem::path build;  // empty: the bundled build
  std::filesystem::path prefs;  // empty: the per-user store
  std::optional<double> frameRate;
  InputDevice device = InputDevice::Keyboard;
  std::filesystem::path record;  // write the session here as a scenario
  WindowOptions window;
};

/// `streetfall run`: 0 when every expectation held, 1 when one failed or a change to the
/// preferences store could not be saved (its keys named on `err`), 2 when a file could not
/// be read (the reasons on `err`, nothing run).
int runCommand(const RunOptions& options, std::ostream& out, std::ostream& err);
/// `streetfall play`: the game in a window, in real time; the game's log is the trace on
/// `out`. 0 when the session ran, 1 when a change to the preferences store could not be saved,
/// 2 when the build, the scene or the window could not be opened.
int playCommand(const PlayOptions& options, std::ostream& out, std::ostream& err);
/// `streetfall check [FILE...]`: 0 when everything is valid, 2 otherwise (every error listed).
int checkCommand(const std::vector<std::filesystem::path>& files, std::ostream& out,
                 std::ostream& err);
/// `streetfall bake [--build FILE]`: writes the baked navigation mesh of every scene of the
/// build that asks for one, beside its scene file, unless the file there is up to date.
/// 0 when every mesh is baked, 1 when a build failed, 2 when the game data cannot be read.
int bakeCommand(const std::filesystem::path& buildFile, std::ostream& out, std::ostream& err);
/// `streetfall types [TYPE]`.
int typesCommand(const std::string& type, std::ostream& out, std::ostream& err);
/// `streetfall demo`: plays game/demo.yaml and tells it for a person.
int demoCommand(const std::filesystem::path& prefs, std::ostream& out, std::ostream& err);

}  // namespace sf
