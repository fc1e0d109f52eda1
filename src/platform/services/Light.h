#pragma once
// A light. Headless it only holds its enabled flag, which the game switches.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Light : public Behaviour {
  SF_COMPONENT(Light, Behaviour)
 public:
  static void describe(TypeBuilder<Light>& t);
};

}  // namespace sf
