// Frame cost of a scene with N objects carrying 3 behaviours each, 100 running timed
// sequences and per-frame counts of 3 tags; the heap allocations of a steady frame; and the
// same work as a contiguous sweep over plain arrays, the limit the frame is measured against.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"
#include "support/AllocationCounter.h"

using namespace sf;

namespace {

class Spinner : public Behaviour {
  SF_COMPONENT(Spinner, Behaviour)
 public:
  float angle = 0;
  void onUpdate() override { angle += static_cast<float>(runtime().deltaTime()) * 90.0f; }
};
SF_DEFINE_COMPONENT(Spinner)

class Mover : public Behaviour {
  SF_COMPONENT(Mover, Behaviour)
 public:
  void onUpdate() override {
    Vec3 p = sceneObject().localPosition();
    p.x += 0.01f;
    if (p.x > 10) p.x = 0;
    sceneObject().setLocalPosition(p);
  }
};
SF_DEFINE_COMPONENT(Mover)

// Counts the active objects of three tags every frame, as the game's outcome watchers do.
class TagWatcher : public Behaviour {
  SF_COMPONENT(TagWatcher, Behaviour)
 public:
  int total = 0;
  bool counts = false;
  void onUpdate() override {
    if (!counts) return;
    total = scene().countActiveWithTag("Destroy") + scene().countActiveWithTag("Destroy2") +
            scene().countActiveWithTag("Punch");
  }
  Sequence Pulse() {
    while (true) {
      co_await waitSeconds(0.1);
      ++total;
    }
  }
};
SF_DEFINE_COMPONENT(TagWatcher)

struct Level {
  Runtime rt;
  explicit Level(int objects, int tagged) {
    rt.log().setKeepEntries(false);
    rt.catalogue().add("bench", [objects, tagged](Runtime& r, Diagnostics&) {
      auto s = std::make_unique<Scene>(r, "bench");
      for (int i = 0; i < objects; ++i) {
        SceneObject& o = s->createObject("obj" + std::to_string(i));
        if (i < tagged) o.setTag(i % 3 == 0 ? "Destroy" : (i % 3 == 1 ? "Destroy2" : "Punch"));
        o.addComponent<Spinner>();
        o.addComponent<Mover>();
        auto& w = o.addComponent<TagWatcher>();
        w.counts = i < 3;  // three watchers count the tags
        if (i < 100) w.startSequence(&TagWatcher::Pulse);
      }
      return s;
    });
    rt.startScene("bench");
    for (int i = 0; i < 10; ++i) rt.runFrame();  // warm up: starts, pools, list capacities
  }
};

void BM_Frame(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)), 300);
  std::uint64_t before = test::allocationCount();
  for (auto _ : state) level.rt.runFrame();
  std::uint64_t allocations = test::allocationCount() - before;
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
  state.counters["components"] = static_cast<double>(state.range(0) * 3);
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The machine's limit for that frame: the same work on plain arrays in one pass, with no
// objects, components or dispatch. Each object's angle turns and its position moves, and three
// watchers count the active objects of three tags among the 300 tagged (a flag each).
void BM_ContiguousSweep(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<float> angle(n, 0.0f);
  std::vector<Vec3> position(n, Vec3{0.0f});
  std::vector<std::uint8_t> tagged[3];
  for (std::size_t i = 0; i < 300; ++i) tagged[i % 3].push_back(1);
  const auto delta = static_cast<float>(1.0 / 60.0);
  int total = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      angle[i] += delta * 90.0f;
      Vec3& p = position[i];
      p.x += 0.01f;
      if (p.x > 10) p.x = 0;
    }
    for (int watcher = 0; watcher < 3; ++watcher) {
      total = 0;
      for (const auto& flags : tagged)
        for (std::uint8_t active : flags) total += active;
    }
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(angle.data());
    benchmark::DoNotOptimize(position.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_ContiguousSweep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Counting tagged objects costs the tagged objects, not all objects.
void BM_CountTag(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Scene& s = *level.rt.scene();
  for (auto _ : state) benchmark::DoNotOptimize(s.countActiveWithTag("Destroy"));
}
BENCHMARK(BM_CountTag)
    ->Args({1000, 30})
    ->Args({100000, 30})
    ->Args({100000, 3000})
    ->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
