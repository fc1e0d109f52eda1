// What each expectation checks in a run: `holds` answers whether it holds now, and `found`
// says what was found, for the trace.

#include <cmath>

#include "app/FieldText.h"
#include "app/GameSession.h"
#include "app/Scenario.h"
#include "app/ScenarioRunner.h"
#include "app/TextFormat.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/services/AdvertisingService.h"
#include "platform/services/Application.h"
#include "platform/services/SecondAdvertisingService.h"

namespace sf {

namespace {

/// -1 without such an object, else whether it is active in the hierarchy.
int activity(ScenarioRunner& run, const std::string& path, std::string& found) {
  SceneObject* o = run.find(path);
  found = !o ? "no such object" : (o->activeInHierarchy() ? "active" : "inactive");
  // Three answers rather than two, so a missing object fails both ActiveExpect, which wants 1, and
  // InactiveExpect, which wants 0.
  return !o ? -1 : (o->activeInHierarchy() ? 1 : 0);
}

bool exists(ScenarioRunner& run, const std::string& path, std::string& found) {
  bool there = run.find(path) != nullptr;
  found = there ? "it exists" : "no such object";
  return there;
}

/// A component waiting for its end-of-frame removal no longer counts.
bool carries(ScenarioRunner& run, const std::string& object, const std::string& type,
             std::string& found) {
  std::string err;
  Component* c = run.component(object, type, err);
  bool has = c && !c->destroying();
  // `err` is the text left by the failed lookup, so it serves as the finding when `c` is null.
  found = has ? "it has one" : (c ? "it is being removed" : err);
  return has;
}

int logLines(ScenarioRunner& run, const std::string& text, std::string& found) {
  int n = run.runtime().log().count(text, LogLevel::Info);
  found = std::to_string(n) + " lines";
  return n;
}

/// The component of this kind on the object at `path`, or null with `found` saying so.
template <class C>
C* componentAt(ScenarioRunner& run, const std::string& path, const char* kind, std::string& found) {
  // A missing object and a missing component end in the same text. On success `found` is left
  // alone, so the caller has to fill it in.
  SceneObject* o = run.find(path);
  C* c = o ? o->getComponent<C>() : nullptr;
  if (!c) found = std::string("no ") + kind + " at '" + path + "'";
  return c;
}

// `found` describes the actual state, not the expected one, so the trace reads the same whether
// the expectation holds or fails.
bool flag(bool on, bool expected, const char* onText, const char* offText, std::string& found) {
  found = on ? onText : offText;
  return on == expected;
}

bool counted(int n, int expected, std::string& found) {
  found = std::to_string(n);
  return n == expected;
}

}  // namespace

bool ActiveExpect::holds(ScenarioRunner& run, std::string& found) const {
  return activity(run, path, found) == 1;
}

// An object that does not exist is not inactive: `activity` gives -1 for it, and this fails.
bool InactiveExpect::holds(ScenarioRunner& run, std::string& found) const {
  return activity(run, path, found) == 0;
}

bool ExistsExpect::holds(ScenarioRunner& run, std::string& found) const {
  return exists(run, path, found);
}

// Only the answer is negated; `found` still tells what is really there.
bool MissingExpect::holds(ScenarioRunner& run, std::string& found) const {
  return !exists(run, path, found);
}

bool HasExpect::holds(ScenarioRunner& run, std::string& found) const {
  return carries(run, object, component, found);
}

// Also holds when the lookup gives no component at all, with the lookup's error as `found`, and
// when the component is already being removed.
bool LacksExpect::holds(ScenarioRunner& run, std::string& found) const {
  return !carries(run, object, component, found);
}

bool SceneExpect::holds(ScenarioRunner& run, std::string& found) const {
  found = run.runtime().sceneName();
  return found == name;
}

bool LogExpect::holds(ScenarioRunner& run, std::string& found) const {
  int n = logLines(run, text, found);
  // Without `count` one matching line is enough. With it the number must be exact: three lines
  // fail a count of 2, and a count of 0 asks for none.
  return count ? n == *count : n > 0;
}

bool NoLogExpect::holds(ScenarioRunner& run, std::string& found) const {
  return logLines(run, text, found) == 0;
}

bool ErrorExpect::holds(ScenarioRunner& run, std::string& found) const {
  bool ok = run.runtime().log().contains(text, LogLevel::Error);
  found = ok ? "such an error" : "no such error";
  return ok;
}

bool PrefExpect::holds(ScenarioRunner& run, std::string& found) const {
  PreferencesStore& p = run.session().prefs();
  if (!p.has(key)) {
    found = "no value";
    // With no value under the key, the expectation holds exactly when it asked for absence.
    return absent;
  }
  std::string text(p.getString(key));
  std::int64_t integer = p.getInt(key);
  // An empty text is taken as the sign that the value is an integer. Texts are shown in quotes, so
  // the trace tells "5" from 5.
  found = text.empty() ? std::to_string(integer) : "\"" + text + "\"";
  // The key has a value from here on, so `absent` fails, and so does an expectation without a
  // value to compare with.
  if (absent || !equals) return false;
  // The kind has to match as well as the value: an expected integer 5 is not met by the stored
  // text "5".
  if (auto i = std::get_if<std::int64_t>(&*equals)) return text.empty() && integer == *i;
  return text == std::get<std::string>(*equals);
}

// Looks up the component, then its field, then converts the expected value with the help of that
// field's description. Each stage that fails leaves its own reason in `found` and ends the check,
// since the next one needs its result.
bool FieldExpect::holds(ScenarioRunner& run, std::string& found) const {
  std::string err;
  Component* c = run.component(object, component, err);
  if (!c) return found = err, false;
  const FieldInfo* f = c->type().findField(field);
  if (!f) return found = component + " has no field '" + field + "'", false;
  FieldValue actual = f->get(*c);
  found = formatFieldValue(actual, f);
  auto expected = toFieldValue(equals, *f, run.runtime(), err);
  // The actual value is already in `found`; the conversion error is added behind it, so the trace
  // shows both.
  if (!expected) return found += " (" + err + ")", false;
  return fieldValuesMatch(actual, *expected, near);
}

bool CountExpect::holds(ScenarioRunner& run, std::string& found) const {
  Scene* scene = run.runtime().scene();
  // Without a scene the count is 0, so an expectation of 0 holds then.
  return counted(scene ? scene->countActiveNamed(name) : 0, equals, found);
}

bool TaggedExpect::holds(ScenarioRunner& run, std::string& found) const {
  Scene* scene = run.runtime().scene();
  return counted(scene ? scene->countActiveWithTag(tag) : 0, equals, found);
}

bool PositionExpect::holds(ScenarioRunner& run, std::string& found) const {
  SceneObject* o = run.find(path);
  if (!o) return found = "no such object", false;
  found = formatVector(o->position());
  // The small slack absorbs rounding, so a distance right at the limit still passes: a `within` of
  // 0.5 accepts up to 0.500001.
  return math::distance(o->position(), near) <= within + 1e-6;
}

bool RotationExpect::holds(ScenarioRunner& run, std::string& found) const {
  SceneObject* o = run.find(path);
  if (!o) return found = "no such object", false;
  found = formatVector(o->eulerAngles());
  // Compares the angle between two rotations, not the Euler numbers shown in `found`, because
  // different Euler triples can describe the same rotation.
  return math::angle(o->rotation(), math::euler(near)) <= within + 1e-4;
}

bool TimeScaleExpect::holds(ScenarioRunner& run, std::string& found) const {
  const double scale = run.runtime().timeScale();
  found = formatNumber(scale);
  // Compared with a tolerance, as a computed scale need not equal the written number to the last
  // bit.
  return std::abs(scale - value) < 1e-9;
}

bool FrameRateExpect::holds(ScenarioRunner& run, std::string& found) const {
  return counted(run.runtime().targetFrameRate(), value, found);
}

bool AudioPausedExpect::holds(ScenarioRunner& run, std::string& found) const {
  return flag(run.runtime().service<AudioService>().listenerPaused(), value, "paused", "not paused",
              found);
}

bool QuitExpect::holds(ScenarioRunner& run, std::string& found) const {
  return flag(run.runtime().service<Application>().quitRequested(), value, "quit asked", "no quit",
              found);
}

bool SoundExpect::holds(ScenarioRunner& run, std::string& found) const {
  AudioSource* a = componentAt<AudioSource>(run, path, "audio source", found);
  if (!a) return false;
  // Replaces the text only once the source is known to exist; before that, `found` holds the
  // reason from `componentAt`.
  found = std::to_string(a->playCount()) + " plays";
  return a->playCount() == played;
}

bool AdsExpect::holds(ScenarioRunner& run, std::string& found) const {
  auto& ads = run.runtime().service<AdvertisingService>();
  auto& second = run.runtime().service<SecondAdvertisingService>();
  found = "interstitial " + std::to_string(ads.interstitialsShown()) + ", rewarded " +
          std::to_string(ads.rewardedShown()) + ", secondInterstitial " +
          std::to_string(second.interstitialsShown());
  // A kind the expectation leaves out is not compared, though `found` lists all three. A kind
  // given as 0 is compared and demands that none was shown.
  return (!interstitial || *interstitial == ads.interstitialsShown()) &&
         (!rewarded || *rewarded == ads.rewardedShown()) &&
         (!secondInterstitial || *secondInterstitial == second.interstitialsShown());
}

bool UrlsExpect::holds(ScenarioRunner& run, std::string& found) const {
  const auto& opened = run.runtime().service<Application>().openedUrls();
  found = "[";
  for (size_t i = 0; i < opened.size(); ++i) found += (i ? ", " : "") + opened[i];
  found += "]";
  // The whole list has to match, in order and in number; one further opened address makes this
  // fail.
  return opened == urls;
}

bool AnimatorExpect::holds(ScenarioRunner& run, std::string& found) const {
  Animator* a = componentAt<Animator>(run, path, "animator", found);
  if (!a) return false;
  std::string current(a->currentStateName(layer));
  found = "state " + (current.empty() ? std::string("(none)") : current);
  // Without a `state` this part passes, and the parameters alone decide.
  bool ok = !state || current == *state;
  for (const auto& [name, v] : bools) {
    auto x = a->getBool(name);
    found += ", " + name + " " + (x ? (*x ? "true" : "false") : "(none)");
    // A parameter the animator does not have gives an empty `x` and fails. The loops run on after
    // a failure, so `found` lists every expected parameter with its actual value.
    ok = ok && x && *x == v;
  }
  for (const auto& [name, v] : ints) {
    auto x = a->getInt(name);
    found += ", " + name + " " + (x ? std::to_string(*x) : "(none)");
    ok = ok && x && *x == v;
  }
  for (const auto& [name, v] : floats) {
    auto x = a->getFloat(name);
    found += ", " + name + " " + (x ? formatNumber(*x) : "(none)");
    // The tolerance is fixed and strict: for an expected 0.5, 0.50005 passes and 0.5002 fails.
    ok = ok && x && std::abs(*x - v) < 1e-4;
  }
  return ok;
}

}  // namespace sf
