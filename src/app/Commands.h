#pragma once
// The program's commands. Each returns the process exit status.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Trace.h"
#include "app/WindowOptions.h"
#include "platform/input/InputDevice.h"

namespace sf {

struct Diagnostic;
class GameSession;
class PreferencesStore;
class Runtime;

struct RunOptions {
  /// Played one after another in one process; empty with `scene` set: play a scene.
  std::vector<std::filesystem::path> scenarios;
  std::filesystem::path build;  // empty: the scenario's or the bundled build
  std::optional<double> frameRate;
  std::filesystem::path prefs;
  std::string scene;
  double seconds = 10.0;
  /// Shows the run in a window (the trace is the same).
  bool watch = false;
  TraceFormat traceFormat = TraceFormat::Text;
  /// Writes a JUnit XML report of the runs here (one test case per scenario).
  std::filesystem::path junit;
  WindowOptions window;
};

struct PlayOptions {
  std::string scene;            // empty: the build's first scene
  std::filesystem::path build;  // empty: the bundled build
  std::filesystem::path prefs;  // empty: the per-user store
  std::optional<double> frameRate;
  InputDevice device = InputDevice::Keyboard;
  std::filesystem::path record;  // write the session here as a scenario
  /// Reload the running scene in the window when its file or its asset files are saved.
  bool reload = false;
  WindowOptions window;
};

/// Shows a run as it plays (the window of `run --watch`).
class RunView {
 public:
  virtual ~RunView() = default;
  /// Around each frame of the run; false ends the run.
  virtual bool frame() = 0;
  /// Once the run is over; false with `error` when the view could not finish (a screenshot
  /// that could not be written).
  virtual bool finish(std::string& error) = 0;
};
/// Opens a view of a run's runtime; null with `error` when it cannot.
using OpenRunView = std::function<std::unique_ptr<RunView>(Runtime&, std::string& error)>;

/// `streetfall run`: 0 when every expectation held, 1 when one failed or a change to the
/// preferences store could not be saved (its keys named on `err`), 2 when a file could not
/// be read or written (the reasons on `err`, nothing of that file run). Of several scenarios
/// the worst status counts; the others still run. With `view` each run is shown as it plays.
int runCommand(const RunOptions& options, std::ostream& out, std::ostream& err,
               const OpenRunView& view = {});

// The commands that open a window. The program that links the window defines the first two
// (WindowCommands.cpp); the headless one hands them to that program (WindowProgram.cpp).

/// `streetfall run --watch`: `runCommand` shown in a window.
int watchCommand(const RunOptions& options, std::ostream& out, std::ostream& err);
/// `streetfall play`: the game in a window, in real time; the game's log is the trace on
/// `out`. 0 when the session ran, 1 when a change to the preferences store could not be
/// saved, 2 when the build, the scene or the window could not be opened or an output written.
int playCommand(const PlayOptions& options, std::ostream& out, std::ostream& err);
/// Replaces this process by the window program beside it (`streetfall-window`), with the
/// same command line `argv`. Returns only when it cannot: 2, the reason on `err`.
int windowProgramCommand(char** argv, std::ostream& err);

/// `streetfall check [FILE...]`: 0 when everything is valid, 2 otherwise (every error listed).
int checkCommand(const std::vector<std::filesystem::path>& files, std::ostream& out,
                 std::ostream& err);
/// `streetfall bake [--build FILE]`: writes the baked navigation mesh of every scene of the
/// build that asks for one, beside its scene file, unless the file there is up to date.
/// 0 when every mesh is baked, 1 when a build failed, 2 when the game data cannot be read.
int bakeCommand(const std::filesystem::path& buildFile, std::ostream& out, std::ostream& err);
/// `streetfall schema [--out DIR]`: writes the JSON Schemas of the game's file formats into
/// DIR (default: the source tree's `schemas/`), each file only when its bytes change.
/// 0 when they are written, 2 when one could not be.
int schemaCommand(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);
/// `streetfall types [TYPE]`.
int typesCommand(const std::string& type, std::ostream& out, std::ostream& err);
/// `streetfall demo`: plays game/demo.yaml and tells it for a person.
int demoCommand(const std::filesystem::path& prefs, std::ostream& out, std::ostream& err);

/// Whether `scene` is in the session's build and its files are valid; says why not on `err`,
/// placed at `where` (the scenario's line, or the command line).
bool sceneReady(GameSession& session, const std::string& scene, const Diagnostic& where,
                std::ostream& err);
/// The per-user preferences store for `play` and `demo` (PreferencesStore::defaultPath);
/// what keeps it from being used is said on `err`.
std::filesystem::path userStore(std::ostream& err);
/// Says once, on `err`, where the session's progress is kept, or that it is not kept.
void tellWhereProgressIsKept(const PreferencesStore& store, std::ostream& err);
/// Closes the session's preferences store (see GameSession::closeStore); false, with the
/// keys that could not be written named on `err`, when progress was not saved.
bool storeClosed(GameSession& session, std::ostream& err);

}  // namespace sf
