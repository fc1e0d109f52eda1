#include "app/FrameAccumulator.h"

#include <algorithm>

namespace sf {

void FrameAccumulator::advance(double elapsed) {
  carry_ += std::clamp(elapsed, 0.0, kMaxElapsed) * speed_;
}

bool FrameAccumulator::take(double duration) {
  if (first_) {
    first_ = false;
    return true;
  }
  // A frame is due once the time for it has all but come (a refresh's timer is not exact:
  // 1/60 s measured as 0.016666 must still run the frame).
  constexpr double kSlack = 1e-6;
  if (duration <= 0.0 || carry_ + kSlack < duration) return false;
  carry_ = std::max(0.0, carry_ - duration);
  return true;
}

}  // namespace sf
