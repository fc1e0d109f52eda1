#pragma once
// An on-screen button of the touch controls: it registers a virtual button under
// `buttonName` while it is switched on and holds it down while a pointer is pressed on it,
// so the input bindings' touch column ("LT", "RT", "LB", ...) read it on a phone.

#include <string>

#include "platform/core/TypeBuilder.h"
#include "platform/ui/PointerHandler.h"

namespace sf {

class TouchButton : public Behaviour, public PointerHandler {
  SF_COMPONENT(TouchButton, Behaviour)
 public:
  static void describe(TypeBuilder<TouchButton>& t);

  std::string buttonName;

  void onEnable() override;
  void onDisable() override;
  void onPointerDown(Vec2 position) override;
  void onPointerUp(Vec2 position) override;

 private:
  bool registered_ = false;
};

}  // namespace sf
