// The display sets the pace, the game's own frame time and the speed set how many frames run:
// the game's clock keeps to real time on every refresh rate and never runs away after a gap.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/FrameAccumulator.h"

namespace sf {
namespace {

struct Played {
  long frames = 0;  ///< game frames run in all
  int most = 0;     ///< the most in one refresh
};

Played refresh(FrameAccumulator& acc, double hz, double seconds, double frameTime,
               double jitter = 0.0) {
  Played r;
  const long refreshes = static_cast<long>(seconds * hz);
  for (long i = 0; i < refreshes; ++i) {
    // Refresh intervals that wobble around the nominal one, as measured timers do.
    double wobble = (i % 2 ? jitter : -jitter) / hz;
    acc.advance(1.0 / hz + wobble);
    int n = 0;
    while (acc.take(frameTime)) ++n;
    r.frames += n;
    r.most = std::max(r.most, n);
  }
  return r;
}

TEST(FrameAccumulator, GameTimeFollowsRealTimeOnEveryDisplay) {
  struct Case {
    double hz, speed, fps;
    int most;  ///< frames in one refresh, at most (the first refresh also runs frame 0)
  };
  const Case cases[] = {
      {60, 1, 60, 2}, {120, 1, 60, 2},   {144, 1, 60, 2}, {30, 1, 60, 3},
      {60, 2, 60, 3}, {120, 0.5, 60, 2}, {60, 1, 120, 3}, {75, 3, 60, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, speed " << c.speed << ", " << c.fps << " fps");
    FrameAccumulator acc(c.speed);
    Played r = refresh(acc, c.hz, 10.0, 1.0 / c.fps, 0.05);
    const double want = 10.0 * c.fps * c.speed;
    EXPECT_NEAR(static_cast<double>(r.frames), want, 2.0);
    EXPECT_LE(r.most, c.most);
  }
}

TEST(FrameAccumulator, FirstFrameRunsAtOnceAndAGapIsNotCaughtUp) {
  FrameAccumulator acc(2.0);
  EXPECT_TRUE(acc.take(1.0 / 60));
  EXPECT_FALSE(acc.take(1.0 / 60));
  // A tab hidden for a minute: the game resumes with at most a quarter second's frames.
  acc.advance(60.0);
  int n = 0;
  while (acc.take(1.0 / 60)) ++n;
  EXPECT_EQ(n, static_cast<int>(FrameAccumulator::kMaxElapsed * 2.0 * 60 + 1e-9));
  // A clock that steps back counts as no time.
  acc.advance(-5.0);
  EXPECT_FALSE(acc.take(1.0 / 60));
}

}  // namespace
}  // namespace sf
