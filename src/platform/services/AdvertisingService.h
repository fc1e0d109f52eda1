#pragma once
// The simulated primary advertising service: interstitials, rewarded ads and a banner.

#include "platform/services/AdReadiness.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sf {

/// A headless stand-in for the primary advertising service. What it has ready is configured
/// by the run (AdReadiness per placement); nothing is ever downloaded or displayed.
///
/// Every start, rewarded fetch, banner hide and show is counted and passed to the observer
/// as one line of text (traced as `ad` lines): "started <publisherId>" (with " flags <n>"
/// when flags are given), "rewarded fetched", "banner hidden", "interstitial shown",
/// "rewarded shown". A show asked for when nothing is ready does nothing, counts nothing and
/// returns false; readiness-checked callers never ask for one.
///
/// Readiness does not depend on start() or fetchRewarded(): the run decides it.
class AdvertisingService {
 public:
  /// Receives one line per counted event.
  using Observer = std::function<void(std::string_view)>;

  AdvertisingService() = default;
  AdvertisingService(AdReadiness interstitial, AdReadiness rewarded, Observer observer = {})
      : interstitial_(interstitial), rewarded_(rewarded), observer_(std::move(observer)) {}

  void setInterstitialReadiness(AdReadiness r) { interstitial_ = r; }
  void setRewardedReadiness(AdReadiness r) { rewarded_ = r; }
  void setObserver(Observer observer) { observer_ = std::move(observer); }

  /// Starts the service under `publisherId`; `flags` is a small bitmask, 0 for none.
  /// A later start replaces the recorded id and flags.
  void start(std::string_view publisherId, std::uint32_t flags = 0);
  [[nodiscard]] bool started() const { return starts_ > 0; }
  [[nodiscard]] const std::string& publisherId() const { return publisherId_; }
  [[nodiscard]] std::uint32_t startFlags() const { return flags_; }
  [[nodiscard]] int startCount() const { return starts_; }

  [[nodiscard]] bool interstitialReady() const { return interstitial_.ready(); }
  /// Shows an interstitial if one is ready (using one from a stock). True when shown.
  bool showInterstitial();
  [[nodiscard]] int interstitialsShown() const { return interstitialsShown_; }

  /// Asks for a rewarded ad to be loaded (counted; readiness stays as configured).
  void fetchRewarded();
  [[nodiscard]] int rewardedFetches() const { return fetches_; }
  [[nodiscard]] bool rewardedReady() const { return rewarded_.ready(); }
  /// Shows a rewarded ad if one is ready. True when shown, which headless also means
  /// watched to the end: the caller grants the reward.
  bool showRewarded();
  [[nodiscard]] int rewardedShown() const { return rewardedShown_; }

  void hideBanner();
  [[nodiscard]] int bannerHides() const { return bannerHides_; }

 private:
  void tell(std::string_view line) const {
    if (observer_) observer_(line);
  }

  AdReadiness interstitial_;
  AdReadiness rewarded_;
  Observer observer_;
  std::string publisherId_;
  std::uint32_t flags_ = 0;
  int starts_ = 0;
  int interstitialsShown_ = 0;
  int fetches_ = 0;
  int rewardedShown_ = 0;
  int bannerHides_ = 0;
};

}  // namespace sf
