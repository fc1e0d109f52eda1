/*
 * Drives a game session through a scenario's steps and turns what happens into trace lines and a
 * tally of passes and failures. The constructor hooks observers into the runtime, log and
 * services, run() starts the scene and performs the steps in order, and the destructor unhooks
 * them. Steps reach the game through the runner: target() finds what they act on, frame() advances
 * time, and fail() or record() count the outcome. Errors in the game's log join the same tally
 * through checkError(), even between steps. The shared result_.stopped flag, set by a frame hook
 * or a step, ends the run.
 */
#include "app/ScenarioRunner.h"

#include <algorithm>
#include <cstdio>

#include "app/FieldText.h"
#include "app/GameSession.h"
#include "app/TextFormat.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/InputState.h"
#include "platform/io/GameBuild.h"
#include "platform/services/AdvertisingService.h"
#include "platform/services/Application.h"
#include "platform/services/SecondAdvertisingService.h"
#include "platform/ui/PointerInput.h"

namespace sf {

// Turns what the runtime reports into trace lines, for the kinds the scenario asks for.
struct ScenarioRunner::Observer : RuntimeObserver {
  ScenarioRunner& runner;
  explicit Observer(ScenarioRunner& r) : runner(r) {}
  void sceneBegan(const std::string& name) override {
    if (runner.scenario_.traces(TraceKind::Scenes))
      runner.trace_.event("scene", name, {{"scene", name}});
  }
  void activeChanged(const SceneObject& o, bool active) override {
    if (!runner.scenario_.traces(TraceKind::Active)) return;
    const std::string path = o.path();
    runner.trace_.event("active", path + (active ? " active" : " inactive"),
                        {{"object", path}, {"active", active}});
  }
  // The owner may be null: the line then has no " on PATH" part and the event carries no object
  // field, rather than an empty one.
  void sequenceChanged(const Component* owner, std::string_view name, bool started) override {
    if (!runner.scenario_.traces(TraceKind::Sequences)) return;
    const std::string path = owner ? owner->sceneObject().path() : std::string();
    const std::string where = owner ? " on " + path : std::string();
    const std::string text =
        std::string(started ? "started " : "ended ") + std::string(name) + where;
    if (owner)
      runner.trace_.event("sequence", text,
                          {{"sequence", name}, {"started", started}, {"object", path}});
    else
      runner.trace_.event("sequence", text, {{"sequence", name}, {"started", started}});
  }
};

// Log errors already count from here on, so the tally can hold failures before run() is called.
ScenarioRunner::ScenarioRunner(GameSession& session, const Scenario& scenario, std::ostream& out,
                               TraceFormat format)
    : session_(session),
      scenario_(scenario),
      trace_(out, session.runtime(), format),
      observer_(std::make_unique<Observer>(*this)) {
  Runtime& rt = session_.runtime();
  rt.setObserver(observer_.get());
  auto traceLog = [this](const LogEntry& e) {
    if (scenario_.traces(TraceKind::Log)) traceLogEntry(trace_, e);
    if (e.level == LogLevel::Error) checkError(e);
  };
  // What the set-up reported (a preferences store moved aside, say) comes first.
  for (const LogEntry& e : rt.log().entries()) traceLog(e);
  // Observing starts after the replay above, so the entries already in the log are handled once,
  // and ahead of anything the run adds.
  logObserver_ = rt.log().observe(traceLog);
  bool ads = scenario_.traces(TraceKind::Ads);
  // Both advertising services share this callback. The choice of trace kind is read once and
  // copied in, and without it the callback stays installed but writes nothing.
  auto adLine = [this, ads](std::string_view what) {
    if (ads) trace_.line("ad", what);
  };
  rt.service<AdvertisingService>().setObserver(adLine);
  rt.service<SecondAdvertisingService>().setObserver(adLine);
  // These lines are written whatever kinds the scenario traces, unlike the ad and sound lines.
  rt.service<Application>().setObserver(
      [this](std::string_view kind, std::string_view text) { trace_.line(kind, text); });
  if (scenario_.traces(TraceKind::Sounds))
    rt.service<AudioService>().setPlayObserver([this](const AudioSource& source,
                                                      const AudioClipAsset& clip) {
      const std::string path = source.sceneObject().path();
      trace_.event("sound", clip.name() + " on " + path, {{"clip", clip.name()}, {"object", path}});
    });
}

// The callbacks hold a pointer to this runner, while the session is only borrowed and can go on
// after it. Each one must be removed here, or a later event would call into a destroyed object.
ScenarioRunner::~ScenarioRunner() {
  Runtime& rt = session_.runtime();
  rt.setObserver(nullptr);
  rt.log().unobserve(logObserver_);
  rt.service<AdvertisingService>().setObserver({});
  rt.service<SecondAdvertisingService>().setObserver({});
  rt.service<Application>().setObserver({});
  rt.service<AudioService>().setPlayObserver({});
}

void traceLogEntry(Trace& trace, const LogEntry& e) {
  std::string text = e.text;
  // A warning "no clip" with the context "Root/Door" reads "no clip [Root/Door]". An info line
  // leaves the suffix out, but the event still gets its object field below, and the text field
  // stays without the suffix at every level.
  if (e.level != LogLevel::Info && !e.context.empty()) text += " [" + e.context + "]";
  if (e.context.empty())
    trace.event(toString(e.level), text, {{"text", e.text}});
  else
    trace.event(toString(e.level), text, {{"text", e.text}, {"object", e.context}});
}

Runtime& ScenarioRunner::runtime() { return session_.runtime(); }

bool ScenarioRunner::frame() {
  session_.runtime().runFrame();
  // The hook runs after the frame, so the frame it stops on has been played in full. Stopping this
  // way adds no failure.
  if (frameHook_ && !frameHook_()) stop();
  return !result_.stopped;
}

RunResult ScenarioRunner::run() {
  Runtime& rt = session_.runtime();
  // A scenario that names no scene starts the first one in the catalogue.
  std::string start = scenario_.scene.empty() ? rt.catalogue().first() : scenario_.scene;
  if (!rt.startScene(start)) {
    result_.stopped = true;
    ++result_.failed;
    result_.failures.push_back({scenario_.sceneLine, "the scene '" + start + "' could not start"});
  } else {
    // The flag is tested before each step, so a stop lets the current step return and skips the
    // rest. A failed step alone does not set it, and the steps after it still run.
    for (size_t i = 0; i < scenario_.steps.size() && !result_.stopped; ++i)
      perform(scenario_.steps[i], i);
  }
  trace_.result(result_.passed, result_.failed);
  return result_;
}

void ScenarioRunner::record(bool ok, const std::string& what, const std::string& found, int line) {
  const std::int64_t at = line;
  if (ok) {
    ++result_.passed;
    trace_.event("expect", "ok " + what, {{"ok", true}, {"line", at}, {"expected", what}});
  } else {
    ++result_.failed;
    result_.failures.push_back({line, what + " (found " + found + ")"});
    trace_.event("expect", "FAIL " + what + " (found " + found + ")",
                 {{"ok", false}, {"line", at}, {"expected", what}, {"found", found}});
  }
}

void ScenarioRunner::checkError(const LogEntry& e) {
  if (!scenario_.failOnErrors) return;
  // An entry matches anywhere in the error's text and is not used up: "missing" excuses every
  // error containing that word, however many come. The context is not searched.
  for (const std::string& expected : scenario_.expectedErrors)
    if (e.text.find(expected) != std::string::npos) return;
  std::string found = e.text;
  if (!e.context.empty()) found += " [" + e.context + "]";
  // Errors can arrive while no step is being performed, as during set-up or the scene's start.
  // step_ is null then, and the failure is put on the scene's line.
  record(false, "no error in the log but those in expectedErrors", found,
         step_ ? lineOf(*step_) : scenario_.sceneLine);
}

// Needs a step in progress, since it dereferences step_. It only counts and traces the failure, so
// the caller must return by itself if it cannot go on. The step index in the message counts from
// 0.
void ScenarioRunner::fail(const std::string& why) {
  ++result_.failed;
  const std::string_view kind = stepKind(*step_);
  const int line = lineOf(*step_);
  result_.failures.push_back(
      {line, "step " + std::to_string(stepIndex_) + " (" + std::string(kind) + "): " + why});
  trace_.event("expect",
               "FAIL step " + std::to_string(stepIndex_) + " (" + std::string(kind) + ", line " +
                   std::to_string(line) + "): " + why,
               {{"ok", false},
                {"line", std::int64_t{line}},
                {"step", static_cast<std::int64_t>(stepIndex_)},
                {"stepKind", kind},
                {"reason", why}});
}

SceneObject* ScenarioRunner::find(const std::string& path) {
  Scene* s = session_.runtime().scene();
  return s ? s->findPath(path) : nullptr;
}

SceneObject* ScenarioRunner::object(const std::string& path, std::string& error) {
  SceneObject* o = find(path);
  if (!o) error = "no object at '" + path + "'";
  return o;
}

// Checks the object, then the type name, then the component, so the error names the first thing
// that is missing.
Component* ScenarioRunner::component(const std::string& path, const std::string& type,
                                     std::string& error) {
  SceneObject* o = object(path, error);
  if (!o) return nullptr;
  const TypeInfo* t = TypeRegistry::global().find(type);
  if (!t) {
    error = "no component type '" + type + "'";
    return nullptr;
  }
  Component* c = o->getComponent(*t);
  if (!c) error = "'" + path + "' has no " + type;
  return c;
}

// The lookups that take an error text leave the tally alone. The target() pair calls fail() on a
// miss, so a step that gets null just returns and must not report it again.
SceneObject* ScenarioRunner::target(const std::string& path) {
  std::string error;
  SceneObject* o = object(path, error);
  if (!o) fail(error);
  return o;
}

Component* ScenarioRunner::target(const std::string& path, const std::string& type) {
  std::string error;
  Component* c = component(path, type, error);
  if (!c) fail(error);
  return c;
}

bool ScenarioRunner::holds(const Expectation& e, std::string& found) {
  return std::visit([&](const auto& x) { return x.holds(*this, found); }, e);
}

// step_ is set only for the length of the call: fail() and checkError() read it to find the step's
// line.
void ScenarioRunner::perform(const Step& step, size_t index) {
  step_ = &step;
  stepIndex_ = index;
  std::visit([&](const auto& s) { s.perform(*this); }, step);
  step_ = nullptr;
}

// --- what each step does ---------------------------------------------------------------------

void WaitStep::perform(ScenarioRunner& run) const {
  Runtime& rt = run.runtime();
  // The clock is clamped to 0 before the first frame, so the wait is measured from the scene's
  // start. At 2.0 s a wait of 0.5 gives a target of 2.5.
  double target = std::max(0.0, rt.unscaledTime()) + seconds;
  if (rt.frameCount() < 0 && !run.frame()) return;  // frame 0 is the instant the scene starts
  // The small tolerance keeps rounding in the summed frame times from costing an extra frame: a
  // clock at 2.4999999999 counts as having reached 2.5.
  while (rt.unscaledTime() < target - 1e-9)
    if (!run.frame()) return;
}

void FramesStep::perform(ScenarioRunner& run) const {
  for (int i = 0; i < count; ++i)
    if (!run.frame()) return;
}

// The expectation is checked before any frame runs, so one that already holds passes at once. It
// is checked again after each frame, including the one that reaches the deadline: begun at 1 s
// with 2 s allowed, it can still pass on the frame that arrives at 3 s.
void UntilStep::perform(ScenarioRunner& run) const {
  Runtime& rt = run.runtime();
  std::string found;
  double deadline = std::max(0.0, rt.unscaledTime()) + within;
  while (!run.holds(expectation, found)) {
    // The frame count is negative until the first frame has run, so even a limit of 0 gets that
    // frame before the step gives up.
    if (rt.unscaledTime() >= deadline - 1e-9 && rt.frameCount() >= 0) {
      run.record(false, describe(expectation) + " within " + formatNumber(within) + " s", found,
                 line);
      // Running out of time ends the whole run, whereas a failed expect step lets it continue.
      run.stop();
      return;
    }
    // When the hook stops the run here, the expectation is recorded neither as passed nor as
    // failed.
    if (!run.frame()) return;
  }
  run.record(true, describe(expectation), found, line);
}

namespace {

InputState& input(ScenarioRunner& run) { return run.runtime().service<InputState>(); }

// The caller has already tried the input change; this only turns its refusal into a failed step.
void unknownControlIf(ScenarioRunner& run, bool unknown, const std::string& control) {
  if (unknown) run.fail("unknown control '" + control + "'");
}

}  // namespace

void HoldStep::perform(ScenarioRunner& run) const {
  unknownControlIf(run, !input(run).setHeld(control, true), control);
}

void ReleaseStep::perform(ScenarioRunner& run) const {
  unknownControlIf(run, !input(run).setHeld(control, false), control);
}

void PressStep::perform(ScenarioRunner& run) const {
  unknownControlIf(run, !input(run).pressForOneFrame(control), control);
}

void DeviceStep::perform(ScenarioRunner& run) const { input(run).setDevice(device); }

// Each unknown name is its own failure and the other axes are still set: with three names of which
// one is unknown, two are set and one failure is counted.
void AxisStep::perform(ScenarioRunner& run) const {
  for (const auto& [name, value] : values) {
    if (input(run).knowsAxis(name))
      input(run).setVirtualAxis(name, static_cast<float>(value));
    else
      run.fail("unknown axis '" + name + "'");
  }
}

void DragStep::perform(ScenarioRunner& run) const {
  if (SceneObject* o = run.target(object)) run.runtime().service<PointerInput>().drag(*o, to);
}

void DropStep::perform(ScenarioRunner& run) const {
  if (SceneObject* o = run.target(object)) run.runtime().service<PointerInput>().drop(*o);
}

void ClickStep::perform(ScenarioRunner& run) const {
  if (SceneObject* o = run.target(path)) run.runtime().service<PointerInput>().click(*o);
}

void CallStep::perform(ScenarioRunner& run) const {
  Component* c = run.target(object, component);
  if (!c) return;
  std::optional<std::string_view> a;
  if (arg) a = *arg;
  CallStatus status = run.runtime().callOperation(*c, op, a);
  // Only a call that could not be made fails the step. Failed is let through here along with Ok,
  // so it adds no failure of its own.
  if (status != CallStatus::Ok && status != CallStatus::Failed)
    run.fail(component + "." + op + ": " + toString(status));
}

void StartStep::perform(ScenarioRunner& run) const {
  Component* c = run.target(object, component);
  if (!c) return;
  // Other statuses are ignored; an unknown sequence is the only one that fails the step.
  if (run.runtime().startSequence(*c, sequence) == CallStatus::UnknownSequence)
    run.fail(component + " has no sequence '" + sequence + "'");
}

// The value passes three gates, each with its own failure: the field must exist, the written value
// must convert to the field's type, and the field must accept the result.
void SetStep::perform(ScenarioRunner& run) const {
  Component* c = run.target(object, component);
  if (!c) return;
  const FieldInfo* f = c->type().findField(field);
  if (!f) return run.fail(component + " has no field '" + field + "'");
  std::string error;
  auto v = toFieldValue(value, *f, run.runtime(), error);
  if (!v) return run.fail(error);
  if (!f->set(*c, *v)) run.fail("the value does not fit " + component + "." + field);
}

void MoveStep::perform(ScenarioRunner& run) const {
  if (SceneObject* o = run.target(object)) o->setPosition(to);
}

void TurnStep::perform(ScenarioRunner& run) const {
  if (SceneObject* o = run.target(object)) o->setRotation(math::euler(to));
}

void ShowStep::perform(ScenarioRunner& run) const {
  if (SceneObject* o = run.target(path)) o->setActive(true);
}

void HideStep::perform(ScenarioRunner& run) const {
  if (SceneObject* o = run.target(path)) o->setActive(false);
}

void DestroyStep::perform(ScenarioRunner& run) const {
  // scene() needs no null check, because target() found the object through that same scene.
  if (SceneObject* o = run.target(path)) run.runtime().scene()->destroy(*o);
}

void LoadStep::perform(ScenarioRunner& run) const {
  // The name is checked against the build first, so a misspelt scene fails the step with
  // suggestions and the running scene is left as it is.
  const std::vector<std::string>& names = run.session().build().sceneNames();
  if (std::find(names.begin(), names.end(), scene) == names.end())
    return run.fail(withSuggestions("the scene '" + scene + "' is not in the build", scene, names));
  run.runtime().loadScene(scene);
}

// Checks once, at the current moment, without running a frame.
void ExpectStep::perform(ScenarioRunner& run) const {
  std::string found;
  bool ok = run.holds(expectation, found);
  run.record(ok, describe(expectation), found, line);
}

}  // namespace sf
