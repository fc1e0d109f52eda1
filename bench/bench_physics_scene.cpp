// A level through the physics and navigation components: a ground, 40 static boxes, 30
// dynamic bodies and 10 agents (kinematic bodies with capsules) chasing a moving target.
// Reports the time of one physics step (poses in, simulation, poses out, callbacks), of all
// agents' movement in one frame, of the navigation mesh build at load, and the heap
// allocations of a steady frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/kit/KitFixture.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"
#include "support/AllocationCounter.h"

using namespace sf;

namespace {

/// Walks its object round a circle of 12 m; every agent chases it.
class Target : public Behaviour {
  SF_COMPONENT(Target, Behaviour)
 public:
  double angle = 0;
  void onUpdate() override { step(static_cast<float>(runtime().deltaTime())); }
  void step(float dt) {
    angle += dt * 0.3;
    sceneObject().setPosition({12.0f * static_cast<float>(std::cos(angle)), 0,
                               12.0f * static_cast<float>(std::sin(angle))});
  }
};
SF_DEFINE_COMPONENT(Target)

class Chaser : public Behaviour {
  SF_COMPONENT(Chaser, Behaviour)
 public:
  Ref<SceneObject> target;
  void onUpdate() override { getComponent<NavAgent>()->setDestination(target->position()); }
};
SF_DEFINE_COMPONENT(Chaser)

using test::placed;

void buildLevel(Scene& s, float size) {
  s.navigation = NavigationRequest{};
  placed(s, "Ground", {0, -0.5f, 0}).addComponent<BoxCollider>().setSize({size, 1, size});
  const float spread = size / 40.0f;
  for (int i = 0; i < 40; ++i) {
    SceneObject& o = placed(s, "Box" + std::to_string(i),
                            {spread * (-15.75f + 4.5f * static_cast<float>(i % 8)), 1.0f,
                             spread * (-14.0f + 7.0f * static_cast<float>(i / 8))});
    o.setLocalRotation(math::euler({0, 15.0f * static_cast<float>(i), 0}));
    o.addComponent<BoxCollider>().setSize({2.0f, 2.0f + 0.5f * static_cast<float>(i % 3), 1.2f});
  }
  for (int i = 0; i < 30; ++i) {
    SceneObject& o = placed(
        s, "Crate" + std::to_string(i),
        {-14.0f + 4.0f * static_cast<float>(i % 8), 3.0f + static_cast<float>(i / 8), 17.0f});
    o.addComponent<PhysicsBody>();
    if (i % 2)
      o.addComponent<BoxCollider>().setSize({0.6f, 0.6f, 0.6f});
    else
      o.addComponent<SphereCollider>().setRadius(0.3f);
  }
  SceneObject& target = placed(s, "Target", {12, 0, 0});
  target.addComponent<Target>();
  for (int i = 0; i < 10; ++i) {
    SceneObject& o =
        placed(s, "Agent" + std::to_string(i), {-16.0f + 3.5f * static_cast<float>(i), 0, -18.0f});
    o.addComponent<PhysicsBody>().setKinematic(true);
    o.addComponent<CapsuleCollider>().setCenter({0, 1, 0});
    o.addComponent<NavAgent>();
    o.addComponent<Chaser>().target = &target;
  }
}

struct Level {
  Runtime rt;
  explicit Level(float size = 40.0f) {
    rt.log().setKeepEntries(false);
    rt.catalogue().add("level", [size](Runtime& r, Diagnostics&) {
      auto s = std::make_unique<Scene>(r, "level");
      buildLevel(*s, size);
      return s;
    });
    rt.startScene("level");
    // Two seconds: the crates land and settle, buffers and paths reach their sizes.
    for (int i = 0; i < 120; ++i) rt.runFrame();
  }
  Scene& scene() { return *rt.scene(); }
};

// Arg 0: the crates have settled and sleep, as in most of a level's play. Arg 1: every
// crate is nudged each step, so none sleeps (a brawl in the middle of the crates).
void BM_PhysicsStep(benchmark::State& state) {
  Level level;
  Scene& s = level.scene();
  std::vector<PhysicsBody*> crates;
  for (int i = 0; i < 30; ++i)
    crates.push_back(s.find("Crate" + std::to_string(i))->getComponent<PhysicsBody>());
  const bool awake = state.range(0) != 0;
  for (auto _ : state) {
    if (awake)
      for (PhysicsBody* b : crates) b->addVelocityChange({0, 0.01f, 0});
    s.runPhysicsStep(Runtime::kPhysicsStep);
  }
  state.counters["bodies"] = static_cast<double>(s.system<PhysicsSystem>().world().bodyCount());
  state.counters["colliders"] =
      static_cast<double>(s.system<PhysicsSystem>().world().colliderCount());
}
BENCHMARK(BM_PhysicsStep)->ArgName("awake")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every agent's movement of one frame, with the target moving and each agent given its
// new position as destination (re-planned at most ten times a second, or at once when
// a path was walked).
void BM_AgentsFrame(benchmark::State& state) {
  Level level;
  Scene& s = level.scene();
  SceneObject& target = *s.find("Target");
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 10; ++i)
    agents.push_back(s.find("Agent" + std::to_string(i))->getComponent<NavAgent>());
  const double dt = 1.0 / 60.0;
  for (auto _ : state) {
    target.getComponent<Target>()->step(static_cast<float>(dt));
    for (NavAgent* a : agents) a->setDestination(target.position());
    s.runFrameSystems(dt);
  }
  state.counters["agents"] = 10;
}
BENCHMARK(BM_AgentsFrame)->Unit(benchmark::kMicrosecond);

// The mesh build of a scene's load: collecting the static colliders and building.
void BM_NavMeshBuildAtLoad(benchmark::State& state) {
  Level level(static_cast<float>(state.range(0)));
  Scene& s = level.scene();
  for (auto _ : state) {
    NavigationSystem navigation(s);
    benchmark::DoNotOptimize(navigation.mesh());
    if (!navigation.mesh()) state.SkipWithError("build failed");
  }
  state.counters["ground_m"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_NavMeshBuildAtLoad)->Arg(40)->Arg(60)->Arg(80)->Unit(benchmark::kMillisecond);

// A whole frame of the level (60 a second: most frames run one physics step).
void BM_SteadyFrame(benchmark::State& state) {
  Level level;
  const std::uint64_t before = test::allocationCount();
  for (auto _ : state) level.rt.runFrame();
  const std::uint64_t allocations = test::allocationCount() - before;
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
