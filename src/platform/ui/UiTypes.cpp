/*
 * Adds the user interface's component types to the registry it is given.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GoalLine.h"
#include "platform/ui/Image.h"
#include "platform/ui/PanelCover.h"
#include "platform/ui/ShowHide.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchButton.h"
#include "platform/ui/UiLayout.h"

namespace sf {

// Keeps no state and does not check for an earlier call. A new interface component needs its
// include above and an add line here to be registered along with the others.
void registerUiTypes(TypeRegistry& registry) {
  registry.add<Canvas>();
  registry.add<Button>();
  registry.add<Text>();
  registry.add<Slider>();
  registry.add<ShowHide>();
  registry.add<GoalLine>();
  registry.add<TouchButton>();
  registry.add<UiLayout>();
  registry.add<Image>();
  registry.add<PanelCover>();
}

}  // namespace sf
