#pragma once
// One play of the game: a runtime with the build installed, the preferences store, the
// simulated services and input. `streetfall run`, `demo` and the tests use it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/input/InputDevice.h"
#include "platform/services/AdReadiness.h"

namespace sf {

class Diagnostics;
class GameBuild;
class PreferencesStore;

struct SessionOptions {
  std::filesystem::path buildFile;
  /// The preferences store's file; empty: a fresh store in memory.
  std::filesystem::path prefsFile;
  /// Fixes the frame rate for the whole run (0: follow the game's requests).
  double frameRate = 0.0;
  InputDevice device = InputDevice::Keyboard;
  AdReadiness interstitial = AdReadiness::none();
  AdReadiness rewarded = AdReadiness::none();
  AdReadiness secondInterstitial = AdReadiness::none();
  std::uint64_t seed = 1;
};

class GameSession {
 public:
  /// Reads the build (errors go to `diags`; null when it cannot be read) and sets up a runtime.
  static std::unique_ptr<GameSession> open(const SessionOptions& options, Diagnostics& diags);
  ~GameSession();

  Runtime& runtime() { return *runtime_; }
  GameBuild& build() { return *build_; }
  PreferencesStore& prefs() { return *prefs_; }
  const SessionOptions& options() const { return options_; }

  /// Ends the session's use of the preferences store while the runtime and its log are
  /// alive: the last retry of the writes still waiting, reported through the log. Returns
  /// the keys that could not be written (empty when all are in the file). Later changes
  /// stay in memory. The destructor closes the store too, before anything it reports to.
  std::vector<std::string> closeStore();
  /// "'a', 'b'": the keys that closeStore() could not write, for a message.
  static std::string keyList(const std::vector<std::string>& keys);

 private:
  GameSession() = default;
  SessionOptions options_;
  std::shared_ptr<GameBuild> build_;
  std::shared_ptr<PreferencesStore> prefs_;
  std::unique_ptr<Runtime> runtime_;
};

/// The bundled game's build file (game/build.yaml of the source tree or beside the program).
std::filesystem::path bundledBuildFile();

}  // namespace sf
