#include "app/ScenarioRunner.h"

#include <cmath>
#include <cstdio>

#include "app/FieldText.h"
#include "app/GameSession.h"
#include "app/TextFormat.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/InputState.h"
#include "platform/prefs/PreferencesStore.h"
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
    if (runner.scenario_.traces(TraceKind::Scenes)) runner.trace_.line("scene", name);
  }
  void activeChanged(const SceneObject& o, bool active) override {
    if (runner.scenario_.traces(TraceKind::Active))
      runner.trace_.line("active", o.path() + (active ? " active" : " inactive"));
  }
  void sequenceChanged(const Component* owner, std::string_view name, bool started) override {
    if (!runner.scenario_.traces(TraceKind::Sequences)) return;
    std::string where = owner ? " on " + owner->sceneObject().path() : std::string();
    runner.trace_.line("sequence",
                       std::string(started ? "started " : "ended ") + std::string(name) + where);
  }
};

ScenarioRunner::ScenarioRunner(GameSession& session, const Scenario& scenario, std::ostream& out)
    : session_(session),
      scenario_(scenario),
      trace_(out, session.runtime()),
      observer_(std::make_unique<Observer>(*this)) {
  Runtime& rt = session_.runtime();
  rt.setObserver(observer_.get());
  auto traceLog = [this](const LogEntry& e) {
    if (!scenario_.traces(TraceKind::Log)) return;
    std::string text = e.text;
    if (e.level != LogLevel::Info && !e.context.empty()) text += " [" + e.context + "]";
    trace_.line(toString(e.level), text);
  };
  // What the set-up reported (a preferences store moved aside, say) comes first.
  for (const LogEntry& e : rt.log().entries()) traceLog(e);
  logObserver_ = rt.log().observe(traceLog);
  bool ads = scenario_.traces(TraceKind::Ads);
  auto adLine = [this, ads](std::string_view what) {
    if (ads) trace_.line("ad", what);
  };
  rt.service<AdvertisingService>().setObserver(adLine);
  rt.service<SecondAdvertisingService>().setObserver(adLine);
  rt.service<Application>().setObserver(
      [this](std::string_view kind, std::string_view text) { trace_.line(kind, text); });
  if (scenario_.traces(TraceKind::Sounds))
    rt.service<AudioService>().setPlayObserver(
        [this](const AudioSource& source, const AudioClipAsset& clip) {
          trace_.line("sound", clip.name() + " on " + source.sceneObject().path());
        });
}

ScenarioRunner::~ScenarioRunner() {
  Runtime& rt = session_.runtime();
  rt.setObserver(nullptr);
  rt.log().unobserve(logObserver_);
  rt.service<AdvertisingService>().setObserver({});
  rt.service<SecondAdvertisingService>().setObserver({});
  rt.service<Application>().setObserver({});
  rt.service<AudioService>().setPlayObserver({});
}

void ScenarioRunner::frame() {
  session_.runtime().runFrame();
  if (frameHook_ && !frameHook_()) result_.stopped = true;
}

RunResult ScenarioRunner::run() {
  Runtime& rt = session_.runtime();
  std::string start = scenario_.scene.empty() ? rt.catalogue().first() : scenario_.scene;
  if (!rt.startScene(start)) {
    result_.stopped = true;
    ++result_.failed;
  } else {
    for (size_t i = 0; i < scenario_.steps.size() && !result_.stopped; ++i)
      perform(scenario_.steps[i], i);
  }
  trace_.stream() << result_.passed << " passed, " << result_.failed << " failed\n";
  return result_;
}

void ScenarioRunner::record(bool ok, const std::string& what, const std::string& found) {
  if (ok) {
    ++result_.passed;
    trace_.line("expect", "ok " + what);
  } else {
    ++result_.failed;
    trace_.line("expect", "FAIL " + what + " (found " + found + ")");
  }
}

void ScenarioRunner::stepFailed(size_t index, const Step& step, const std::string& why) {
  ++result_.failed;
  trace_.line("expect", "FAIL step " + std::to_string(index) + " (" + std::string(stepKind(step)) +
                            ", line " + std::to_string(lineOf(step)) + "): " + why);
}

SceneObject* ScenarioRunner::object(const std::string& path, std::string& error) {
  Scene* s = session_.runtime().scene();
  int matches = 0;
  SceneObject* o = s ? s->findPath(path, &matches) : nullptr;
  if (!o) error = "no object at '" + path + "'";
  return o;
}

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

void ScenarioRunner::perform(const Step& step, size_t index) {
  Runtime& rt = session_.runtime();
  InputState& input = rt.service<InputState>();
  std::string error;
  auto failIf = [&](bool bad) {
    if (bad) stepFailed(index, step, error);
    return bad;
  };
  std::visit(Overload{
                 [&](const WaitStep& s) {
                   double target = std::max(0.0, rt.unscaledTime()) + s.seconds;
                   if (rt.frameCount() < 0) frame();  // frame 0 is the instant the scene starts
                   while (rt.unscaledTime() < target - 1e-9 && !result_.stopped) frame();
                 },
                 [&](const FramesStep& s) {
                   for (int i = 0; i < s.count && !result_.stopped; ++i) frame();
                 },
                 [&](const UntilStep& s) {
                   std::string found;
                   double deadline = std::max(0.0, rt.unscaledTime()) + s.within;
                   while (!holds(s.expectation, found)) {
                     if (result_.stopped) return;
                     if (rt.unscaledTime() >= deadline - 1e-9 && rt.frameCount() >= 0) {
                       record(false,
                              describe(s.expectation) + " within " + formatNumber(s.within) + " s",
                              found);
                       result_.stopped = true;
                       return;
                     }
                     frame();
                   }
                   record(true, describe(s.expectation), found);
                 },
                 [&](const HoldStep& s) {
                   error = "unknown control '" + s.control + "'";
                   failIf(!input.setHeld(s.control, true));
                 },
                 [&](const ReleaseStep& s) {
                   error = "unknown control '" + s.control + "'";
                   failIf(!input.setHeld(s.control, false));
                 },
                 [&](const PressStep& s) {
                   error = "unknown control '" + s.control + "'";
                   failIf(!input.pressForOneFrame(s.control));
                 },
                 [&](const DeviceStep& s) { input.setDevice(s.device); },
                 [&](const AxisStep& s) {
                   for (const auto& [name, value] : s.values)
                     input.setVirtualAxis(name, static_cast<float>(value));
                 },
                 [&](const DragStep& s) {
                   if (SceneObject* o = object(s.object, error))
                     rt.service<PointerInput>().drag(*o, s.to);
                   else
                     failIf(true);
                 },
                 [&](const DropStep& s) {
                   if (SceneObject* o = object(s.object, error))
                     rt.service<PointerInput>().drop(*o);
                   else
                     failIf(true);
                 },
                 [&](const ClickStep& s) {
                   if (SceneObject* o = object(s.path, error))
                     rt.service<PointerInput>().click(*o);
                   else
                     failIf(true);
                 },
                 [&](const CallStep& s) {
                   Component* c = component(s.object, s.component, error);
                   if (failIf(!c)) return;
                   std::optional<std::string_view> arg;
                   if (s.arg) arg = *s.arg;
                   CallStatus status = rt.callOperation(*c, s.op, arg);
                   error = s.component + "." + s.op + ": " + toString(status);
                   failIf(status != CallStatus::Ok && status != CallStatus::Failed);
                 },
                 [&](const StartStep& s) {
                   Component* c = component(s.object, s.component, error);
                   if (failIf(!c)) return;
                   bool found = false;
                   rt.startSequence(*c, s.sequence, &found);
                   error = s.component + " has no sequence '" + s.sequence + "'";
                   failIf(!found);
                 },
                 [&](const SetStep& s) {
                   Component* c = component(s.object, s.component, error);
                   if (failIf(!c)) return;
                   const FieldInfo* f = c->type().findField(s.field);
                   error = s.component + " has no field '" + s.field + "'";
                   if (failIf(!f)) return;
                   auto value = toFieldValue(s.value, *f, rt, error);
                   if (failIf(!value)) return;
                   error = "the value does not fit " + s.component + "." + s.field;
                   failIf(!f->set(*c, *value));
                 },
                 [&](const MoveStep& s) {
                   if (SceneObject* o = object(s.object, error))
                     o->setPosition(s.to);
                   else
                     failIf(true);
                 },
                 [&](const ShowStep& s) {
                   if (SceneObject* o = object(s.path, error))
                     o->setActive(true);
                   else
                     failIf(true);
                 },
                 [&](const HideStep& s) {
                   if (SceneObject* o = object(s.path, error))
                     o->setActive(false);
                   else
                     failIf(true);
                 },
                 [&](const DestroyStep& s) {
                   if (SceneObject* o = object(s.path, error))
                     rt.scene()->destroy(*o);
                   else
                     failIf(true);
                 },
                 [&](const LoadStep& s) { rt.loadScene(s.scene); },
                 [&](const ExpectStep& s) {
                   std::string found;
                   bool ok = holds(s.expectation, found);
                   record(ok, describe(s.expectation), found);
                 },
             },
             step);
}

bool ScenarioRunner::holds(const Expectation& expectation, std::string& found) {
  Runtime& rt = session_.runtime();
  Scene* scene = rt.scene();
  auto find = [&](const std::string& path) -> SceneObject* {
    return scene ? scene->findPath(path) : nullptr;
  };
  auto countLog = [&](const std::string& text) { return rt.log().count(text, LogLevel::Info); };
  // -1 without such an object, else whether it is active in the hierarchy.
  auto activity = [&](const std::string& path) {
    SceneObject* o = find(path);
    found = !o ? "no such object" : (o->activeInHierarchy() ? "active" : "inactive");
    return !o ? -1 : (o->activeInHierarchy() ? 1 : 0);
  };
  auto exists = [&](const std::string& path) {
    bool there = find(path) != nullptr;
    found = there ? "it exists" : "no such object";
    return there;
  };
  // A component waiting for its end-of-frame removal no longer counts.
  auto carries = [&](const std::string& object, const std::string& type) {
    std::string err;
    Component* c = component(object, type, err);
    bool has = c && !c->destroying();
    found = has ? "it has one" : (c ? "it is being removed" : err);
    return has;
  };
  return std::visit(
      Overload{
          [&](const ActiveExpect& e) { return activity(e.path) == 1; },
          [&](const InactiveExpect& e) { return activity(e.path) == 0; },
          [&](const ExistsExpect& e) { return exists(e.path); },
          [&](const MissingExpect& e) { return !exists(e.path); },
          [&](const HasExpect& e) { return carries(e.object, e.component); },
          [&](const LacksExpect& e) { return !carries(e.object, e.component); },
          [&](const SceneExpect& e) {
            found = rt.sceneName();
            return rt.sceneName() == e.name;
          },
          [&](const LogExpect& e) {
            int n = countLog(e.text);
            found = std::to_string(n) + " lines";
            return e.count ? n == *e.count : n > 0;
          },
          [&](const NoLogExpect& e) {
            int n = countLog(e.text);
            found = std::to_string(n) + " lines";
            return n == 0;
          },
          [&](const ErrorExpect& e) {
            bool ok = rt.log().contains(e.text, LogLevel::Error);
            found = ok ? "such an error" : "no such error";
            return ok;
          },
          [&](const PrefExpect& e) {
            PreferencesStore& p = session_.prefs();
            if (!p.has(e.key)) {
              found = "no value";
              return e.absent;
            }
            std::string text(p.getString(e.key));
            std::int64_t integer = p.getInt(e.key);
            found = text.empty() ? std::to_string(integer) : "\"" + text + "\"";
            if (e.absent || !e.equals) return false;
            if (auto i = std::get_if<int>(&*e.equals)) return text.empty() && integer == *i;
            return text == std::get<std::string>(*e.equals);
          },
          [&](const FieldExpect& e) {
            std::string err;
            Component* c = component(e.object, e.component, err);
            if (!c) return found = err, false;
            const FieldInfo* f = c->type().findField(e.field);
            if (!f) return found = e.component + " has no field '" + e.field + "'", false;
            FieldValue actual = f->get(*c);
            found = formatFieldValue(actual, f);
            auto expected = toFieldValue(e.equals, *f, rt, err);
            if (!expected) return found += " (" + err + ")", false;
            return fieldValuesMatch(actual, *expected, e.near);
          },
          [&](const CountExpect& e) {
            int n = scene ? scene->countActiveNamed(e.name) : 0;
            found = std::to_string(n);
            return n == e.equals;
          },
          [&](const TaggedExpect& e) {
            int n = scene ? scene->countActiveWithTag(e.tag) : 0;
            found = std::to_string(n);
            return n == e.equals;
          },
          [&](const PositionExpect& e) {
            SceneObject* o = find(e.path);
            if (!o) return found = "no such object", false;
            found = formatVector(o->position());
            return math::distance(o->position(), e.near) <= e.within + 1e-6;
          },
          [&](const RotationExpect& e) {
            SceneObject* o = find(e.path);
            if (!o) return found = "no such object", false;
            found = formatVector(o->eulerAngles());
            return math::angle(o->rotation(), math::euler(e.near)) <= e.within + 1e-4;
          },
          [&](const TimeScaleExpect& e) {
            found = formatNumber(rt.timeScale());
            return std::abs(rt.timeScale() - e.value) < 1e-9;
          },
          [&](const FrameRateExpect& e) {
            found = std::to_string(rt.targetFrameRate());
            return rt.targetFrameRate() == e.value;
          },
          [&](const AudioPausedExpect& e) {
            bool paused = rt.service<AudioService>().listenerPaused();
            found = paused ? "paused" : "not paused";
            return paused == e.value;
          },
          [&](const SoundExpect& e) {
            SceneObject* o = find(e.path);
            AudioSource* a = o ? o->getComponent<AudioSource>() : nullptr;
            if (!a) return found = "no audio source at '" + e.path + "'", false;
            found = std::to_string(a->playCount()) + " plays";
            return a->playCount() == e.played;
          },
          [&](const AdsExpect& e) {
            auto& ads = rt.service<AdvertisingService>();
            auto& second = rt.service<SecondAdvertisingService>();
            found = "interstitial " + std::to_string(ads.interstitialsShown()) + ", rewarded " +
                    std::to_string(ads.rewardedShown()) + ", secondInterstitial " +
                    std::to_string(second.interstitialsShown());
            return (!e.interstitial || *e.interstitial == ads.interstitialsShown()) &&
                   (!e.rewarded || *e.rewarded == ads.rewardedShown()) &&
                   (!e.secondInterstitial || *e.secondInterstitial == second.interstitialsShown());
          },
          [&](const UrlsExpect& e) {
            const auto& urls = rt.service<Application>().openedUrls();
            found = "[";
            for (size_t i = 0; i < urls.size(); ++i) found += (i ? ", " : "") + urls[i];
            found += "]";
            return urls == e.urls;
          },
          [&](const QuitExpect& e) {
            bool q = rt.service<Application>().quitRequested();
            found = q ? "quit asked" : "no quit";
            return q == e.value;
          },
          [&](const AnimatorExpect& e) {
            SceneObject* o = find(e.path);
            Animator* a = o ? o->getComponent<Animator>() : nullptr;
            if (!a) return found = "no animator at '" + e.path + "'", false;
            std::string state(a->currentStateName(e.layer));
            found = "state " + (state.empty() ? std::string("(none)") : state);
            bool ok = !e.state || state == *e.state;
            for (const auto& [name, v] : e.bools) {
              auto x = a->getBool(name);
              found += ", " + name + " " + (x ? (*x ? "true" : "false") : "(none)");
              ok = ok && x && *x == v;
            }
            for (const auto& [name, v] : e.ints) {
              auto x = a->getInt(name);
              found += ", " + name + " " + (x ? std::to_string(*x) : "(none)");
              ok = ok && x && *x == v;
            }
            for (const auto& [name, v] : e.floats) {
              auto x = a->getFloat(name);
              found += ", " + name + " " + (x ? formatNumber(*x) : "(none)");
              ok = ok && x && std::abs(*x - v) < 1e-4;
            }
            return ok;
          },
      },
      expectation);
}

}  // namespace sf
