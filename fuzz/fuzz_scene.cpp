// libFuzzer entry point for the scene loader: each input is read as a scene file against a
// fixed small type registry and a fixed set of build assets, instantiated and begun when it
// is sound (templates spawned once), and read again as an asset file linked on top of the
// same assets. Any crash, sanitizer report or exception escaping is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/anim/AnimatorControllerAsset.h"
#include "platform/anim/ClipAsset.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/AssetFile.h"
#include "platform/io/AssetSet.h"
#include "platform/io/SceneReader.h"
#include "platform/io/YamlReader.h"

namespace sf::fuzz {

// Door and Widget below exist only as targets for fuzzed text, so their values matter only for how
// they parse and print.
enum class Mode { Walk, Run };
// The names follow the declaration order of Mode, so position 0 is Walk and position 1 is Run; a
// new enumerator needs its name at the same position.
std::vector<std::string> choiceNames(Mode) { return {"Walk", "Run"}; }

// Gives calls something to land on: Open takes nothing and Say takes text. The pickup clip in
// kBuildAssets has an event that names Open, so renaming the operation here means changing that
// text too.
class Door : public Behaviour {
  SF_COMPONENT(Door, Behaviour)
 public:
  int opened = 0;
  void Open() { ++opened; }
  void Say(const std::string&) {}
  static void describe(TypeBuilder<Door>& t) {
    t.op("Open", &Door::Open);
    t.op("Say", &Door::Say);
  }
};
SF_DEFINE_COMPONENT(Door)

class Widget : public Behaviour {
  SF_COMPONENT(Widget, Behaviour)
 public:
  bool flag = false;
  int count = 0;
  // An int8_t holds only -128 to 127, so a number that fits `count`, such as 300, does not fit
  // here.
  std::int8_t small = 0;
  float speed = 0;
  std::string label;
  Vec2 offset{0.0f};
  Vec3 point{0.0f};
  Quat turn{1, 0, 0, 0};
  Mode mode = Mode::Walk;
  LayerMask mask;
  Ref<SceneObject> panel;
  Ref<Door> door;
  TemplateRef spawnTemplate;
  Ref<ClipAsset> clip;
  Ref<AudioClipAsset> sound;
  Ref<AnimatorControllerAsset> controller;
  std::vector<Ref<SceneObject>> panels;
  std::vector<std::vector<int>> grid;
  Event onPress;
  std::map<std::string, Ref<SceneObject>> bones;
  int hits = 0;
  // Being static, it belongs to the process and not to a widget, so it can outlive the scene of
  // one input, unlike `hits`, which each instance has for itself.
  static inline int shared = 0;
  static void describe(TypeBuilder<Widget>& t) {
    t.field("flag", &Widget::flag);
    t.field("count", &Widget::count);
    t.field("small", &Widget::small);
    t.field("speed", &Widget::speed);
    t.field("label", &Widget::label);
    t.field("offset", &Widget::offset);
    t.field("point", &Widget::point);
    t.field("turn", &Widget::turn);
    t.field("mode", &Widget::mode);
    t.field("mask", &Widget::mask);
    t.field("panel", &Widget::panel);
    t.field("door", &Widget::door);
    t.field("spawnTemplate", &Widget::spawnTemplate);
    t.field("clip", &Widget::clip);
    t.field("sound", &Widget::sound);
    t.field("controller", &Widget::controller);
    t.field("panels", &Widget::panels);
    t.field("grid", &Widget::grid);
    t.field("onPress", &Widget::onPress);
    t.field("bones", &Widget::bones);
    t.state("hits", &Widget::hits);
    t.classWide("shared", &Widget::shared);
  }
};
SF_DEFINE_COMPONENT(Widget)

class Marker : public Component {
  // Derives from Component directly, without Behaviour in between, and registers no fields or
  // operations of its own.
  SF_COMPONENT(Marker, Component)
};
SF_DEFINE_COMPONENT(Marker)

constexpr std::string_view kBuildAssets = R"(clips:
  idle: {length: 1, loop: true}
  pickup: {length: 1.2, events: [{time: 0.4, call: Open}]}
audio:
  punch: {length: 0.5}
animators:
  player:
    parameters: {speed: float, Reload: trigger}
    layers:
      - name: Base
        states: [{name: Idle, clip: idle}, {name: Pick, clip: pickup, then: Idle}]
        transitions: [{from: any, to: Pick, when: Reload}]
)";

struct Fixture {
  TypeRegistry types;
  std::shared_ptr<const AssetSet> assets;

  // The types must be registered and the assets linked before the first input is read. The null
  // base means that this set stands on no other one.
  Fixture() {
    registerCoreTypes(types);
    types.add<Door>();
    types.add<Widget>();
    types.add<Marker>();
    Diagnostics diags;
    YamlDocument doc = YamlDocument::fromText(kBuildAssets, "build-assets.yaml", diags);
    assets =
        AssetSet::link({AssetFile::read(doc.root(), "build-assets.yaml", diags)}, nullptr, diags);
    // Without this trap, a mistake in the built-in text would leave a null set, and every input
    // would then run without the assets it is meant to use.
    if (!assets) __builtin_trap();
  }
};

}  // namespace sf::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sf;
  // Built on the first input and kept for the whole process, since registration and linking are
  // the same for each input.
  static fuzz::Fixture fixture;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  YamlLimits limits;
  // 1 << 16 is 65536 bytes. Both limits bound the work for one input, so that a large document
  // does not slow the run down.
  limits.maxBytes = 1u << 16;
  limits.maxNodes = 20'000;

  Diagnostics diags;
  YamlDocument doc = YamlDocument::fromText(text, "fuzz.yaml", diags, limits);

  SceneReadOptions options;
  options.expectedName = "fuzz";
  options.types = &fixture.types;
  options.buildAssets = fixture.assets;
  auto desc = SceneReader::read(doc, options, diags);
  if (desc) {
    // Declared before the scene, so it is destroyed after it; the scene is made from this runtime.
    Runtime runtime;
    if (auto scene = desc->instantiate(runtime, diags)) {
      scene->begin();
      // Goes over a copy of the list, so that a spawn which changes the scene's templates cannot
      // invalidate the loop.
      for (SceneObject* t : std::vector<SceneObject*>(scene->templates())) scene->spawn(*t);
    }
  }

  // Runs whether or not the text was a sound scene, because it asks only for a root node. This
  // time the fixture's set is the base that the new file is linked onto.
  if (doc.root())
    if (auto file = AssetFile::read(doc.root(), "fuzz.yaml", diags))
      AssetSet::link({file}, fixture.assets, diags);

  (void)diags.format();
  return 0;
}
