/*
 * Runs the player's side of each level: win and loss checks, hits taken, punches, kicks and the
 * bag pick-up. The update step compares the scene's name with the level catalogue and counts the
 * tagged objects still active, so progress is read from the scene itself. Whatever takes time is a
 * sequence that waits and then switches panels, sensors or colliders. Two class-wide flags lock
 * the attacks until a sequence frees them, and bagcarry leads into runchase to set off the chase.
 */
#include "player/vThirdPersonController.h"

#include "flow/level_catalogue.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipAsset.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/RequireComponent.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/SingletonField.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/PreferencesStore.h"

namespace sf {

namespace lc = level_catalogue;

SF_DEFINE_COMPONENT(vThirdPersonController)

void vThirdPersonController::describe(TypeBuilder<vThirdPersonController>& t) {
  t.summary(
      "The player: the kit's controller with the level objectives, punches and kicks, and the bag "
      "mission.");
  t.field("youwonpanel", &vThirdPersonController::youwonpanel);
  t.field("youlosepanel", &vThirdPersonController::youlosepanel);
  t.field("RoberDilogue", &vThirdPersonController::RoberDilogue);
  t.field("people", &vThirdPersonController::people);
  t.field("anim1", &vThirdPersonController::anim1);
  t.field("bag", &vThirdPersonController::bag);
  t.field("bag1", &vThirdPersonController::bag1);
  t.field("bag2", &vThirdPersonController::bag2);
  t.field("Destination", &vThirdPersonController::Destination);
  t.field("animation", &vThirdPersonController::animation);
  t.field("colider", &vThirdPersonController::colider);
  t.field("footcolider", &vThirdPersonController::footcolider);
  t.field("FootColider", &vThirdPersonController::FootColider);
  t.field("Sphersensor1", &vThirdPersonController::Sphersensor1);
  t.field("Sphersensor2", &vThirdPersonController::Sphersensor2);
  t.field("Sphersensor3", &vThirdPersonController::Sphersensor3);
  t.field("Sphersensor4", &vThirdPersonController::Sphersensor4);
  t.field("Sphersensor5", &vThirdPersonController::Sphersensor5);
  t.state("aud", &vThirdPersonController::aud);
  t.state("anim", &vThirdPersonController::anim);
  t.state("count1", &vThirdPersonController::count1);
  t.state("firstcount", &vThirdPersonController::firstcount);
  t.state("count2", &vThirdPersonController::count2);
  t.state("distance", &vThirdPersonController::distance);
  t.state("won", &vThirdPersonController::won);
  t.state("presidentbool", &vThirdPersonController::presidentbool);
  t.state("snch", &vThirdPersonController::snch);
  t.classWide("attackcount", &attackcount);
  t.classWide("attackcount1", &attackcount1);
  t.classWide("_instance", &_instance);
  t.op("Attack", &vThirdPersonController::Attack);
  t.op("Attack2", &vThirdPersonController::Attack2);
  t.op("Attack1", &vThirdPersonController::Attack1);
  t.op("Collideron", &vThirdPersonController::Collideron);
  t.op("coolliderof", &vThirdPersonController::coolliderof);
  t.op("footcolliderOn", &vThirdPersonController::footcolliderOn);
  t.op("footcolliderOff", &vThirdPersonController::footcolliderOff);
  t.sequence("Youwon", &vThirdPersonController::Youwon);
  t.sequence("Gemeover", &vThirdPersonController::Gemeover);
  t.sequence("sphersenoron", &vThirdPersonController::sphersenoron);
  t.sequence("sphersenoron1", &vThirdPersonController::sphersenoron1);
  t.sequence("collideroff", &vThirdPersonController::collideroff);
  t.sequence("bagcarry", &vThirdPersonController::bagcarry);
  t.sequence("runchase", &vThirdPersonController::runchase);
}

// ---- engine-driven steps ------------------------------------------------------------

void vThirdPersonController::onWake() {
  // The flags belong to the class and outlive this object. Without the reset, a level left during
  // a lock-out would leave the next one with its attacks locked.
  attackcount = true;
  attackcount1 = true;
  runtime().requestFrameRate(120);
  startUpdateLoop();
}

void vThirdPersonController::onStart() {
  aud = getComponent<AudioSource>();
  // Stores the level as soon as it starts, not when it is won.
  runtime().service<PreferencesStore>().setString(lc::savelevel, runtime().sceneName());
  _instance.claim(this);
  // Gemeover leaves the time scale at 0, so a level started after a loss would stand still without
  // this.
  runtime().setTimeScale(1.0);
  anim = getComponent<Animator>();
  claimInstanceSlot();
}

void vThirdPersonController::onUpdate() {
  const std::string& sceneName = runtime().sceneName();

  if (sceneName == lc::killthepresident) {
    // Only active objects count, so a target that is switched off is as good as gone.
    count2 = scene().countActiveWithTag("Destroy");
    log("killthepresident");
    // Nothing guards this: while both hold, a new Youwon starts every frame.
    if (count2 == 0 && !presidentbool) {
      log("presidentOn");
      startSequence(&vThirdPersonController::Youwon);
    }
  }

  if (sceneName == lc::level4 || sceneName == lc::level6 || sceneName == lc::level2 ||
      sceneName == lc::level5) {
    count1 = scene().countActiveWithTag("Destroy2");
    // The won flag selects the goal. While it is false, clearing the "Destroy2" objects shows the
    // panel at once; while it is true, clearing the "Destroy" objects starts the delayed Youwon.
    if (count1 < 1 && !won) {
      youwonpanel->setActive(true);
      log("Youwon");
    }
    firstcount = scene().countActiveWithTag("Destroy");
    if (firstcount < 1 && won) {
      // Cleared before the start, so this branch starts the sequence once and not again on the
      // next update.
      won = false;
      startSequence(&vThirdPersonController::Youwon);
    }
  }

  // Holds on each update after the loss, so startGemeover has to cope with repeated calls, also
  // once time has stopped.
  if (currentHealth <= 0.0f) {
    youlosepanel->setActive(true);
    startGemeover();
  }

  if (sceneName == lc::level4) {
    distance = math::distance(sceneObject().position(), bag->position());
    // snch makes the pick-up a one-time event; without it, standing within 0.45 of the bag would
    // restart the animation on each update.
    if (distance <= 0.45f && snch) {
      snch = false;
      anim->play("Pick Up Item");
      startSequence(&vThirdPersonController::bagcarry);
    }
  }
}

void vThirdPersonController::onTriggerEnter(Collider& other) {
  const SceneObject& contact = other.sceneObject();
  if (contact.compareTag("Punch")) {
    aud->play();
    anim->play("Rib Hit");
    // The loss check tests for 0 or less, so a hit that takes health from 3 to -2 still counts.
    currentHealth -= 5.0f;  // not clamped: it may go below 0
  }
  if (contact.compareTag("Destination")) {
    RoberDilogue->setActive(true);
    people->setActive(false);
  }
}

// ---- punches and kicks --------------------------------------------------------------

void vThirdPersonController::Attack() { attackWithLockout(attackcount, "Quad Punch"); }

void vThirdPersonController::Attack2() { attackWithLockout(attackcount1, "Kicking"); }

void vThirdPersonController::attackWithLockout(bool& flag, std::string_view state) {
  if (!flag) return;
  // Only the caller's own flag is locked, so a punch leaves the kick available. The sequences
  // started below free both flags.
  flag = false;
  const std::string& sceneName = runtime().sceneName();
  if (sceneName == lc::ShootingMode2) {
    showSensors(1, false);
    startSequence(&vThirdPersonController::sphersenoron);
  }
  if (sceneName == lc::level4) {
    showSensors(3, false);
    startSequence(&vThirdPersonController::sphersenoron);
  }
  // This level hides five sensors and therefore uses the sequence that shows all five again.
  if (sceneName == lc::level6) {
    showSensors(5, false);
    startSequence(&vThirdPersonController::sphersenoron1);
  }
  // Elsewhere no sequence sets the flag again: the attack plays once per level.
  anim->play(state);
}

void vThirdPersonController::showSensors(int count, bool shown) {
  // In order: a missing sensor ends the step there, after the ones before it.
  Ref<SceneObject>* sensors[] = {&Sphersensor1, &Sphersensor2, &Sphersensor3, &Sphersensor4,
                                 &Sphersensor5};
  for (int i = 0; i < count; ++i) (*sensors[i])->setActive(shown);
}

void vThirdPersonController::Attack1() {
  // Needs no lock-out flag. The collider stays on until collideroff ends it one second later.
  footcolider->setActive(true);
  startSequence(&vThirdPersonController::collideroff);
  anim->play("Kicking");
}

void vThirdPersonController::Collideron() { colider->setActive(true); }

void vThirdPersonController::coolliderof() { colider->setActive(false); }

// FootColider and the footcolider that Attack1 switches on are separate fields, told apart by
// capitals alone.
void vThirdPersonController::footcolliderOn() { FootColider->setActive(true); }

void vThirdPersonController::footcolliderOff() { FootColider->setActive(false); }

// ---- timed sequences ----------------------------------------------------------------

Sequence vThirdPersonController::Youwon() {
  co_await waitSeconds(3);
  youwonpanel->setActive(true);
}

void vThirdPersonController::startGemeover() {
  const double now = runtime().time();
  SequenceScheduler& sequences = scene().sequences();
  // While time stands still, a waiting Gemeover cannot advance and each update would add another.
  // A start at the same moment as the waiting one joins it instead; when time has moved on, a new
  // one starts.
  if (runtime().timeScale() == 0.0 && now == waitingGemeoverSince_ &&
      sequences.running(waitingGemeover_)) {
    sequences.join(waitingGemeover_);
    return;
  }
  waitingGemeoverSince_ = now;
  // Emptied first, so that a pointer found after the start can only come from the sequence just
  // started.
  lastGemeoverSelf_ = nullptr;
  waitingGemeover_ = startSequence(&vThirdPersonController::Gemeover);
  // Gives the sequence its own handle, which it needs for endJoined. The pointer leads to a local
  // of the sequence, so it is used only while that sequence runs and is dropped right afterwards.
  if (lastGemeoverSelf_ && sequences.running(waitingGemeover_))
    *lastGemeoverSelf_ = waitingGemeover_;
  lastGemeoverSelf_ = nullptr;
}

Sequence vThirdPersonController::Gemeover() {
  SequenceHandle self;  // set by startGemeover; a start by name is joined by none
  // The hand-over relies on the body running up to its first wait inside startSequence, so this
  // must stay ahead of the co_await.
  lastGemeoverSelf_ = &self;
  co_await waitSeconds(2.8);
  // Runs once for the sequence itself and again while endJoined returns true, so joined starts are
  // served here without sequences of their own.
  do {
    log("Youlose");
    runtime().setTimeScale(0.0);
  } while (scene().sequences().endJoined(self));
}

Sequence vThirdPersonController::sphersenoron() {
  co_await waitSeconds(0.75);
  attackcount = true;
  attackcount1 = true;
  // The attacks are free after 0.75 s but the sensors return only at 1.75 s, so a new attack can
  // begin while they are still hidden.
  co_await waitSeconds(1);
  showSensors(3, true);
}

Sequence vThirdPersonController::sphersenoron1() {
  co_await waitSeconds(0.75);
  attackcount = true;
  attackcount1 = true;
  co_await waitSeconds(1);
  showSensors(5, true);
}

Sequence vThirdPersonController::collideroff() {
  // Switches off colider too, although Attack1 turns on only footcolider, so one left on by
  // Collideron ends here as well.
  co_await waitSeconds(1);
  colider->setActive(false);
  footcolider->setActive(false);
}

Sequence vThirdPersonController::bagcarry() {
  // Waits for the length of the authored clip, not for the animator's state, so the clip has to
  // match "Pick Up Item" for the bags to swap as the movement ends.
  co_await waitLength(animation);
  bag1->setActive(false);
  bag2->setActive(true);
  Destination->setActive(true);
  startSequence(&vThirdPersonController::runchase);
}

Sequence vThirdPersonController::runchase() {
  // bagcarry starts this as its last step, so the chase begins one second after the bags were
  // swapped.
  co_await waitSeconds(1);
  // The robbers' chaser is reached by its type's name: the player's folder does not depend on
  // the enemies' (which reach the player through the missions' riflemen).
  requireComponent(*people, "RobbersScript").setEnabled(true);
  anim1->play("Runing");
}

}  // namespace sf
