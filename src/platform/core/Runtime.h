#pragma once
// The runtime: clocks, the frame loop, the running scene and the scene catalogue, the
// log, services, and the failure convention (`guard`).
//
// Frame order: (1) frame-begin hooks (input); (2) pending starts; (3) each physics step
// that is due (scaled-time accumulator, fixed step 0.02 s): physics-step handlers,
// animators on physics, the simulation, contact callbacks, then the starts of what they
// showed; (4) per-frame steps;
// (5) sequences whose waits are over; (6) navigation agents and per-frame animators with
// their events; (7) after-update steps; (8) trace hooks; (9) end-of-frame waits;
// (10) deferred destruction; (11) a requested scene load replaces the scene.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/SceneCatalogue.h"
#include "platform/core/SceneSystem.h"
#include "platform/core/Sequence.h"
#include "platform/core/TypeInfo.h"

namespace sf {

class Component;
class SceneObject;
class Scene;

/// Notified of what a trace may show. Every function has an empty default.
class RuntimeObserver {
 public:
  virtual ~RuntimeObserver() = default;
  virtual void sceneBegan(const std::string& /*name*/) {}
  virtual void activeChanged(const SceneObject& /*object*/, bool /*active*/) {}
  virtual void sequenceChanged(const Component* /*owner*/, std::string_view /*name*/,
                               bool /*started*/) {}
};

class Runtime {
 public:
  static constexpr double kPhysicsStep = 0.02;
  static constexpr int kDefaultFrameRate = 60;

  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Log& log() { return log_; }
  SceneCatalogue& catalogue() { return catalogue_; }
  /// Every asset loaded so far (the build's and the scenes'); lives as long as the runtime.
  AssetLibrary& assets() { return assets_; }
  Scene* scene() const { return scene_.get(); }
  /// The running scene's name ("" before any scene runs).
  const std::string& sceneName() const;

  /// Builds and begins a scene at once (before the first frame, or in tests). Logs and
  /// returns false when the name is unknown or the scene cannot be built.
  bool startScene(std::string_view name);
  /// Requests a scene load; it replaces the running scene after the current frame. The
  /// last request of a frame wins.
  void loadScene(std::string_view name);
  /// The name requested for the end of this frame, if any.
  const std::optional<std::string>& pendingScene() const { return pendingScene_; }

  /// Runs one frame.
  void runFrame();

  // Clocks, in seconds, double precision.
  std::int64_t frameCount() const { return frame_; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  double deltaTime() const { return delta_; }
  double unscaledDeltaTime() const { return unscaledDelta_; }
  double timeScale() const { return timeScale_; }
  /// The global time scale; 0 stops physics steps and scaled waits. It outlives scenes.
  void setTimeScale(double scale) { timeScale_ = scale < 0.0 ? 0.0 : scale; }
  /// The target frame rate the game last requested (-1 until it asks).
  int targetFrameRate() const { return targetFrameRate_; }
  void requestFrameRate(int fps) { targetFrameRate_ = fps; }
  /// Fixes the headless frame rate for a run, whatever the game requests (0 to follow it).
  void fixFrameRate(double fps) { fixedFrameRate_ = fps; }
  /// Unscaled duration of the next frame.
  double frameDuration() const;

  // The failure convention.
  /// Runs `f`; a missing reference (or any other exception) is logged as one error line
  /// with the path of `context`'s object, and `f` ends there. Returns false then.
  template <class F>
  bool guard(const Component* context, F&& f) noexcept {
    try {
      f();
      return true;
    } catch (...) {
      reportException(std::current_exception(), context);
      return false;
    }
  }
  void reportException(std::exception_ptr error, const Component* context) noexcept;

  // By-name access, used by user-interface bindings, animation events and scenarios.
  /// Calls an operation described by the component's type; errors are logged.
  CallStatus callOperation(Component& component, std::string_view op,
                           std::optional<std::string_view> arg);
  /// Starts a sequence described by the component's type, with `arg` for one that takes a
  /// text (a number); errors are logged. A sequence that only the code starts, with its own
  /// arguments, cannot be started by name (Failed).
  CallStatus startSequence(Component& component, std::string_view name,
                           std::optional<std::string_view> arg = std::nullopt);
  /// Calls an operation that takes a scene object (an object event's listener).
  CallStatus callOperation(Component& component, std::string_view op, SceneObject* argument);

  // Services shared by every scene (advertising, audio listener, preferences...).
  template <class S>
  S& service();
  template <class S>
  S* findService() const;
  template <class S>
  void install(std::shared_ptr<S> service);

  // Hooks.
  using Hook = std::function<void(Runtime&)>;
  void addFrameBeginHook(Hook hook) { frameBegin_.push_back(std::move(hook)); }
  void addTraceHook(Hook hook) { traceHooks_.push_back(std::move(hook)); }
  void setObserver(RuntimeObserver* observer) { observer_ = observer; }
  RuntimeObserver* observer() const { return observer_; }

 private:
  void replaceScene();

  Log log_;
  AssetLibrary assets_;
  SceneCatalogue catalogue_;
  std::unique_ptr<Scene> scene_;
  std::optional<std::string> pendingScene_;
  std::int64_t frame_ = -1;
  double time_ = 0.0, unscaledTime_ = 0.0, delta_ = 0.0, unscaledDelta_ = 0.0;
  double physicsAccumulator_ = 0.0;
  double timeScale_ = 1.0;
  int targetFrameRate_ = -1;
  double fixedFrameRate_ = 0.0;
  std::vector<std::shared_ptr<void>> services_;
  std::vector<Hook> frameBegin_, traceHooks_;
  RuntimeObserver* observer_ = nullptr;
};

template <class S>
S* Runtime::findService() const {
  unsigned slot = TypeSlot::of<S>();
  return slot < services_.size() ? static_cast<S*>(services_[slot].get()) : nullptr;
}

template <class S>
void Runtime::install(std::shared_ptr<S> service) {
  unsigned slot = TypeSlot::of<S>();
  if (services_.size() <= slot) services_.resize(slot + 1);
  services_[slot] = std::move(service);
}

template <class S>
S& Runtime::service() {
  if (S* s = findService<S>()) return *s;
  if constexpr (std::is_default_constructible_v<S>) {
    install(std::make_shared<S>());
    return *findService<S>();
  } else {
    throw std::logic_error("a service that needs set-up was used before it was installed");
  }
}

}  // namespace sf
