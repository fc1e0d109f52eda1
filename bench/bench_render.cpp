// Every scene of the bundled build as the window shows it: the cost of building its draw list
// in a steady frame (and the heap allocations that costs), and the whole frame drawn at
// 1280 x 720 with the renderer waiting for the GPU (glFinish), so the figure is rendering and
// not queueing. Without a display it runs on SDL's offscreen driver; Mesa's software renderer
// uses LP_NUM_THREADS cores (2 unless set).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchSession.h"
#include "app/GameSession.h"
#include "app/WindowPlayer.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Scene.h"
#include "platform/io/GameBuild.h"
#include "platform/render/DrawListBuilder.h"
#include "support/AllocationCounter.h"

using namespace sf;

namespace {

std::unique_ptr<GameSession> openScene(const std::string& scene) {
  auto session = bench::openSession("game/build.yaml", 60);
  session->runtime().startScene(scene);
  for (int i = 0; i < 120; ++i) session->runtime().runFrame();  // past the openings
  return session;
}

void BM_DrawList(benchmark::State& state, std::string scene, bool debug) {
  auto session = openScene(scene);
  Scene& s = *session->runtime().scene();
  DrawListBuilder builder;
  builder.options.debug = debug;
  DrawList list;
  builder.build(s, 1280, 720, list);
  builder.build(s, 1280, 720, list);
  std::uint64_t before = test::allocationCount();
  for (auto _ : state) {
    builder.build(s, 1280, 720, list);
    benchmark::DoNotOptimize(list.items.data());
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(test::allocationCount() - before) /
                         static_cast<double>(state.iterations()));
  state.counters["items"] = static_cast<double>(list.items.size());
}

void BM_WindowFrame(benchmark::State& state, std::string scene) {
  auto session = openScene(scene);
  WindowOptions options;
  options.mute = true;
  options.speed = 1000;
  std::string error;
  auto player = WindowPlayer::open(session->runtime(), options, error);
  if (!player) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    player->beforeFrame(false);
    session->runtime().runFrame();
    player->afterFrame();
    player->window().finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const bool registered = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  auto session = openScene("MainMenu");
  for (const std::string& name : session->build().sceneNames()) {
    benchmark::RegisterBenchmark(("DrawList/" + name).c_str(), BM_DrawList, name, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("DrawListDebug/" + name).c_str(), BM_DrawList, name, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("WindowFrame/" + name).c_str(), BM_WindowFrame, name)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
