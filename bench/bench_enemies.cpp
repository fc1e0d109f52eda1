// The kit's AI fighters. A brawl: 20 enemies on a 40 x 40 m level with a navigation mesh see
// the player (tagged "Player") walking round a circle, chase him over the mesh, surround him
// and hit him through their melee hit windows while he hits back through the damage dispatch;
// the whole frame and its heap allocations are measured. Perception: the target search of 20
// enemies near the player among 1,000 or 10,000 static scenery boxes spread over the city,
// which must cost the same.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorControllerAsset.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/kit/AIFixture.h"
#include "platform/kit/AIMotor.h"
#include "platform/kit/DamageRoles.h"
#include "platform/kit/MeleeHitObject.h"
#include "platform/kit/MeleeManager.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/AllocationCounter.h"

using namespace sf;

namespace {

constexpr int kEnemies = 20;

/// The player: walks round a circle of 5 m and, every 0.25 s, hits the nearest enemy for 5
/// through the damage dispatch; nobody dies (health is topped up), so the brawl goes on.
class Brawler : public Behaviour {
  SF_COMPONENT(Brawler, Behaviour)
 public:
  std::vector<Ref<SceneObject>> enemies;
  double angle = 0, sinceHit = 0;
  void onUpdate() override {
    const double dt = runtime().deltaTime();
    angle += dt * 0.4;
    sceneObject().setPosition({5.0f * static_cast<float>(std::cos(angle)), 0,
                               5.0f * static_cast<float>(std::sin(angle))});
    getComponent<CharacterBase>()->currentHealth = 100.0f;
    sinceHit += dt;
    if (sinceHit < 0.25) return;
    sinceHit = 0;
    SceneObject* nearest = nullptr;
    float best = 1e9f;
    for (Ref<SceneObject>& e : enemies) {
      const float d = math::distance(e->position(), sceneObject().position());
      if (d < best) best = d, nearest = e.get();
    }
    DamageRecord hit(5);
    hit.sender = &sceneObject();
    damage::apply(*nearest, hit);
    auto* ai = nearest->getComponent<AIMotor>();
    if (ai->currentHealth < 30.0f) ai->currentHealth = 100.0f;
  }
};
SF_DEFINE_COMPONENT(Brawler)

using test::placed;

AnimatorControllerAsset& enemyController(Runtime& rt) {
  AnimatorController c;
  c.name = "enemy";
  c.parameters = test::AILevel::enemyParameters();
  AnimatorLayer layer;
  layer.name = "Base Layer";
  auto clip = [](const char* n, double length) {
    return std::make_shared<const Clip>(Clip{n, length, false, {}});
  };
  layer.states = {{"Idle", {}, nullptr, {}},
                  {"Attack", {}, clip("attack", 0.8), "Idle"},
                  {"Recoil", {}, clip("recoil", 0.4), "Idle"},
                  {"Reaction", {}, clip("reaction", 0.5), "Idle"},
                  {"Death", {}, nullptr, {}}};
  layer.transitions = {{"any", "Attack", "WeakAttack", {}},
                       {"any", "Recoil", "TriggerRecoil", {}},
                       {"any", "Reaction", "TriggerReaction", {}}};
  c.layers.push_back(std::move(layer));
  auto asset = std::make_unique<AnimatorControllerAsset>(
      std::make_shared<const AnimatorController>(std::move(c)));
  return static_cast<AnimatorControllerAsset&>(rt.assets().add(std::move(asset)));
}

AIMotor& addEnemy(Scene& s, AnimatorControllerAsset& ctrl, int i, const Vec3& at) {
  SceneObject& e = placed(s, "Enemy" + std::to_string(i), at);
  test::characterBody(e);
  e.addComponent<Animator>().controller = &ctrl;
  e.addComponent<NavAgent>().setStoppingDistance(0.8f);
  auto& melee = e.addComponent<MeleeManager>();
  SceneObject& fist = placed(s, "Fist", {0, 1, 0.8f}, &e);
  auto& volume = fist.addComponent<SphereCollider>();
  volume.setRadius(0.3f);
  volume.setTrigger(true);
  auto& hit = fist.addComponent<MeleeHitObject>();
  hit.damageValue = 5;
  melee.hitObjects.push_back(&hit);
  return e.addComponent<AIMotor>();
}

SceneObject& addPlayer(Scene& s, const Vec3& at) { return test::AILevel::player(s, at); }

struct Brawl {
  Runtime rt;
  Brawl() {
    rt.log().setKeepEntries(false);
    AnimatorControllerAsset& ctrl = enemyController(rt);
    rt.catalogue().add("brawl", [&ctrl](Runtime& r, Diagnostics&) {
      auto s = std::make_unique<Scene>(r, "brawl");
      s->navigation = NavigationRequest{};
      s->navigation->cellSize = 0.2f;
      placed(*s, "Ground", {0, -0.5f, 0}).addComponent<BoxCollider>().setSize({40, 1, 40});
      for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.785f;
        placed(*s, "Pillar" + std::to_string(i), {14 * std::cos(a), 1, 14 * std::sin(a)})
            .addComponent<BoxCollider>()
            .setSize({1, 2, 1});
      }
      SceneObject& player = addPlayer(*s, {5, 0, 0});
      auto& brawler = player.addComponent<Brawler>();
      for (int i = 0; i < kEnemies; ++i) {
        const float a = static_cast<float>(i) * 6.2832f / kEnemies;
        AIMotor& e = addEnemy(*s, ctrl, i, {9 * std::cos(a), 0, 9 * std::sin(a)});
        e.sceneObject().lookAt({0, 0, 0});  // toward the middle of the player's circle
        e.dodgeChance = 0.2f;
        brawler.enemies.push_back(&e.sceneObject());
      }
      return s;
    });
    rt.startScene("brawl");
    // Until every enemy has seen the player (those behind others see him later: their line of
    // sight is blocked), then two seconds more of fighting.
    auto allEngaged = [this] {
      for (int i = 0; i < kEnemies; ++i)
        if (!rt.scene()
                 ->find("Enemy" + std::to_string(i))
                 ->getComponent<AIMotor>()
                 ->currentTarget.get())
          return false;
      return true;
    };
    for (int i = 0; i < 60 * 30 && !allEngaged(); ++i) rt.runFrame();
    for (int i = 0; i < 120; ++i) rt.runFrame();
  }
};

void BM_BrawlFrame(benchmark::State& state) {
  Brawl brawl;
  Scene& s = *brawl.rt.scene();
  std::vector<AIMotor*> enemies;
  for (int i = 0; i < kEnemies; ++i)
    enemies.push_back(s.find("Enemy" + std::to_string(i))->getComponent<AIMotor>());
  // Ten seconds counted outside the timer (the benchmark loop itself may allocate), with how
  // many of the enemies' frames are spent in melee.
  int meleeFrames = 0;
  const int attacksBefore = [&] {
    int n = 0;
    for (AIMotor* e : enemies) n += e->getComponent<MeleeManager>()->attackCount;
    return n;
  }();
  const std::uint64_t before = test::allocationCount();
  for (int f = 0; f < 600; ++f) {
    brawl.rt.runFrame();
    for (AIMotor* e : enemies) meleeFrames += e->state == AIState::Attack ? 1 : 0;
  }
  const std::uint64_t allocations = test::allocationCount() - before;
  int attacks = -attacksBefore;
  for (AIMotor* e : enemies) attacks += e->getComponent<MeleeManager>()->attackCount;
  for (auto _ : state) brawl.rt.runFrame();
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / 600.0;
  state.counters["melee_share"] = static_cast<double>(meleeFrames) / (600.0 * kEnemies);
  state.counters["attacks_per_s"] = static_cast<double>(attacks) / 10.0;
}
BENCHMARK(BM_BrawlFrame)->Unit(benchmark::kMicrosecond);

/// 20 enemies round the player in the middle of `scenery` static boxes spread over a
/// 400 x 400 m city (none within 20 m of the player, so none within view of an enemy).
struct City {
  Runtime rt;
  explicit City(int scenery) {
    rt.log().setKeepEntries(false);
    AnimatorControllerAsset& ctrl = enemyController(rt);
    rt.catalogue().add("city", [&ctrl, scenery](Runtime& r, Diagnostics&) {
      auto s = std::make_unique<Scene>(r, "city");
      const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(scenery))));
      const float spacing = 400.0f / static_cast<float>(side);
      for (int i = 0; i < scenery; ++i) {
        Vec3 at{-200.0f + spacing * static_cast<float>(i % side), 1,
                -200.0f + spacing * static_cast<float>(i / side)};
        if (std::abs(at.x) < 20.0f && std::abs(at.z) < 20.0f) at.y = -50.0f;  // under the street
        placed(*s, "Box" + std::to_string(i), at).addComponent<BoxCollider>().setSize({1, 2, 1});
      }
      addPlayer(*s, {0, 0, 0});
      for (int i = 0; i < kEnemies; ++i) {
        const float a = static_cast<float>(i) * 6.2832f / kEnemies;
        AIMotor& e = addEnemy(*s, ctrl, i, {6 * std::cos(a), 0, 6 * std::sin(a)});
        e.sceneObject().lookAt({0, 0, 0});
        e.setEnabled(false);  // they stand where they are; the benchmark runs their search
      }
      return s;
    });
    rt.startScene("city");
    // Two seconds, so the broadphase has settled the still scenery into its static tree.
    for (int i = 0; i < 120; ++i) rt.runFrame();
  }
};

// One target search of each of the 20 enemies (overlap query, tag test, view cone, line of
// sight), each from scratch.
void BM_PerceptionAmongScenery(benchmark::State& state) {
  City city(static_cast<int>(state.range(0)));
  Scene& s = *city.rt.scene();
  std::vector<AIMotor*> enemies;
  for (int i = 0; i < kEnemies; ++i)
    enemies.push_back(s.find("Enemy" + std::to_string(i))->getComponent<AIMotor>());
  int seen = 0;
  for (auto _ : state) {
    seen = 0;
    for (AIMotor* e : enemies) {
      e->currentTarget.reset();
      e->findTarget();
      seen += e->canSeeTarget ? 1 : 0;
    }
  }
  state.counters["scenery"] = static_cast<double>(state.range(0));
  state.counters["enemies_seeing"] = seen;
}
BENCHMARK(BM_PerceptionAmongScenery)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The two queries of a search on their own, 20 of each: the overlap round an enemy and the
// line from its eyes to the player.
void BM_ProbeOverlap(benchmark::State& state) {
  City city(static_cast<int>(state.range(0)));
  Scene& s = *city.rt.scene();
  std::vector<Collider*> out;
  out.reserve(64);
  for (auto _ : state) {
    for (int i = 0; i < kEnemies; ++i) Physics::overlapSphere(s, {6, 0, 0}, 10.0f, out);
  }
}
BENCHMARK(BM_ProbeOverlap)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
void BM_ProbeLine(benchmark::State& state) {
  City city(static_cast<int>(state.range(0)));
  Scene& s = *city.rt.scene();
  for (auto _ : state) {
    for (int i = 0; i < kEnemies; ++i)
      benchmark::DoNotOptimize(Physics::linecast(s, {6, 1.6f, 0}, {0, 1, 0}));
  }
}
BENCHMARK(BM_ProbeLine)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
