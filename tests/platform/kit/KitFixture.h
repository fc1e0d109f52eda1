#pragma once
// Scenes for the character kit and the game's characters, built in code and run through the
// frame loop at a fixed 50 frames per second (one physics step per frame after frame 0),
// with the input state, an in-memory preferences store and animator controllers made here.

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorControllerAsset.h"
#include "platform/anim/ClipAsset.h"
#include "platform/core/CoreFixture.h"
#include "platform/input/InputRuntime.h"
#include "platform/input/InputState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/services/Camera.h"

namespace sf::test {

struct KitFixture : CoreFixture {
  explicit KitFixture(double fps = 50) {
    rt.fixFrameRate(fps);
    installInput(rt);
    rt.install(std::make_shared<PreferencesStore>(PreferencesStore::inMemory()));
  }
  InputState& input() { return rt.service<InputState>(); }
  PreferencesStore& prefs() { return rt.service<PreferencesStore>(); }
  Scene& scene() { return *rt.scene(); }
  SceneObject& at(std::string_view path) {
    SceneObject* o = scene().findPath(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  /// Runs frames for `seconds` of unscaled time.
  void run(double seconds) { frames(static_cast<int>(seconds * 50.0 + 0.5)); }
  int logged(std::string_view text) const {
    int n = 0;
    for (const auto& e : const_cast<Runtime&>(rt).log().entries())
      if (e.text == text) ++n;
    return n;
  }

  /// An animator controller with one layer of the given states (no clips unless given) and
  /// float/bool parameters, registered as an asset.
  AnimatorControllerAsset& controller(const std::string& name, std::vector<AnimatorState> states,
                                      std::vector<AnimatorParameter> parameters = {}) {
    AnimatorController c;
    c.name = name;
    c.parameters = std::move(parameters);
    AnimatorLayer layer;
    layer.name = "Base Layer";
    layer.states = std::move(states);
    c.layers.push_back(std::move(layer));
    auto asset = std::make_unique<AnimatorControllerAsset>(
        std::make_shared<const AnimatorController>(std::move(c)));
    return static_cast<AnimatorControllerAsset&>(rt.assets().add(std::move(asset)));
  }
  ClipAsset& clip(const std::string& name, double length, std::vector<ClipEvent> events = {}) {
    auto c = std::make_shared<const Clip>(Clip{name, length, false, std::move(events)});
    return static_cast<ClipAsset&>(rt.assets().add(std::make_unique<ClipAsset>(c)));
  }
};

inline AnimatorState animState(std::string name, std::string tag = {},
                               std::shared_ptr<const Clip> clip = nullptr, std::string then = {}) {
  return AnimatorState{std::move(name), std::move(tag), std::move(clip), std::move(then)};
}

inline SceneObject& placed(Scene& s, const std::string& name, const Vec3& position,
                           SceneObject* parent = nullptr) {
  SceneObject& o = s.createObject(name, parent);
  o.setLocalPosition(position);
  return o;
}

/// Static geometry: a box of `size` centred at `position`.
inline SceneObject& solidBox(Scene& s, const std::string& name, const Vec3& position,
                             const Vec3& size) {
  SceneObject& o = placed(s, name, position);
  o.addComponent<BoxCollider>().setSize(size);
  return o;
}

/// A 40 x 40 ground whose top is at y = 0.
inline SceneObject& ground(Scene& s) { return solidBox(s, "Ground", {0, -0.5f, 0}, {40, 1, 40}); }

/// A trigger volume box.
inline SceneObject& triggerBox(Scene& s, const std::string& name, const Vec3& position,
                               const Vec3& size, const std::string& tag) {
  SceneObject& o = placed(s, name, position);
  o.setTag(tag);
  auto& c = o.addComponent<BoxCollider>();
  c.setSize(size);
  c.setTrigger(true);
  return o;
}

/// A main camera at `position` looking along `yawDegrees` (0 looks along +z).
inline SceneObject& mainCamera(Scene& s, const Vec3& position = {0, 2, -4}, float yawDegrees = 0) {
  SceneObject& o = placed(s, "Main Camera", position);
  o.setTag("MainCamera");
  o.setLocalRotation(math::euler({0, yawDegrees, 0}));
  o.addComponent<Camera>();
  return o;
}

/// The body a character carries so trigger volumes see it: kinematic, with its capsule.
inline void characterBody(SceneObject& o, float radius = 0.3f, float height = 1.8f) {
  o.addComponent<PhysicsBody>().setKinematic(true);
  auto& capsule = o.addComponent<CapsuleCollider>();
  capsule.setRadius(radius);
  capsule.setHeight(height);
  capsule.setCenter({0, height / 2, 0});
}

}  // namespace sf::test
