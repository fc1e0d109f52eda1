#pragma once
// Fixture component types and a game folder on disk for the loader tests: a build file,
// a shared asset file and scene files written by each test.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/anim/AnimatorControllerAsset.h"
#include "platform/anim/ClipAsset.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/GameBuild.h"

namespace sf::test {

enum class Mode { FreeWithStrafe, OnlyStrafe, OnlyFree };
inline std::vector<std::string> choiceNames(Mode) {
  return {"FreeWithStrafe", "OnlyStrafe", "OnlyFree"};
}

/// A listener target with operations with and without a text argument.
class Target : public Behaviour {
  SF_COMPONENT(Target, Behaviour)
 public:
  std::vector<std::string> calls;
  void Open() { calls.push_back("Open"); }
  void Load(const std::string& name) { calls.push_back("Load " + name); }
  static void describe(TypeBuilder<Target>& t);
};

/// One field of every kind.
class Gadget : public Behaviour {
  SF_COMPONENT(Gadget, Behaviour)
 public:
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  std::string label;
  Vec2 offset{0.0f};
  Vec3 point{0.0f};
  Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  Mode mode = Mode::FreeWithStrafe;
  LayerMask mask = LayerMask::none();
  Ref<SceneObject> panel;
  Ref<Target> other;
  TemplateRef spawnTemplate;
  Ref<ClipAsset> clip;
  Ref<AudioClipAsset> sound;
  Ref<AnimatorControllerAsset> controller;
  std::vector<Ref<SceneObject>> panels;
  std::vector<float> weights;
  Event onPress;
  std::map<std::string, Ref<SceneObject>> bones;
  int hits = 0;  // state
  static inline int shared = 0;
  static void describe(TypeBuilder<Gadget>& t);
};

/// A plain component: no enabled flag.
class Plain : public Component {
  SF_COMPONENT(Plain, Component)
 public:
  int n = 0;
  static void describe(TypeBuilder<Plain>& t);
};

inline void Target::describe(TypeBuilder<Target>& t) {
  t.op("Open", &Target::Open);
  t.op("Load", &Target::Load);
}

inline void Gadget::describe(TypeBuilder<Gadget>& t) {
  t.field("flag", &Gadget::flag);
  t.field("count", &Gadget::count);
  t.field("speed", &Gadget::speed);
  t.field("label", &Gadget::label);
  t.field("offset", &Gadget::offset);
  t.field("point", &Gadget::point);
  t.field("turn", &Gadget::turn);
  t.field("mode", &Gadget::mode);
  t.field("mask", &Gadget::mask);
  t.field("panel", &Gadget::panel);
  t.field("other", &Gadget::other);
  t.field("spawnTemplate", &Gadget::spawnTemplate);
  t.field("clip", &Gadget::clip);
  t.field("sound", &Gadget::sound);
  t.field("controller", &Gadget::controller);
  t.field("panels", &Gadget::panels);
  t.field("weights", &Gadget::weights);
  t.field("onPress", &Gadget::onPress);
  t.field("bones", &Gadget::bones);
  t.state("hits", &Gadget::hits);
  t.classWide("shared", &Gadget::shared);
}

inline void Plain::describe(TypeBuilder<Plain>& t) { t.field("n", &Plain::n); }

inline const TypeRegistry& fixtureTypes() {
  static TypeRegistry registry = [] {
    TypeRegistry r;
    registerCoreTypes(r);
    r.add<Target>();
    r.add<Gadget>();
    r.add<Plain>();
    return r;
  }();
  return registry;
}

inline const char* kCommonAssets = R"(clips:
  pickup:
    length: 1.2
    events:
      - {time: 0.4, call: Open}
  idle: {length: 1, loop: true}
audio:
  punch: {length: 0.5}
animators:
  player:
    parameters: {speed: float, fight: bool, Reload: trigger}
    layers:
      - name: Base Layer
        default: Idle
        states:
          - {name: Idle, clip: idle}
          - {name: Pick, clip: pickup, then: Idle}
          - {name: Run}
        transitions:
          - {from: any, to: Pick, when: Reload}
          - {from: Idle, to: Run, when: {fight: true, speed: {greater: 0.1}}}
)";

/// A game folder in a fresh temporary directory: build.yaml naming scenes `s` and
/// `Second Scene`, assets/common.yaml, and whatever scene files a test writes.
class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("sf_io_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "assets");
    write("build.yaml",
          "scenes: [s, Second Scene]\n"
          "settings:\n  advertisingPublisherId: 0123456789abcdef0123456789abcdef\n"
          "assets: [assets/common.yaml]\n");
    write("assets/common.yaml", kCommonAssets);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path path(const std::string& rel) const { return dir_ / rel; }
  void write(const std::string& rel, const std::string& text) const {
    std::ofstream out(dir_ / rel, std::ios::binary | std::ios::trunc);
    out << text;
  }
  /// Opens the build; fails the test when it has errors.
  std::shared_ptr<GameBuild> open() {
    Diagnostics diags;
    auto build = GameBuild::open(path("build.yaml"), fixtureTypes(), diags);
    EXPECT_TRUE(build) << diags.format();
    return build;
  }
  /// Every error of scene `name` as formatted lines, with the folder left out of file names.
  std::string errorsOf(const std::string& name) {
    auto build = open();
    if (!build) return "no build";
    Diagnostics diags;
    build->checkScene(name, diags);
    return relative(diags.format());
  }
  std::string relative(std::string text) const {
    const std::string prefix = (dir_ / "").string();
    for (std::size_t at; (at = text.find(prefix)) != std::string::npos;)
      text.erase(at, prefix.size());
    return text;
  }
  /// Installs the build into `rt` and starts scene `name`; fails the test on errors.
  Scene* start(Runtime& rt, const std::string& name) {
    build_ = open();
    if (!build_) return nullptr;
    build_->install(rt);
    EXPECT_TRUE(rt.startScene(name))
        << (rt.log().entries().empty() ? "" : rt.log().entries().back().text);
    return rt.scene();
  }

  std::filesystem::path dir_;
  std::shared_ptr<GameBuild> build_;
};

}  // namespace sf::test
