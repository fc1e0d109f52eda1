/*
 * Carries out scene changes for menu and outcome buttons. Entering a level goes through the
 * loading scene, with the target's name passed in the preferences, while the other operations
 * request their scene directly. Both resets share `resetTo`, which deals with the dead player's
 * body around the request.
 */
#include "flow/vGameController.h"

#include "flow/level_catalogue.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/services/AdvertisingService.h"

namespace sf {

SF_DEFINE_COMPONENT(vGameController)

void vGameController::describe(TypeBuilder<vGameController>& t) {
  t.summary(
      "The scene's game controller with the level entry operations of the menus and outcome "
      "panels.");
  t.op("LoadingLevel", &vGameController::LoadingLevel);
  t.op("Mainmenu", &vGameController::Mainmenu);
  t.op("ResetScene", &vGameController::ResetScene);
  t.op("ResetGame", &vGameController::ResetGame);
}

void vGameController::onStart() {
  runtime().service<AdvertisingService>().fetchRewarded();
  startUp();
}

void vGameController::LoadingLevel(const std::string& name) {
  // The switch happens after this frame, so storing the name afterwards is in time.
  runtime().loadScene(level_catalogue::loadinglevel);
  runtime().service<PreferencesStore>().setString(level_catalogue::levelload, name);
  auto& ads = runtime().service<AdvertisingService>();
  if (ads.interstitialReady()) ads.showInterstitial();
}

void vGameController::Mainmenu(const std::string& name) {
  runtime().loadScene(name);
  auto& ads = runtime().service<AdvertisingService>();
  if (ads.interstitialReady()) ads.showInterstitial();
}

void vGameController::resetTo(const std::string& name) {
  // Without a recorded body both body steps are skipped and only the scene is requested.
  if (SceneObject* body = oldPlayer.get()) cleanUpBody(*body);
  runtime().loadScene(name);
  // The switch waits for the end of the frame, so the body is still there to destroy. The
  // reference is read afresh in case the clean-up changed it.
  if (SceneObject* body = oldPlayer.get(); body && destroyBodyAfterDead) scene().destroy(*body);
}

void vGameController::ResetScene(const std::string& name) {
  resetTo(name);
  auto& ads = runtime().service<AdvertisingService>();
  // Uses the video requested in `onStart`, if it has arrived.
  if (ads.rewardedReady()) ads.showRewarded();
}

void vGameController::ResetGame() { resetTo(runtime().sceneName()); }

}  // namespace sf
