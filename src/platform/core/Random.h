#pragma once
// The game's source of randomness: one seeded generator per runtime, so a run with the
// same seed plays the same. A runtime service: `runtime.service<Random>()`.

#include <cstdint>
#include <random>

#include "platform/core/Math.h"

namespace sf {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void reseed(std::uint64_t seed) { engine_.seed(seed); }
  /// Uniform in [min, max].
  float range(float min, float max) {
    if (max <= min) return min;
    return min + (max - min) * static_cast<float>(static_cast<double>(engine_() >> 11) * 0x1.0p-53);
  }
  /// A point drawn uniformly from inside the unit sphere (length below 1), by rejection.
  Vec3 insideUnitSphere() {
    for (;;) {
      Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
      if (p.x * p.x + p.y * p.y + p.z * p.z < 1.0f) return p;
    }
  }
  /// Uniform integer in [min, max).
  int range(int min, int max) {
    if (max <= min) return min;
    return min + static_cast<int>(engine_() % static_cast<std::uint64_t>(max - min));
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace sf
