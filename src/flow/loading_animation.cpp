/*
 * Does all its work in the start step, preparing the screen and the clock before it requests the
 * stored level.
 */
#include "flow/loading_animation.h"

#include "flow/level_catalogue.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/services/AdvertisingService.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace sf {

SF_DEFINE_COMPONENT(loading_animation)

void loading_animation::describe(TypeBuilder<loading_animation>& t) {
  t.summary("Loading screen: hides the banner, resets the time scale and loads the stored level.");
  t.field("LoadingSlider", &loading_animation::LoadingSlider);
  t.field("loadtext", &loading_animation::loadtext);
  t.state("level", &loading_animation::level);
}

void loading_animation::onStart() {
  runtime().service<AdvertisingService>().hideBanner();
  // Kept as a string of its own in `level`, which is also exposed as state.
  level = std::string(runtime().service<PreferencesStore>().getString(level_catalogue::levelload));
  // Pausing sets the scale to 0; this keeps a level entered from a pause from starting frozen.
  runtime().setTimeScale(1.0);
  runtime().loadScene(level);
}

}  // namespace sf
