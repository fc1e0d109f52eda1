#pragma once
// The simulated second advertising service: interstitials at its default placement.

#include "platform/services/AdReadiness.h"

#include <functional>
#include <string_view>

namespace sf {

/// A headless stand-in for the second advertising service. Callers ask it to show without
/// checking first: it shows only when the run configured one as ready and otherwise does
/// nothing, quietly. Each show is counted and passed to the observer as
/// "second interstitial shown".
class SecondAdvertisingService {
 public:
  using Observer = std::function<void(std::string_view)>;

  SecondAdvertisingService() = default;
  explicit SecondAdvertisingService(AdReadiness interstitial, Observer observer = {})
      : interstitial_(interstitial), observer_(std::move(observer)) {}

  void setInterstitialReadiness(AdReadiness r) { interstitial_ = r; }
  void setObserver(Observer observer) { observer_ = std::move(observer); }

  [[nodiscard]] bool interstitialReady() const { return interstitial_.ready(); }
  /// Shows an interstitial at the default placement when one is ready. True when shown.
  bool showInterstitial();
  [[nodiscard]] int interstitialsShown() const { return shown_; }

 private:
  AdReadiness interstitial_;
  Observer observer_;
  int shown_ = 0;
};

}  // namespace sf
