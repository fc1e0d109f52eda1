#pragma once
// A filled rectangle of the user interface (a panel's backdrop, an icon, a lock overlay).
// `color` is RGB 0 to 1, `alpha` its opacity.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Image : public Behaviour {
  SF_COMPONENT(Image, Behaviour)
 public:
  static void describe(TypeBuilder<Image>& t);

  Vec3 color{1.0f, 1.0f, 1.0f};
  float alpha = 1.0f;
};

}  // namespace sf
