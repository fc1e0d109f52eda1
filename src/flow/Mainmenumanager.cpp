/*
 * Serves the main menu through small button operations, each handing its work to a runtime
 * service. Advertising is started once with the scene, and the update then watches the back key,
 * which opens the quit question that `yes` and `No` answer. The component keeps no state of its
 * own beyond its object references.
 */
#include "flow/Mainmenumanager.h"

#include "flow/level_catalogue.h"
#include "platform/audio/AudioService.h"
#include "platform/core/BuildSettings.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputState.h"
#include "platform/services/AdvertisingService.h"
#include "platform/services/Application.h"

namespace sf {

SF_DEFINE_COMPONENT(Mainmenumanager)

void Mainmenumanager::describe(TypeBuilder<Mainmenumanager>& t) {
  t.summary("Main menu: advertising start-up, level selection, sound, store links, quit.");
  t.field("soundOnbtn", &Mainmenumanager::soundOnbtn);
  t.field("soundoffbtn", &Mainmenumanager::soundoffbtn);
  t.field("ExitPanel", &Mainmenumanager::ExitPanel);
  t.op("leveselection", &Mainmenumanager::leveselection);
  t.op("yes", &Mainmenumanager::yes);
  t.op("No", &Mainmenumanager::No);
  t.op("soundon", &Mainmenumanager::soundon);
  t.op("soundoff", &Mainmenumanager::soundoff);
  t.op("MoreGames", &Mainmenumanager::MoreGames);
  t.op("Feedback", &Mainmenumanager::Feedback);
}

void Mainmenumanager::onStart() {
  // The publisher id comes from the build settings, so changing it needs no edit here.
  runtime().service<AdvertisingService>().start(
      runtime().service<BuildSettings>().get("advertisingPublisherId"), 0);
}

void Mainmenumanager::onUpdate() {
  // The phone's back key arrives as Escape; the test is "held", so it repeats every frame.
  if (!runtime().service<InputState>().held("Escape")) return;
  auto& ads = runtime().service<AdvertisingService>();
  // Readiness is tested again in every frame the key is held, so a long press can ask for more
  // than one interstitial.
  if (ads.interstitialReady()) ads.showInterstitial();
  // Shown whether or not an interstitial was ready.
  ExitPanel->setActive(true);
}

void Mainmenumanager::leveselection() { runtime().loadScene(level_catalogue::Level_Seletion); }
void Mainmenumanager::yes() { runtime().service<Application>().quit(); }
void Mainmenumanager::No() { ExitPanel->setActive(false); }
// A paused listener is silent, so `soundon` is the operation that mutes the game and `soundoff`
// the one that brings the sound back.
void Mainmenumanager::soundon() { runtime().service<AudioService>().setListenerPaused(true); }
void Mainmenumanager::soundoff() { runtime().service<AudioService>().setListenerPaused(false); }

void Mainmenumanager::MoreGames() {
  runtime().service<Application>().openUrl(
      runtime().service<BuildSettings>().get("developerPageLink"));
}

void Mainmenumanager::Feedback() {
  runtime().service<Application>().openUrl(
      runtime().service<BuildSettings>().get("detailsPageLink"));
}

}  // namespace sf
