#pragma once
// How many game frames a display refresh runs, where the display, not the program, sets the
// pace (the browser's per-frame callback). Each refresh adds the real time elapsed since the
// last one, times the speed, to what was left over; each game frame then takes its own
// duration out of it. So a 120 Hz screen runs a 60 fps game once every other refresh, a
// 30 Hz one twice a refresh, and `speed` 2 twice as many frames in all. After a long gap (a
// hidden tab, a pause in a debugger) the game goes on from where it was instead of rushing
// to catch up: no refresh counts more than kMaxElapsed of real time.

namespace sf {

class FrameAccumulator {
 public:
  static constexpr double kMaxElapsed = 0.25;

  explicit FrameAccumulator(double speed = 1.0) : speed_(speed > 0.0 ? speed : 1.0) {}

  /// A refresh, `elapsed` real seconds after the previous one.
  void advance(double elapsed);
  /// Whether a game frame of `duration` seconds is due now; if so it is taken out. The first
  /// frame is due at once.
  bool take(double duration);

 private:
  double speed_;
  double carry_ = 0.0;
  bool first_ = true;
};

}  // namespace sf
