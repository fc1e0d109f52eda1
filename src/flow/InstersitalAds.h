#pragma once
// Shows an interstitial through the advertising service when its scene starts, if one is ready.

#include "platform/core/TypeBuilder.h"

namespace sf {

class InstersitalAds : public Behaviour {
  SF_COMPONENT(InstersitalAds, Behaviour)
 public:
  static void describe(TypeBuilder<InstersitalAds>& t);
  void onStart() override;
};

}  // namespace sf
