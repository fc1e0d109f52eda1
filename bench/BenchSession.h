#pragma once
// A game session on a build of the source tree, for the benchmarks that play scenes: the
// log keeps no entries (a benchmark runs for long), and a broken build stops the benchmark
// with its diagnostics. The including target defines SF_SOURCE_DIR.

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/GameSession.h"
#include "platform/core/Diagnostics.h"

namespace sf::bench {

/// Opens the build at `build` (relative to the source tree); `frameRate` 0 lets the game
/// choose its frame rate.
inline std::unique_ptr<GameSession> openSession(
    const std::filesystem::path& build = "game/build.yaml", double frameRate = 0.0) {
  SessionOptions options;
  options.buildFile = std::filesystem::path(SF_SOURCE_DIR) / build;
  options.frameRate = frameRate;
  Diagnostics diags;
  auto session = GameSession::open(options, diags);
  if (!session) throw std::runtime_error(diags.format());
  session->runtime().log().setKeepEntries(false);
  return session;
}

}  // namespace sf::bench
