/*
 * Shows an interstitial only if one can be taken, counting it before the observer is told.
 */
#include "platform/services/SecondAdvertisingService.h"

namespace sf {

bool SecondAdvertisingService::showInterstitial() {
  if (!interstitial_.take()) return false;
  ++shown_;
  if (observer_) observer_("second interstitial shown");
  return true;
}

}  // namespace sf
