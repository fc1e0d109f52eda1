// Navigation costs: building the mesh of a level (a square ground of 20, 30 or 40 m and 40
// boxes, at the default 0.1 m cells) and the per-frame movement of 10 agents chasing a
// moving target over the 40 m level.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/nav/NavAgentMotion.h"
#include "platform/nav/NavMesh.h"

namespace sf {
namespace {

NavGeometry level(float size) {
  NavGeometry g;
  g.boxes.push_back({{0, -0.5f, 0}, {size * 0.5f, 0.5f, size * 0.5f}, math::kIdentity});
  const float s = size / 40.0f;  // spreads the boxes over the ground
  for (int i = 0; i < 40; ++i) {
    const float angle = 0.26f * static_cast<float>(i);
    g.boxes.push_back({{s * (-15.75f + 4.5f * (i % 8)), 1.0f, s * (-14.0f + 7.0f * (i / 8))},
                       {1.0f, 1.0f + 0.25f * (i % 3), 0.6f},
                       Quat{std::cos(angle * 0.5f), 0.0f, std::sin(angle * 0.5f), 0.0f}});
  }
  return g;
}

void BM_NavMeshBuild(benchmark::State& state) {
  const NavGeometry geometry = level(static_cast<float>(state.range(0)));
  for (auto _ : state) {
    NavMesh mesh;
    if (!mesh.build(geometry)) state.SkipWithError("build failed");
    benchmark::DoNotOptimize(mesh.polygonCount());
  }
}
BENCHMARK(BM_NavMeshBuild)->Arg(20)->Arg(30)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_NavAgentsChase(benchmark::State& state) {
  NavMesh mesh;
  if (!mesh.build(level(40))) {
    state.SkipWithError("build failed");
    return;
  }
  constexpr float kFrame = 1.0f / 60.0f;
  std::vector<NavAgentMotion> agents(10, NavAgentMotion(&mesh));
  // Slower than the target, so that they never catch it: every agent keeps re-planning.
  for (NavAgentMotion& a : agents) a.speed = 2.0f;
  std::vector<Vec3> positions;
  for (int i = 0; i < 10; ++i) positions.push_back({-18.0f + 4.0f * i, 0, -17.5f});
  float t = 0;
  for (auto _ : state) {
    // The target runs round a 12 m circle at about 3 m/s.
    t += kFrame;
    const Vec3 target{12.0f * std::cos(t * 0.25f), 0, 12.0f * std::sin(t * 0.25f)};
    for (size_t i = 0; i < agents.size(); ++i) {
      agents[i].setDestination(target);
      positions[i] = agents[i].advance(positions[i], kFrame).position;
    }
    benchmark::DoNotOptimize(positions.data());
  }
  int following = 0;
  for (const NavAgentMotion& a : agents) following += a.hasPath() && !a.arrived();
  state.counters["following"] = following;
}
BENCHMARK(BM_NavAgentsChase)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

BENCHMARK_MAIN();
