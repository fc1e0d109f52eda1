#pragma once
// Spins its object about its own x axis at `speed` degrees per second of game time
// (wheels and similar scenery); a negative speed spins the other way.

#include "platform/core/TypeBuilder.h"

namespace sf {

class WheenRotate : public Behaviour {
  SF_COMPONENT(WheenRotate, Behaviour)
 public:
  static void describe(TypeBuilder<WheenRotate>& t);

  /// Degrees per second about the object's own x axis.
  float speed = 0.0f;

  void onUpdate() override;
};

}  // namespace sf
