/*
 * Advances the clocks, runs the scene's phases in a fixed order and swaps scenes between frames. A
 * scene request is only a stored name until replaceScene consumes it, either at once from
 * startScene or as the last act of a frame. Calls by name look up the component's type
 * description, then run under guard, so an exception ends in reportException as a log line and a
 * Failed status instead of leaving the loop.
 */
#include "platform/core/Runtime.h"

#include "platform/core/Component.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/MissingReference.h"
#include "platform/core/Scene.h"

namespace sf {

Runtime::Runtime() = default;

Runtime::~Runtime() {
  scene_.reset();  // components may still use services, assets and the log while they go
  services_.clear();
}

const std::string& Runtime::sceneName() const {
  static const std::string none;
  // The result is a reference, so the empty name has to be a static that outlives the call.
  return scene_ ? scene_->name() : none;
}

double Runtime::frameDuration() const {
  // A fixed rate wins over the requested one, and a request of zero or less falls back to the
  // default: fixed 50 gives 0.02 s, while no fixed rate and a request of -1 give 1/60 s.
  double fps = fixedFrameRate_ > 0.0
                   ? fixedFrameRate_
                   : (targetFrameRate_ > 0 ? targetFrameRate_ : kDefaultFrameRate);
  return 1.0 / fps;
}

bool Runtime::startScene(std::string_view name) {
  pendingScene_ = std::string(name);
  replaceScene();
  return scene_ && scene_->name() == name;
}

void Runtime::loadScene(std::string_view name) { pendingScene_ = std::string(name); }

void Runtime::replaceScene() {
  // The request is taken out before anything else runs, so a loadScene call made while the new
  // scene begins stays pending until the end of the next frame.
  std::string name = std::move(*pendingScene_);
  pendingScene_.reset();
  if (!catalogue_.contains(name)) {
    log_.error("scene '" + name + "' cannot be loaded: it is not in the build");
    return;
  }
  Diagnostics diags;
  // Building comes before the old scene is released, so a failed build leaves the old one running.
  std::unique_ptr<Scene> next = catalogue_.build(*this, name, diags);
  if (!next) {
    log_.error("scene '" + name + "' cannot be loaded: " + diags.formatOneLine());
    return;
  }
  scene_.reset();  // the old scene's components hear onDisable and onDestroy first
  scene_ = std::move(next);
  if (observer_) observer_->sceneBegan(scene_->name());
  scene_->begin();
}

void Runtime::runFrame() {
  if (!scene_) return;
  // Frame 0 is the instant the first scene runs; each later frame advances the clocks by
  // its own duration, scaled by the time scale in force as it begins.
  ++frame_;
  log_.setFrame(frame_);
  unscaledDelta_ = frame_ == 0 ? 0.0 : frameDuration();
  delta_ = unscaledDelta_ * timeScale_;
  unscaledTime_ += unscaledDelta_;
  time_ += delta_;

  for (auto& hook : frameBegin_) hook(*this);  // (1)
  scene_->runStarts();                         // (2)
  physicsAccumulator_ += delta_;               // (3)
  // The remainder carries over between frames. At 60 frames a second and time scale 1, frame 1
  // gathers about 0.0167 s and runs no step; frame 2 reaches 0.0333 s, runs one and keeps 0.0133
  // s. The small tolerance lets a sum that rounding left just under 0.02 count as a full step.
  while (physicsAccumulator_ >= kPhysicsStep - 1e-9) {
    physicsAccumulator_ -= kPhysicsStep;
    scene_->runPhysicsStep(kPhysicsStep);
    // What the step or its contacts showed starts now, before the next step and before
    // this frame's per-frame steps.
    scene_->runStarts();
  }
  scene_->runUpdate();                         // (4)
  scene_->runSequences();                      // (5)
  scene_->runFrameSystems(delta_);             // (6)
  scene_->runAfterUpdate();                    // (7)
  for (auto& hook : traceHooks_) hook(*this);  // (8)
  scene_->runEndOfFrame();                     // (9)
  scene_->flushDestroyed();                    // (10)
  if (pendingScene_) replaceScene();           // (11)
}

void Runtime::reportException(std::exception_ptr error, const Component* context) noexcept {
  std::string where;
  // The path lookup has its own handler, so if it throws, the error is still logged, only without
  // its location.
  try {
    if (context) where = context->sceneObject().path();
  } catch (...) {
  }
  try {
    try {
      // Rethrowing recovers the exception's type, which picks the message.
      std::rethrow_exception(error);
    } catch (const MissingReference& e) {
      std::string text = e.what();
      if (context) text += " (in " + context->type().name + ")";
      log_.error(text, where);
    } catch (const std::exception& e) {
      log_.error(std::string("unexpected error: ") + e.what(), where);
    } catch (...) {
      log_.error("unexpected error", where);
    }
  } catch (...) {
    // Logging itself failed (out of memory); nothing more can be done.
  }
}

CallStatus Runtime::callOperation(Component& component, std::string_view op,
                                  std::optional<std::string_view> arg) {
  const OperationInfo* info = component.type().findOperation(op);
  if (!info) return CallStatus::UnknownOperation;
  // Presence is what counts, not content: an empty text is still an argument.
  if (info->takesText && !arg) return CallStatus::NeedsArgument;
  if (!info->takesText && arg) return CallStatus::TakesNoArgument;
  bool ok = guard(&component, [&] { info->invoke(component, arg ? *arg : std::string_view{}); });
  return ok ? CallStatus::Ok : CallStatus::Failed;
}

CallStatus Runtime::callOperation(Component& component, std::string_view op,
                                  SceneObject* argument) {
  const OperationInfo* info = component.type().findOperation(op);
  if (!info) return CallStatus::UnknownOperation;
  // The object is dropped for an operation that doesn't take one; one that wants text then yields
  // NeedsArgument.
  if (!info->takesObject) return callOperation(component, op, std::nullopt);
  bool ok = guard(&component, [&] { info->invokeObject(component, argument); });
  return ok ? CallStatus::Ok : CallStatus::Failed;
}

CallStatus Runtime::startSequence(Component& component, std::string_view name,
                                  std::optional<std::string_view> arg) {
  const SequenceInfo* info = component.type().findSequence(name);
  if (!info) return CallStatus::UnknownSequence;
  bool ok = guard(&component, [&] {
    // Thrown inside guard, so the refusal is logged and comes back as Failed.
    if (!info->startable())
      throw std::invalid_argument("sequence '" + info->name +
                                  "' is started by the code with its arguments, not by name");
    component.startNamed(
        makeSequenceIn(component.frameSlab(),
                       [&] {
                         // A missing text becomes an empty one here, where callOperation would
                         // refuse, and a text given to a sequence that takes none is ignored.
                         return info->takesText ? info->makeWithText(
                                                      component, arg.value_or(std::string_view{}))
                                                : info->make(component);
                       }),
        info->name);
  });
  return ok ? CallStatus::Ok : CallStatus::Failed;
}

}  // namespace sf
