/*
 * Plays a timed opening: EndAnimaion changes the camera, starts the shooting and launches
 * MafiaDie, which in turn launches playerOn. Left alone, play begins 10.5 s after EndAnimaion (6 +
 * 1.5 + 3). The `ok` operation takes the same last step, beginPlay, at once.
 */
#include "enemies/PoliceGuard.h"

#include "platform/anim/Animator.h"

namespace sf {

SF_DEFINE_COMPONENT(PoliceGuard)

void PoliceGuard::describe(TypeBuilder<PoliceGuard>& t) {
  t.summary(
      "The police level's opening: the guard shoots, two gangsters fall, a dialogue, then play.");
  t.state("anim", &PoliceGuard::anim);
  t.field("mafiaanim1", &PoliceGuard::mafiaanim1);
  t.field("mafiaanim2", &PoliceGuard::mafiaanim2);
  t.field("cam1", &PoliceGuard::cam1);
  t.field("cam2", &PoliceGuard::cam2);
  t.field("cam3", &PoliceGuard::cam3);
  t.field("StartDilouge", &PoliceGuard::StartDilouge);
  t.field("ui", &PoliceGuard::ui);
  t.field("mafiarun", &PoliceGuard::mafiarun);
  t.field("destination", &PoliceGuard::destination);
  t.op("EndAnimaion", &PoliceGuard::EndAnimaion);
  t.op("ok", &PoliceGuard::ok);
  t.sequence("MafiaDie", &PoliceGuard::MafiaDie);
  t.sequence("playerOn", &PoliceGuard::playerOn);
}

void PoliceGuard::onStart() { anim = getComponent<Animator>(); }

void PoliceGuard::EndAnimaion() {
  cam1->setActive(false);
  cam2->setActive(true);
  anim->play("Gunplay");
  startSequence(&PoliceGuard::MafiaDie);
}

Sequence PoliceGuard::MafiaDie() {
  // The wait gives the "Gunplay" animation time to run before both gangsters fall.
  co_await waitSeconds(6);
  mafiaanim1->play("Running@Zombie Death");
  mafiaanim2->play("Running@Zombie Death");
  // Started as a sequence of its own; MafiaDie ends here without waiting for it.
  startSequence(&PoliceGuard::playerOn);
}

Sequence PoliceGuard::playerOn() {
  co_await waitSeconds(1.5);
  StartDilouge->setActive(true);
  co_await waitSeconds(3);
  beginPlay();
}

// Does not stop playerOn, which still calls beginPlay when its wait ends.
void PoliceGuard::ok() { beginPlay(); }

// Sets fixed states instead of toggling them, so a second call asks for the same result. The first
// camera is not touched, as EndAnimaion has already switched it off.
void PoliceGuard::beginPlay() {
  StartDilouge->setActive(false);
  cam2->setActive(false);
  cam3->setActive(true);
  ui->setActive(true);
  mafiarun->setActive(true);
  destination->setActive(true);
}

}  // namespace sf
