#pragma once
// The loading screen: hides the banner, reads "levelload", sets the time scale back to 1
// and loads the level, all when it starts.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Slider;
class Text;

class loading_animation : public Behaviour {
  SF_COMPONENT(loading_animation, Behaviour)
 public:
  static void describe(TypeBuilder<loading_animation>& t);

  Ref<Slider> LoadingSlider;  // not driven by code
  Ref<Text> loadtext;         // not driven by code
  /// The scene name read from "levelload".
  std::string level;

  void onStart() override;
};

}  // namespace sf
