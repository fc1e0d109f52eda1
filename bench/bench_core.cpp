// Frame cost of a scene with N objects carrying 3 behaviours each, 100 running timed
// sequences and per-frame counts of 3 tags; the heap allocations of a steady frame; the same
// work as a contiguous sweep over plain arrays, the limit the frame is measured against; and
// as one virtual call per component on bare classes, the floor of calling each component.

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

// The floor of calling each component once: the same behaviours as bare classes of the same
// size as the runtime's components, one array per class, each reached through one virtual
// call from a list in the frame's interleaved order, with no objects' flags, sequences or
// tag counts. The frame cannot be faster than this while it makes one call per component.
struct BareRuntime {
  double delta = 1.0 / 60.0;
};
struct BareObject {
  Vec3 position{0.0f};
};
struct BareComponent {
  virtual ~BareComponent() = default;
  virtual void onUpdate() = 0;
  std::uint32_t slot = 0, flags = 0;
  BareObject* object = nullptr;
  BareRuntime* runtime = nullptr;
};
struct BareSpinner final : BareComponent {
  float angle = 0;
  void onUpdate() override { angle += static_cast<float>(runtime->delta) * 90.0f; }
};
struct BareMover final : BareComponent {
  void onUpdate() override {
    Vec3 p = object->position;
    p.x += 0.01f;
    if (p.x > 10) p.x = 0;
    object->position.x = p.x;
    object->position.y = p.y;
    object->position.z = p.z;
  }
};
struct BareWatcher final : BareComponent {
  int total = 0;
  bool counts = false;
  void onUpdate() override {
    if (counts) ++total;
  }
};

void BM_CallFloor(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  BareRuntime runtime;
  std::vector<BareObject> objects(n);
  std::vector<BareSpinner> spinners(n);
  std::vector<BareMover> movers(n);
  std::vector<BareWatcher> watchers(n);
  std::vector<BareComponent*> calls;
  for (std::size_t i = 0; i < n; ++i) {
    for (BareComponent* c :
         {static_cast<BareComponent*>(&spinners[i]), static_cast<BareComponent*>(&movers[i]),
          static_cast<BareComponent*>(&watchers[i])}) {
      c->object = &objects[i];
      c->runtime = &runtime;
      calls.push_back(c);
    }
  }
  for (auto _ : state) {
    for (BareComponent* c : calls) c->onUpdate();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_CallFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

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
