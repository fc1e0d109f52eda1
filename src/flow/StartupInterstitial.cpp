/*
 * Makes a single request at scene start and ignores the outcome, so nothing here waits for the
 * advertisement or reacts to it.
 */
#include "flow/StartupInterstitial.h"

#include "platform/core/Runtime.h"
#include "platform/services/SecondAdvertisingService.h"

namespace sf {

SF_DEFINE_COMPONENT(StartupInterstitial)

void StartupInterstitial::describe(TypeBuilder<StartupInterstitial>& t) {
  t.summary("Asks the second advertising service for an interstitial when the scene starts.");
}

void StartupInterstitial::onStart() {
  runtime().service<SecondAdvertisingService>().showInterstitial();
}

}  // namespace sf
