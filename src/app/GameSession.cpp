/*
 * Builds a playable session in a fixed order and takes it down again. Opening registers the types,
 * reads the build, creates the runtime, then attaches the preferences store, the simulated
 * advertising services, input and finally the build. The store reports errors through the
 * runtime's log, which is why teardown closes the store before the runtime is destroyed.
 */
#include "app/GameSession.h"

#include "app/AllTypes.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/InputRuntime.h"
#include "platform/input/InputState.h"
#include "platform/io/GameBuild.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/services/AdvertisingService.h"
#include "platform/services/SecondAdvertisingService.h"
#include "platform/ui/PointerInput.h"

#ifndef SF_SOURCE_DIR
#define SF_SOURCE_DIR "."
#endif

namespace sf {

std::filesystem::path bundledBuildFile() {
  // The source tree's file wins when it exists; otherwise the path is relative to the working
  // directory, and its existence is not checked.
  std::filesystem::path inTree = std::filesystem::path(SF_SOURCE_DIR) / "game" / "build.yaml";
  if (std::filesystem::exists(inTree)) return inTree;
  return std::filesystem::path("game") / "build.yaml";
}

std::unique_ptr<GameSession> GameSession::open(const SessionOptions& options, Diagnostics& diags) {
  registerAllTypes(TypeRegistry::global());
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<GameSession> s(new GameSession());
  s->options_ = options;
  s->build_ = GameBuild::open(options.buildFile, TypeRegistry::global(), diags);
  // The half-built session is destroyed on this return with neither store nor runtime, which the
  // destructor must tolerate.
  if (!s->build_) return nullptr;
  s->runtime_ = std::make_unique<Runtime>();
  Runtime& rt = *s->runtime_;
  if (options.frameRate > 0) rt.fixFrameRate(options.frameRate);
  rt.service<Random>().reseed(options.seed);

  // The callback holds a plain pointer to a log the runtime owns, so the store must not report
  // once the runtime is gone.
  Log* log = &rt.log();
  auto report = [log](std::string_view text) { log->error(text); };
  if (options.prefsFile.empty())
    s->prefs_ = std::make_shared<PreferencesStore>(PreferencesStore::inMemory(report));
  else
    s->prefs_ = std::make_shared<PreferencesStore>(options.prefsFile, report);
  rt.install(s->prefs_);

  rt.service<AdvertisingService>().setInterstitialReadiness(options.interstitial);
  rt.service<AdvertisingService>().setRewardedReadiness(options.rewarded);
  rt.service<SecondAdvertisingService>().setInterstitialReadiness(options.secondInterstitial);
  installInput(rt).setDevice(options.device);
  installPointerInput(rt);
  s->build_->install(rt);
  return s;
}

std::vector<std::string> GameSession::closeStore() {
  // There is no store when opening stopped at an unreadable build.
  return prefs_ ? prefs_->close() : std::vector<std::string>{};
}

std::string GameSession::keyList(const std::vector<std::string>& keys) {
  std::string names;
  for (const std::string& key : keys) names += (names.empty() ? "'" : ", '") + key + "'";
  return names;
}

GameSession::~GameSession() {
  // The store's last retry reports through the runtime's log: close it while that lives.
  closeStore();
  runtime_.reset();  // components go before the store and the build they may use
}

}  // namespace sf
