#pragma once
// Asks the second advertising service for an interstitial at its default placement when
// its scene starts, without testing readiness (the service shows one only if it has one).

#include "platform/core/TypeBuilder.h"

namespace sf {

class StartupInterstitial : public Behaviour {
  SF_COMPONENT(StartupInterstitial, Behaviour)
 public:
  static void describe(TypeBuilder<StartupInterstitial>& t);
  void onStart() override;
};

}  // namespace sf
