#pragma once
// The recorded play-throughs that the window tests play frame by frame: the scenarios named
// playthrough_*.yaml in a directory, in name order, and a run of one that looks at every frame.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "platform/core/Runtime.h"

namespace sf::testing {

inline std::vector<std::string> playThroughs(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().stem().string();
    if (name.rfind("playthrough_", 0) == 0 && e.path().extension() == ".yaml")
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// Plays a scenario, calling `onFrame` after every frame; returns the run's status, with its
/// output in `log`.
inline int playFrames(const std::filesystem::path& scenario, std::function<void(Runtime&)> onFrame,
                      std::string& log) {
  struct View : RunView {
    View(Runtime& rt, std::function<void(Runtime&)>& f) : rt(rt), onFrame(f) {}
    bool frame() override {
      onFrame(rt);
      return true;
    }
    bool finish(std::string&) override { return true; }
    Runtime& rt;
    std::function<void(Runtime&)>& onFrame;
  };
  RunOptions run;
  run.scenarios = {scenario};
  std::ostringstream out, err;
  const int status = runCommand(run, out, err, [&onFrame](Runtime& rt, std::string&) {
    return std::unique_ptr<RunView>(new View(rt, onFrame));
  });
  log = out.str() + err.str();
  return status;
}

}  // namespace sf::testing
