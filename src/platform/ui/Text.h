#pragma once
// A text label of the user interface. Headless only `text` matters; a window draws it in its
// element's rectangle, `size` reference units high, in `color` (RGB 0 to 1), aligned left,
// centre or right and centred vertically.

#include <string>

#include "platform/core/TypeBuilder.h"

namespace sf {

enum class TextAlignment { Left, Center, Right };
std::vector<std::string> choiceNames(TextAlignment);

class Text : public Behaviour {
  SF_COMPONENT(Text, Behaviour)
 public:
  static void describe(TypeBuilder<Text>& t);

  std::string text;
  float size = 32.0f;
  Vec3 color{1.0f, 1.0f, 1.0f};
  TextAlignment alignment = TextAlignment::Center;
};

}  // namespace sf
