// Cost of AnimatorPlayback::update for a character-like controller: two layers, looping
// locomotion with footstep events, an attack on a trigger that returns through `then`.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/anim/AnimatorPlayback.h"

namespace {

std::shared_ptr<const sf::AnimatorController> character() {
  using namespace sf;
  // Event times count from the clip's start: steps at 0.0 and 0.4 in a 0.8 s loop fall 0.4 s
  // apart, also across the wrap.
  auto walk =
      std::make_shared<const Clip>(Clip{"walk", 0.8, true, {{0.0, "Step", {}}, {0.4, "Step", {}}}});
  auto attack = std::make_shared<const Clip>(
      Clip{"attack", 0.6, false, {{0.2, "Collideron", {}}, {0.4, "Collideroff", {}}}});
  auto aim = std::make_shared<const Clip>(Clip{"aim", 1.0, true, {}});
  AnimatorController c;
  c.parameters = {{"Attack", ParameterKind::Trigger},
                  {"speed", ParameterKind::Float},
                  {"aiming", ParameterKind::Bool}};
  // Transitions name states and parameters by string, so these must match the state list and
  // c.parameters.
  AnimatorLayer base{
      "Base Layer",
      std::nullopt,
      "Idle",
      {{"Idle", "", nullptr, ""}, {"Walk", "", walk, ""}, {"Attack", "Attack", attack, "Idle"}},
      {{"any", "Attack", "Attack", {}},
       {"Idle", "Walk", "", {{"speed", ConditionOp::Greater, 0.1f}}},
       {"Walk", "Idle", "", {{"speed", ConditionOp::Less, 0.1f}}}}};
  AnimatorLayer upper{"Upper",
                      1.0f,
                      "Rest",
                      {{"Rest", "", nullptr, ""}, {"Aim", "Aim", aim, ""}},
                      {{"Rest", "Aim", "", {{"aiming", ConditionOp::Equals, true}}},
                       {"Aim", "Rest", "", {{"aiming", ConditionOp::Equals, false}}}}};
  c.layers = {base, upper};
  return std::make_shared<const AnimatorController>(std::move(c));
}

void BM_AnimatorUpdate(benchmark::State& st) {
  sf::AnimatorPlayback p(character());
  int events = 0;
  p.setEventHandler([&](const sf::ClipEvent&) { ++events; });
  int frame = 0;
  for (auto _ : st) {
    // Triggers come 90 frames (1.5 s) apart, longer than the 0.6 s attack, which can thus return
    // to Idle before the next one.
    if (frame % 90 == 0) p.setTrigger("Attack");
    // The wanted speed lies on either side of the 0.1 threshold for 150 frames each, so the base
    // layer alternates between Idle and Walk.
    p.setFloat("speed", frame % 300 < 150 ? 2.0f : 0.0f, 0.1f, 1.0f / 60.0f);
    // Periods of 90, 300 and 200 frames line up again after 1,800 frames, which mixes attack, walk
    // and aim.
    p.setBool("aiming", frame % 200 < 100);
    p.update(1.0 / 60.0);
    ++frame;
  }
  // Keeps the event count observable.
  benchmark::DoNotOptimize(events);
}
BENCHMARK(BM_AnimatorUpdate);

}  // namespace

BENCHMARK_MAIN();
