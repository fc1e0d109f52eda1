/*
 * Turns the stored scene name into a scene change; `vGameController::LoadingLevel` writes that
 * name in the frame in which it requests the loading scene.
 */
#include "flow/Loadinglevel.h"

#include "flow/level_catalogue.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferencesStore.h"

namespace sf {

SF_DEFINE_COMPONENT(Loadinglevel)

void Loadinglevel::describe(TypeBuilder<Loadinglevel>& t) {
  t.summary("Loads the scene stored under \"levelload\" when it starts.");
}

void Loadinglevel::onStart() {
  runtime().loadScene(runtime().service<PreferencesStore>().getString(level_catalogue::levelload));
}

}  // namespace sf
