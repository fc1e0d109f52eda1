/*
 * Tests once, at scene start, whether an interstitial is ready; one that becomes ready later is
 * not shown by this component.
 */
#include "flow/InstersitalAds.h"

#include "platform/core/Runtime.h"
#include "platform/services/AdvertisingService.h"

namespace sf {

SF_DEFINE_COMPONENT(InstersitalAds)

void InstersitalAds::describe(TypeBuilder<InstersitalAds>& t) {
  t.summary("Shows a ready interstitial when the scene starts.");
}

void InstersitalAds::onStart() {
  auto& ads = runtime().service<AdvertisingService>();
  if (ads.interstitialReady()) ads.showInterstitial();
}

}  // namespace sf
