// The cut-scenes of the mission components on their fixture scenes: what a frame costs while
// a dialogue runs (turns, typed bubbles, the per-frame bubble step) and while the explosion's
// panels wait, and how many heap allocations such a frame makes.

#include <benchmark/benchmark.h>

#include "BenchSession.h"
#include "app/GameSession.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Scene.h"
#include "support/AllocationCounter.h"

using namespace sf;

namespace {

std::unique_ptr<GameSession> openSession() {
  return bench::openSession("tests/missions/fixtures/build.yaml", 60);
}

/// One iteration plays `seconds` of the scene from its start: the player (when the scene has
/// one at "Player") walks into the marker in the second frame. Reports the cost of a frame and
/// the heap allocations of a whole play after the first frame. Those come only with events of
/// a fresh scene (the entry's first sequences and contacts, a bubble's first showing, the
/// marker's removal): the frames between them allocate nothing.
void BM_CutScene(benchmark::State& state, std::string scene, double seconds) {
  auto session = openSession();
  Runtime& rt = session->runtime();
  const int frames = static_cast<int>(seconds * 60);
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rt.startScene(scene);
    rt.runFrame();
    if (SceneObject* player = rt.scene()->findPath("Player")) player->setPosition({0, 0, 0});
    state.ResumeTiming();
    const std::uint64_t before = test::allocationCount();
    for (int i = 0; i < frames; ++i) rt.runFrame();
    allocations += test::allocationCount() - before;
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["time_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations() * frames),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  state.counters["allocs_per_play"] = benchmark::Counter(static_cast<double>(allocations) /
                                                         static_cast<double>(state.iterations()));
}

BENCHMARK_CAPTURE(BM_CutScene, level4_dialogue, std::string("level4"), 30.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CutScene, ShootingMode_dialogue, std::string("ShootingMode"), 8.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CutScene, ArrivalFightingMain_dialogue, std::string("ArrivalFightingMain"),
                  8.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CutScene, Blast_explosion, std::string("Blast"), 30.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
