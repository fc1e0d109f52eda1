// Every scene of the bundled build: how long it takes to load (read, check and build the
// first time; build from the cached description afterwards), to run its first frame (where
// a navigation mesh is built), what a steady frame costs, and how much faster than real
// time two minutes of play run headless.

#include <benchmark/benchmark.h>

#include "BenchSession.h"
#include "app/GameSession.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Scene.h"
#include "platform/io/GameBuild.h"
#include "support/AllocationCounter.h"

using namespace sf;

namespace {

std::unique_ptr<GameSession> openSession() { return bench::openSession(); }

void BM_FirstLoad(benchmark::State& state, std::string scene) {
  for (auto _ : state) {
    state.PauseTiming();
    auto session = openSession();  // a fresh build: nothing parsed yet
    state.ResumeTiming();
    if (!session->runtime().startScene(scene)) state.SkipWithError("the scene did not load");
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
}

// Load and the first frame, in which a level's navigation mesh is built.
void BM_LoadToFirstFrame(benchmark::State& state, std::string scene) {
  for (auto _ : state) {
    state.PauseTiming();
    auto session = openSession();
    state.ResumeTiming();
    session->runtime().startScene(scene);
    session->runtime().runFrame();
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
}

void BM_Reload(benchmark::State& state, std::string scene) {
  auto session = openSession();
  session->runtime().startScene(scene);
  for (auto _ : state) session->runtime().startScene(scene);
}

void BM_Frame(benchmark::State& state, std::string scene) {
  auto session = openSession();
  Runtime& rt = session->runtime();
  rt.fixFrameRate(60);
  rt.startScene(scene);
  for (int i = 0; i < 120; ++i) rt.runFrame();  // past the openings' first steps
  std::uint64_t before = test::allocationCount();
  for (auto _ : state) {
    rt.runFrame();
    if (rt.sceneName() != scene) rt.startScene(scene);  // a level that moved on starts again
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(test::allocationCount() - before) /
                         static_cast<double>(state.iterations()));
}

// Two minutes of game time at 60 frames per second from the scene's start (its navigation
// mesh included), without input: the opening cut-scenes, the enemies' rounds, whatever
// outcome comes. `realtime_factor` is game time over wall time.
void BM_TwoMinutes(benchmark::State& state, std::string scene) {
  constexpr int kFrames = 120 * 60;
  auto session = openSession();
  Runtime& rt = session->runtime();
  rt.fixFrameRate(60);
  for (auto _ : state) {
    rt.startScene(scene);
    for (int i = 0; i < kFrames; ++i) {
      rt.runFrame();
      if (rt.sceneName() != scene) break;  // a scene that moves on by itself (the loading scene)
    }
  }
  state.counters["realtime_factor"] = benchmark::Counter(
      120.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const bool registered = [] {
  auto session = openSession();
  for (const std::string& name : session->build().sceneNames()) {
    benchmark::RegisterBenchmark(("FirstLoad/" + name).c_str(), BM_FirstLoad, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LoadToFirstFrame/" + name).c_str(), BM_LoadToFirstFrame, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Reload/" + name).c_str(), BM_Reload, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Frame/" + name).c_str(), BM_Frame, name)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("TwoMinutes/" + name).c_str(), BM_TwoMinutes, name)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
