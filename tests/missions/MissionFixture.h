#pragma once
// Helpers for the mission components' tests: a timeline that records when watched objects
// are shown or hidden, frame by frame, so a cut-scene's schedule reads as a table.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/KitFixture.h"

namespace sf::test {

/// Records "<seconds> +<path>" when a watched object becomes active and "<seconds> -<path>"
/// when it stops, seconds counted from `begin` with two decimals, in watch order per frame.
class Timeline {
 public:
  Timeline(KitFixture& t, std::vector<std::string> watched) : t_(t), watched_(std::move(watched)) {
    for (const auto& path : watched_) last_.push_back(active(path));
    origin_ = t_.rt.time();
  }
  /// Seconds are measured from now.
  void begin() { origin_ = t_.rt.time(); }
  /// Runs `seconds` of frames and records every change.
  void run(double seconds) {
    const int n = static_cast<int>(seconds * 50.0 + 0.5);
    for (int i = 0; i < n; ++i) {
      t_.frames(1);
      note();
    }
  }
  /// Records the changes since the last look (after code outside `run` ran frames).
  void note() {
    for (size_t i = 0; i < watched_.size(); ++i) {
      const bool now = active(watched_[i]);
      if (now == last_[i]) continue;
      last_[i] = now;
      char at[32];
      std::snprintf(at, sizeof at, "%.2f ", t_.rt.time() - origin_);
      events.push_back(at + std::string(now ? "+" : "-") + watched_[i]);
    }
  }
  std::vector<std::string> events;

 private:
  bool active(const std::string& path) const {
    Scene* scene = t_.rt.scene();  // none before the first scene starts
    SceneObject* o = scene ? scene->findPath(path) : nullptr;
    return o && o->activeInHierarchy();
  }
  KitFixture& t_;
  std::vector<std::string> watched_;
  std::vector<bool> last_;
  double origin_ = 0.0;
};

}  // namespace sf::test
