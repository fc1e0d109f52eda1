#pragma once
// The loading scene's loader: when it starts, loads the scene stored under "levelload".

#include "platform/core/TypeBuilder.h"

namespace sf {

class Loadinglevel : public Behaviour {
  SF_COMPONENT(Loadinglevel, Behaviour)
 public:
  static void describe(TypeBuilder<Loadinglevel>& t);
  void onStart() override;
};

}  // namespace sf
