// Cost of waiting timed sequences: the frame's sequence phase with 100,000 sequences waiting
// on long waits, and a scene that starts a sequence every frame that never completes (a
// dead player at time scale 0 starts its lose sequence every frame), run for a stretch of
// game time. Waiting sequences should cost nothing until they are due.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"
#include "support/AllocationCounter.h"

using namespace sf;

namespace {

class Sleeper : public Behaviour {
  SF_COMPONENT(Sleeper, Behaviour)
 public:
  int woke = 0;
  Sequence Long() {
    co_await waitSeconds(1e6);
    ++woke;
  }
  Sequence Ticker() {
    while (true) {
      co_await waitSeconds(0.1);
      ++woke;
    }
  }
};
SF_DEFINE_COMPONENT(Sleeper)

// Starts, every frame, a sequence that waits 2.8 s and then stops time, as the player does
// once dead: after the first one completes, every later one waits forever.
class Loser : public Behaviour {
  SF_COMPONENT(Loser, Behaviour)
 public:
  void onUpdate() override { startSequence(&Loser::Gameover); }
  Sequence Gameover() {
    co_await waitSeconds(2.8);
    runtime().setTimeScale(0.0);
  }
};
SF_DEFINE_COMPONENT(Loser)

// Bytes the allocator has handed out: the arena's blocks and the large blocks it maps on
// their own (an array of a few hundred kilobytes or more is one of those).
std::size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

std::unique_ptr<Runtime> sleepers(int objects, int perObject, int tickers) {
  auto rt = std::make_unique<Runtime>();
  rt->log().setKeepEntries(false);
  rt->catalogue().add("bench", [=](Runtime& r, Diagnostics&) {
    auto s = std::make_unique<Scene>(r, "bench");
    for (int i = 0; i < objects; ++i)
      s->createObject("obj" + std::to_string(i)).addComponent<Sleeper>();
    return s;
  });
  rt->startScene("bench");
  int i = 0;
  for (SceneObject* o : rt->scene()->roots()) {
    auto* c = o->getComponent<Sleeper>();
    if (i++ < tickers) c->startSequence(&Sleeper::Ticker);
    for (int k = 0; k < perObject; ++k) c->startSequence(&Sleeper::Long);
  }
  for (int i = 0; i < 10; ++i) rt->runFrame();
  return rt;
}

// The sequence phase alone, with 100,000 sequences waiting and 100 ticking every 0.1 s.
void BM_SequencePhase(benchmark::State& state) {
  auto rt = sleepers(1000, 100, 100);
  Scene& scene = *rt->scene();
  std::uint64_t before = test::allocationCount();
  for (auto _ : state) {
    state.PauseTiming();
    rt->runFrame();  // advances the clocks
    state.ResumeTiming();
    scene.runSequences();
  }
  state.counters["waiting"] = static_cast<double>(scene.sequences().count());
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(test::allocationCount() - before) /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SequencePhase)->Unit(benchmark::kMicrosecond);

// A whole frame of the same scene.
void BM_FrameWithWaitingSequences(benchmark::State& state) {
  auto rt = sleepers(1000, 100, 100);
  for (auto _ : state) rt->runFrame();
}
BENCHMARK(BM_FrameWithWaitingSequences)->Unit(benchmark::kMicrosecond);

// Game time run at 120 frames per second with a never-ending sequence started every frame;
// reports how many times faster than real time it ran.
void BM_LoseScreen(benchmark::State& state) {
  const double gameSeconds = static_cast<double>(state.range(0));
  for (auto _ : state) {
    Runtime rt;
    rt.log().setKeepEntries(false);
    rt.fixFrameRate(120);
    rt.catalogue().add("lose", [](Runtime& r, Diagnostics&) {
      auto s = std::make_unique<Scene>(r, "lose");
      s->createObject("Player").addComponent<Loser>();
      return s;
    });
    rt.startScene("lose");
    const std::size_t heapBefore = heapInUse();
    const auto frames = static_cast<std::int64_t>(gameSeconds * 120.0);
    auto t0 = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < frames; ++i) rt.runFrame();
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["x_real_time"] = gameSeconds / spent;
    const int waiting = rt.scene()->sequences().count();
    state.counters["waiting"] = static_cast<double>(waiting);
    // Heap bytes per waiting sequence: its frame, its slot and its heap item, with the
    // slack of the growing arrays.
    state.counters["bytes_each"] =
        static_cast<double>(heapInUse() - heapBefore) / static_cast<double>(waiting);
  }
}
BENCHMARK(BM_LoseScreen)->Arg(60)->Arg(600)->Arg(3600)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
