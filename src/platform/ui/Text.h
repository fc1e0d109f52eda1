#pragma once
// A text label of the user interface; headless it only holds its text.

#include <string>

#include "platform/core/TypeBuilder.h"

namespace sf {

class Text : public Behaviour {
  SF_COMPONENT(Text, Behaviour)
 public:
  static void describe(TypeBuilder<Text>& t);

  std::string text;
};

}  // namespace sf
