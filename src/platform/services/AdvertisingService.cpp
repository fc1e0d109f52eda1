/*
 * Counts each simulated advertising call first and tells the observer last, so an observer that
 * reads the service back sees the new totals.
 */
#include "platform/services/AdvertisingService.h"

namespace sf {

void AdvertisingService::start(std::string_view publisherId, std::uint32_t flags) {
  publisherId_.assign(publisherId);
  flags_ = flags;
  ++starts_;
  std::string line = "started " + publisherId_;
  if (flags != 0) line += " flags " + std::to_string(flags);
  tell(line);
}

bool AdvertisingService::showInterstitial() {
  // take() both tests and spends: a stock of 1 shows once, then this returns false.
  if (!interstitial_.take()) return false;
  ++interstitialsShown_;
  tell("interstitial shown");
  return true;
}

void AdvertisingService::fetchRewarded() {
  ++fetches_;
  tell("rewarded fetched");
}

bool AdvertisingService::showRewarded() {
  if (!rewarded_.take()) return false;
  ++rewardedShown_;
  tell("rewarded shown");
  return true;
}

void AdvertisingService::hideBanner() {
  ++bannerHides_;
  tell("banner hidden");
}

}  // namespace sf
