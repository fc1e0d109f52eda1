/*
 * Joins two kinds of control over a level. Button operations swap dialogues and panels, pause and
 * resume through the runtime's time scale, or leave for the menu. Separately, a per-frame check in
 * one scene turns the presence of five characters into a won or lost display. The only delayed
 * step is the bullet, which a dialogue button schedules.
 */
#include "flow/Gamemanager.h"

#include "flow/level_catalogue.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/services/AdvertisingService.h"

namespace sf {

SF_DEFINE_COMPONENT(Gamemanager)

void Gamemanager::describe(TypeBuilder<Gamemanager>& t) {
  t.summary(
      "In-level game manager: pause, menu, dialogue buttons and the traitor level's outcome.");
  t.field("Bullet", &Gamemanager::Bullet);
  t.field("loseDilogue", &Gamemanager::loseDilogue);
  t.field("youlosepanel", &Gamemanager::youlosepanel);
  t.field("destroy1", &Gamemanager::destroy1);
  t.field("destroy2", &Gamemanager::destroy2);
  t.field("destroy3", &Gamemanager::destroy3);
  t.field("destroy4", &Gamemanager::destroy4);
  t.field("destroy5", &Gamemanager::destroy5);
  t.field("ui", &Gamemanager::ui);
  t.field("Youwonpanel", &Gamemanager::Youwonpanel);
  t.field("robersDilogue", &Gamemanager::robersDilogue);
  t.field("pausepanel", &Gamemanager::pausepanel);
  t.op("Paused", &Gamemanager::Paused);
  t.op("Resume", &Gamemanager::Resume);
  t.op("MainMenu", &Gamemanager::MainMenu);
  t.op("RbersOK", &Gamemanager::RbersOK);
  t.op("Traitorok", &Gamemanager::Traitorok);
  t.op("BecomeMafiaOK", &Gamemanager::BecomeMafiaOK);
  t.op("MafialeaderOK", &Gamemanager::MafialeaderOK);
  t.sequence("Bulletinstaniate", &Gamemanager::Bulletinstaniate);
}

void Gamemanager::onStart() {
  runtime().requestFrameRate(60);
  // Requested early so that a video may be ready by the time `MainMenu` asks for one.
  runtime().service<AdvertisingService>().fetchRewarded();
}

void Gamemanager::onUpdate() {
  // In other scenes the `destroy` fields are never read, so they matter only in this one.
  if (runtime().sceneName() != level_catalogue::Traitorkillhim) return;
  // The first test wins: losing destroy1 in the same frame as the traitor is a failure.
  if (!destroy1->activeInHierarchy()) {
    loseDilogue->setActive(true);
    return;
  }
  // `destroy1` is known to be present here. If `destroy2` and `destroy3` vanish in the same frame,
  // the return below gives the win and skips the last test.
  if (!destroy2->activeInHierarchy()) {
    Youwonpanel->setActive(true);
    return;
  }
  if (!destroy3->activeInHierarchy() || !destroy4->activeInHierarchy() ||
      !destroy5->activeInHierarchy())
    loseDilogue->setActive(true);
}

void Gamemanager::Paused() {
  pausepanel->setActive(true);
  // A scale of 0 also stops scaled waits, so a pending `Bulletinstaniate` makes no progress until
  // the scale is raised again.
  runtime().setTimeScale(0.0);
}

void Gamemanager::Resume() {
  // Sets normal speed outright; a different scale in force before the pause is not restored.
  runtime().setTimeScale(1.0);
  pausepanel->setActive(false);
}

void Gamemanager::MainMenu() {
  runtime().loadScene(level_catalogue::MainMenu);
  auto& ads = runtime().service<AdvertisingService>();
  if (ads.rewardedReady()) ads.showRewarded();
}

void Gamemanager::RbersOK() {
  robersDilogue->setActive(false);
  Youwonpanel->setActive(true);
}

void Gamemanager::Traitorok() {
  loseDilogue->setActive(false);
  youlosepanel->setActive(true);
}

void Gamemanager::BecomeMafiaOK() {
  robersDilogue->setActive(false);
  ui->setActive(true);
  // The one difference from `MafialeaderOK`: closing this dialogue also starts the countdown to
  // the bullet.
  startSequence(&Gamemanager::Bulletinstaniate);
}

void Gamemanager::MafialeaderOK() {
  robersDilogue->setActive(false);
  ui->setActive(true);
}

Sequence Gamemanager::Bulletinstaniate() {
  co_await waitSeconds(5);
  // `Bullet` is dereferenced only now, so it must still be set when the wait ends.
  scene().spawn(*Bullet);
}

}  // namespace sf
