// The player's arm, hand and head corrections on the shipped traitor level: the spine
// offset, the right arm and hand turned onto the aim point and the left hand put on the grip
// by the two-bone IK, all four doing their whole work (aiming with clear aim conditions, the
// left hand holding). Reports their cost together for one aim pass and the heap allocations.

#include <benchmark/benchmark.h>

#include "BenchSession.h"
#include "app/GameSession.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Scene.h"
#include "platform/input/InputState.h"
#include "player/vShooterMeleeInput.h"
#include "support/AllocationCounter.h"

using namespace sf;

namespace {

std::unique_ptr<GameSession> openSession() { return bench::openSession(); }

void runCorrections(vShooterMeleeInput& shooter) {
  shooter.SetHeadTrackOffSet();
  shooter.RotateRightArm();
  shooter.RotateRightHand();
  shooter.UpdateLeftIK();
}

void BM_AimCorrections(benchmark::State& state) {
  auto session = openSession();
  Runtime& rt = session->runtime();
  rt.fixFrameRate(60);
  rt.startScene("Traitorkillhim");
  rt.service<InputState>().setHeld("Mouse1", true);
  for (int i = 0; i < 120; ++i) rt.runFrame();
  auto* shooter = rt.scene()->findActiveComponent<vShooterMeleeInput>();
  if (!shooter) return state.SkipWithError("no shooter input in the level");
  // The aim as the pass sees it: aiming, nothing in the way, the point on the gang's row.
  shooter->isAiming = true;
  shooter->aimConditions = true;
  shooter->aimPosition = {-2.0f, 1.6f, 4.0f};
  for (int i = 0; i < 200; ++i) runCorrections(*shooter);  // the weights and smoothing settle
  if (shooter->lIKWeight < 0.99f) return state.SkipWithError("the left hand does not hold");
  const std::uint64_t before = test::allocationCount();
  for (auto _ : state) runCorrections(*shooter);
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(test::allocationCount() - before) /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AimCorrections)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
