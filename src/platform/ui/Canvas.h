#pragma once
// Marks the root of a user-interface group (a panel tree). It has no behaviour of its own;
// the elements below it are ordinary scene objects whose screen position is their local x, y
// (see PointerInput).

#include "platform/core/TypeBuilder.h"

namespace sf {

class Canvas : public Behaviour {
  SF_COMPONENT(Canvas, Behaviour)
 public:
  static void describe(TypeBuilder<Canvas>& t);
};

}  // namespace sf
