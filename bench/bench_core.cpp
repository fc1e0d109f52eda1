// Frame cost of a scene with N objects carrying 3 behaviours each, 100 running timed
// sequences and per-frame counts of 3 tags; and the heap allocations of a steady frame.

#include <benchmark/benchmark.h>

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
