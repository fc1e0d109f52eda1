#pragma once
// Marks the root of a user-interface group (a panel tree). The elements below it are
// ordinary scene objects; a UiLayout on each places it against the canvas's reference
// resolution, and a window scales that resolution to fit its own size (see UiLayout).

#include "platform/core/TypeBuilder.h"

namespace sf {

class Canvas : public Behaviour {
  SF_COMPONENT(Canvas, Behaviour)
 public:
  static void describe(TypeBuilder<Canvas>& t);

  /// The screen size the layout is authored for, in reference units (width, height).
  Vec2 referenceResolution{1280.0f, 720.0f};
};

}  // namespace sf
