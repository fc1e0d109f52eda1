// Scene file loading: a generated scene of 1,000 objects (50 groups of 1 + 19 children),
// each with two components carrying a few fields, an object reference, a component
// reference, an asset and a listener. First load opens the build and reads, parses and
// checks the scene file before building it; reload builds it again from the cached
// description. Targets: first load under 20 ms, reload under 5 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/ClipAsset.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/AssetFile.h"
#include "platform/io/AssetSet.h"
#include "platform/io/GameBuild.h"
#include "platform/io/SceneReader.h"
#include "platform/io/YamlReader.h"

using namespace sf;

namespace {

enum class Gait { Walk, Run, Sneak };
// The names stand in the order of the enumerators, Run being value 1 and entry 1; a new gait needs
// its name at the same place in this list.
std::vector<std::string> choiceNames(Gait) { return {"Walk", "Run", "Sneak"}; }

class Walker : public Behaviour {
  SF_COMPONENT(Walker, Behaviour)
 public:
  float speed = 1;
  Vec3 heading{0.0f};
  Gait gait = Gait::Walk;
  Ref<SceneObject> target;
  Ref<ClipAsset> clip;
  void Stop() {}
  // The field names here are the keys that objectText writes and "Stop" is the operation its
  // onDeath listeners call, so a renamed entry must change in both places.
  static void describe(TypeBuilder<Walker>& t) {
    t.field("speed", &Walker::speed);
    t.field("heading", &Walker::heading);
    t.field("gait", &Walker::gait);
    t.field("target", &Walker::target);
    t.field("clip", &Walker::clip);
    t.op("Stop", &Walker::Stop);
  }
};
SF_DEFINE_COMPONENT(Walker)

class Health : public Behaviour {
  SF_COMPONENT(Health, Behaviour)
 public:
  int points = 100;
  std::string label;
  LayerMask hits;
  Ref<Walker> walker;
  Event onDeath;
  static void describe(TypeBuilder<Health>& t) {
    t.field("points", &Health::points);
    t.field("label", &Health::label);
    t.field("hits", &Health::hits);
    t.field("walker", &Health::walker);
    t.field("onDeath", &Health::onDeath);
  }
};
SF_DEFINE_COMPONENT(Health)

const TypeRegistry& benchTypes() {
  // Built on the first call and kept for the whole process, so the reference and the pointer put
  // into SceneReadOptions stay valid. The two bench types join the core types because the scene
  // text names them.
  static TypeRegistry r = [] {
    TypeRegistry t;
    registerCoreTypes(t);
    t.add<Walker>();
    t.add<Health>();
    return t;
  }();
  return r;
}

// Writes one object as a YAML list item; index -1 stands for the group's root and 0 to 18 for its
// children. For group 3, index 7, the object's own path is G3/C7 and the one it refers to is
// G4/C12.
std::string objectText(int group, int index, const std::string& indent) {
  const std::string self =
      "G" + std::to_string(group) + (index < 0 ? "" : "/C" + std::to_string(index));
  // The added 19 does not change the remainder but keeps the left side positive: the root's -1
  // gives 23 % 19 = 4, and child 18 gives 42 % 19 = 4. Group 49 wraps to G0, so the path names an
  // existing object for all 50 groups.
  const std::string other =
      "G" + std::to_string((group + 1) % 50) + "/C" + std::to_string((index + 5 + 19) % 19);
  std::string s;
  s += indent +
       "- name: " + (index < 0 ? "G" + std::to_string(group) : "C" + std::to_string(index)) + "\n";
  s += indent + "  position: [" + std::to_string(index) + ", 0, " + std::to_string(group) + "]\n";
  s += indent + "  components:\n";
  s += indent + "    - {type: Walker, speed: 2.5, heading: [0, 0, 1], gait: Run, target: " + other +
       ", clip: walk}\n";
  // The walker is given as a path to this same object, which carries a Walker, while the listener
  // calls Stop on an object of the next group.
  s += indent + "    - {type: Health, points: 80, label: enemy, hits: [0, 8], walker: " + self +
       ", onDeath: [{target: " + other + ", call: Stop}]}\n";
  return s;
}

// Holds the game files on disk for as long as it lives. The process id keeps parallel runs apart,
// but two instances in one process would share the directory, and the first destroyed would delete
// the other's files.
struct GameDir {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sf_bench_io_" + std::to_string(::getpid()));
  GameDir() {
    std::filesystem::create_directories(dir / "scenes");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(dir / "build.yaml") << "scenes: [big]\nassets: [common.yaml]\n";
    std::ofstream(dir / "common.yaml") << "clips:\n  walk: {length: 1, loop: true}\n";
    std::string scene = "scene: big\nobjects:\n";
    for (int g = 0; g < 50; ++g) {
      scene += objectText(g, -1, "  ");
      // Four spaces line this key up with the group's other keys; the children's items then sit
      // two deeper.
      scene += "    children:\n";
      for (int c = 0; c < 19; ++c) scene += objectText(g, c, "      ");
    }
    std::ofstream(dir / "scenes" / "big.yaml") << scene;
  }
  ~GameDir() { std::filesystem::remove_all(dir); }
};

void BM_FirstLoad(benchmark::State& state) {
  GameDir game;
  for (auto _ : state) {
    Runtime rt;
    Diagnostics diags;
    auto build = GameBuild::open(game.dir / "build.yaml", benchTypes(), diags);
    // A build that failed to open also gives a null scene, so the one test below reports either
    // failure.
    auto scene = build ? build->makeScene(rt, "big", diags) : nullptr;
    if (!scene) {
      state.SkipWithError(diags.format().c_str());
      break;
    }
    benchmark::DoNotOptimize(scene->objectCount());
    // Destroying the scene is kept out of the time, and it happens while its runtime still exists.
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond);

// The share of the first load spent reading the YAML text into a tree.
void BM_YamlOnly(benchmark::State& state) {
  GameDir game;
  for (auto _ : state) {
    Diagnostics diags;
    YamlDocument doc = YamlDocument::fromFile(game.dir / "scenes" / "big.yaml", diags);
    benchmark::DoNotOptimize(doc.root().size());
  }
}
BENCHMARK(BM_YamlOnly)->Unit(benchmark::kMillisecond);

// The share of the first load spent checking the parsed tree into a scene description.
void BM_CheckOnly(benchmark::State& state) {
  // Both files are parsed before the loop, so only SceneReader::read is repeated, on the same
  // document. The linked asset set supplies the clip "walk" that the objects name.
  GameDir game;
  Diagnostics diags;
  YamlDocument assetDoc = YamlDocument::fromFile(game.dir / "common.yaml", diags);
  SceneReadOptions options;
  options.expectedName = "big";
  options.types = &benchTypes();
  options.buildAssets =
      AssetSet::link({AssetFile::read(assetDoc.root(), "common.yaml", diags)}, nullptr, diags);
  YamlDocument doc = YamlDocument::fromFile(game.dir / "scenes" / "big.yaml", diags);
  for (auto _ : state) {
    auto desc = SceneReader::read(doc, options, diags);
    if (!desc) {
      state.SkipWithError(diags.format().c_str());
      break;
    }
    benchmark::DoNotOptimize(desc->fields.size());
  }
}
BENCHMARK(BM_CheckOnly)->Unit(benchmark::kMillisecond);

void BM_Reload(benchmark::State& state) {
  GameDir game;
  Runtime rt;
  Diagnostics diags;
  auto build = GameBuild::open(game.dir / "build.yaml", benchTypes(), diags);
  // This untimed makeScene does the reading and checking, so the loop finds the description ready;
  // its scene is a temporary, gone before the first iteration.
  if (!build || !build->makeScene(rt, "big", diags)) {
    state.SkipWithError(diags.format().c_str());
    return;
  }
  for (auto _ : state) {
    auto scene = build->makeScene(rt, "big", diags);
    benchmark::DoNotOptimize(scene->objectCount());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
