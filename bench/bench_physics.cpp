// Cost of one physics step in a level-sized scene: a 60 x 60 m ground, 40 static boxes and
// 30 dynamic bodies (boxes, spheres and capsules), two of them carrying triggers.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace sf {
namespace {

constexpr float kStep = 0.02f;

struct Level {
  PhysicsWorld world;
  std::vector<BodyId> bodies;
  std::vector<TriggerEvent> triggers;
  std::vector<CollisionEvent> collisions;

  Level() {
    ColliderDef ground = ColliderDef::box({60, 1, 60});
    ground.position = {0, -0.5f, 0};
    world.createCollider(ground);
    for (int i = 0; i < 40; ++i) {
      ColliderDef box = ColliderDef::box({2, 1.0f + 0.5f * (i % 4), 2});
      box.position = {-24.0f + 6.0f * (i % 8), box.size.y * 0.5f, -20.0f + 10.0f * (i / 8)};
      box.rotation = math::angleAxis(15.0f * i, math::kUp);
      world.createCollider(box);
    }
    for (int i = 0; i < 30; ++i) {
      BodyDef def;
      def.position = {-21.0f + 6.0f * (i % 8), 1.5f + 0.5f * (i % 3), -15.0f + 10.0f * (i / 8)};
      BodyId body = world.createBody(def);
      ColliderDef c = i % 3 == 0   ? ColliderDef::box({0.6f, 0.6f, 0.6f})
                      : i % 3 == 1 ? ColliderDef::sphere(0.3f)
                                   : ColliderDef::capsule(0.3f, 1.8f);
      c.body = body;
      world.createCollider(c);
      if (i % 15 == 0) {
        ColliderDef sensor = ColliderDef::sphere(1.5f);
        sensor.trigger = true;
        sensor.body = body;
        world.createCollider(sensor);
      }
      bodies.push_back(body);
    }
  }

  void step() {
    world.step(kStep);
    world.drainTriggerEvents(triggers);
    world.drainCollisionEvents(collisions);
  }

  // Pushes every body, as a busy level would, so that none sleeps.
  void kick(int round) {
    for (size_t i = 0; i < bodies.size(); ++i) {
      const float s = (round + static_cast<int>(i)) % 2 ? 1.0f : -1.0f;
      world.addVelocityChange(bodies[i], {2.0f * s, 3.0f, -1.5f * s});
    }
  }
};

void BM_PhysicsStepBusy(benchmark::State& state) {
  Level level;
  int n = 0;
  for (auto _ : state) {
    if (n % 25 == 0) level.kick(n / 25);
    level.step();
    ++n;
  }
}
BENCHMARK(BM_PhysicsStepBusy)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepSettled(benchmark::State& state) {
  Level level;
  for (int i = 0; i < 600; ++i) level.step();  // let the bodies come to rest
  for (auto _ : state) level.step();
}
BENCHMARK(BM_PhysicsStepSettled)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
