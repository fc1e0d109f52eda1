/*
 * Turns the player's walk into a trigger volume into a timed cut-scene chosen by scene name.
 * onTriggerEnter starts two kinds of sequence side by side: a relay of speaking turns, in which
 * each one waits for a clip and then starts its partner, and a timer that ends the scene. They
 * share the bubbles, animators and cameras. The timers it starts call removeSelf last, because
 * that is what stops the relay. onUpdate runs beside them and keeps the two main bubbles hidden
 * once dilougenotshow is false.
 */
#include "missions/Talking.h"

#include "flow/Youloe.h"
#include "flow/level_catalogue.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipAsset.h"
#include "platform/core/RequireComponent.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/MinimapItem.h"

namespace sf {

namespace lc = level_catalogue;

SF_DEFINE_COMPONENT(Talking)

void Talking::describe(TypeBuilder<Talking>& t) {
  t.summary(
      "A dialogue marker: the player's entry starts a cut-scene that ends in a fight or a task.");
  t.field("Fight", &Talking::Fight);
  t.field("dilougenotshow", &Talking::dilougenotshow);
  t.state("count", &Talking::count);
  t.field("mafiatalk", &Talking::mafiatalk);
  t.field("usertalk", &Talking::usertalk);
  t.field("mafiatalk1", &Talking::mafiatalk1);
  t.field("usertalk1", &Talking::usertalk1);
  t.field("boys", &Talking::boys);
  t.field("enemy1", &Talking::enemy1);
  t.field("enemy2", &Talking::enemy2);
  t.field("enemy3", &Talking::enemy3);
  t.field("enemy4", &Talking::enemy4);
  t.field("colider", &Talking::colider);
  t.field("sensor", &Talking::sensor);
  t.field("mafiaAnim", &Talking::mafiaAnim);
  t.field("Enmy1", &Talking::Enmy1);
  t.field("Enmy2", &Talking::Enmy2);
  t.field("Enmy3", &Talking::Enmy3);
  t.field("mafia", &Talking::mafia);
  t.field("gangster", &Talking::gangster);
  t.field("anim", &Talking::anim);
  t.field("gansteranim", &Talking::gansteranim);
  t.field("Animation", &Talking::Animation);
  t.field("animationgagnster", &Talking::animationgagnster);
  t.field("cam1", &Talking::cam1);
  t.field("cam2", &Talking::cam2);
  t.field("cam3", &Talking::cam3);
  t.field("mainmafia", &Talking::mainmafia);
  t.field("icon", &Talking::icon);
  t.field("fights", &Talking::fights);
  t.field("ui", &Talking::ui);
  t.field("ui1", &Talking::ui1);
  t.field("pos", &Talking::pos);
  t.sequence("gangsterTalking", &Talking::gangsterTalking);
  t.sequence("mafiaTalking", &Talking::mafiaTalking);
  t.sequence("gangsterTalking1", &Talking::gangsterTalking1);
  t.sequence("mafiaTalking1", &Talking::mafiaTalking1);
  t.sequence("TaskAssign", &Talking::TaskAssign);
  t.sequence("EnemyOpen", &Talking::EnemyOpen);
  t.sequence("amfiaONfight", &Talking::amfiaONfight);
  t.sequence("fight", &Talking::fight);
}

// Switches off the renderer and the collider but leaves the object active, since hiding the object
// would end the sequences running on it. With the collider off, a second entry cannot start them
// twice.
void Talking::disableMarker() {
  requireComponent<MeshRenderer>(sceneObject()).setEnabled(false);
  requireComponent<BoxCollider>(sceneObject()).setEnabled(false);
}

void Talking::commonOpening() {
  disableMarker();
  mafia->lookAt(gangster->position());
  cam1->setActive(false);
  cam2->setActive(true);
  anim->play("Talking");
}

void Talking::removeIcon() { requireComponent<MinimapItem>(sceneObject()).removeIcon(icon); }

void Talking::releaseYouloe() {
  if (Youloe* watcher = Youloe::_instance.get()) watcher->lose = false;
}

// Destroys this component, not the marker's object.
void Talking::removeSelf() { scene().destroy(*this); }

void Talking::onTriggerEnter(Collider& other) {
  if (!other.sceneObject().compareTag("Player")) return;
  const std::string& sceneName = runtime().sceneName();
  if (sceneName == lc::level4) {
    usertalk->setActive(true);
    commonOpening();
    startSequence(&Talking::TaskAssign);
    startSequence(&Talking::gangsterTalking1);
    removeIcon();
    ui->setActive(false);
    ui1->setActive(false);
  } else if (sceneName == lc::ShootingMode) {
    log("ShootingScen");
    // Started ahead of EnemyOpen, which waits the same 6 s and then removes the component: the
    // first half of amfiaONfight has to run before that.
    startSequence(&Talking::amfiaONfight);
    commonOpening();
    startSequence(&Talking::gangsterTalking);
    startSequence(&Talking::EnemyOpen);
    removeIcon();
    ui->setActive(false);
  } else if (sceneName == lc::ArrivalFightingMain) {
    ui->setActive(false);
    disableMarker();
    cam1->setActive(false);
    cam2->setActive(true);
    mafiatalk->setActive(true);
    gansteranim->setBool("Talk", true);
    startSequence(&Talking::gangsterTalking);
    startSequence(&Talking::EnemyOpen);
    removeIcon();
  }
}

void Talking::onUpdate() {
  // Matters when EnemyOpen stops at a missing object such as Enmy1: the flag is already false by
  // then, and the turns that still run may show a bubble again.
  if (!dilougenotshow) {
    usertalk->setActive(false);
    mafiatalk->setActive(false);
  }
  // Runs from the first frame, before the player has entered, so this scene needs mafiaAnim from
  // the start.
  if (runtime().sceneName() == lc::ShootingMode) mafiaAnim->setBool("WeakAattack", false);
}

// No tag is checked: the end of a collision with another object clears "Talk" as well.
void Talking::onCollisionExit(const Collision&) { anim->setBool("Talk", false); }

Sequence Talking::gangsterTalking() {
  co_await waitLength(Animation);
  // The bubbles swap here from the gang's side to the player's. mafiaTalking moves only the
  // animators, so later passes leave usertalk showing.
  if (runtime().sceneName() != lc::ShootingMode) {
    mafiatalk->setActive(false);
    usertalk->setActive(true);
  }
  anim->play("Talking");
  startSequence(&Talking::mafiaTalking);
}

Sequence Talking::mafiaTalking() {
  co_await waitLength(animationgagnster);
  anim->play("Talking");
  gansteranim->setBool("Talk", false);
  startSequence(&Talking::gangsterTalking);
}

// Takes the odd turns of the "level4" dialogue, as count starts at 0 and mafiaTalking1 adds the
// even ones. The bubbles go from usertalk to mafiatalk at 1, to usertalk1 at 2 and to mafiatalk1
// at 3; from 4 on only the animators change. With clips of 4 s and 3 s those three swaps come
// about 4, 7 and 11 s after the entry.
Sequence Talking::gangsterTalking1() {
  co_await waitLength(Animation);
  ++count;
  if (count == 1) {
    usertalk->setActive(false);
    mafiatalk->setActive(true);
  }
  if (count == 3) {
    usertalk1->setActive(false);
    mafiatalk1->setActive(true);
  }
  usertalk->setActive(false);
  gansteranim->setBool("Talk", true);
  startSequence(&Talking::mafiaTalking1);
}

Sequence Talking::mafiaTalking1() {
  co_await waitLength(animationgagnster);
  ++count;
  if (count == 2) {
    usertalk1->setActive(true);
    mafiatalk->setActive(false);
  }
  anim->play("Talking");
  gansteranim->setBool("Talk", false);
  startSequence(&Talking::gangsterTalking1);
}

Sequence Talking::TaskAssign() {
  co_await waitSeconds(25);
  cam3->setActive(true);
  boys->setActive(true);
  cam2->setActive(false);
  // Only the last bubble is hidden here, so the third turn has to come within the 25 s: two
  // lengths of Animation plus one of animationgagnster.
  mafiatalk1->setActive(false);
  co_await waitSeconds(3);
  cam1->setActive(true);
  cam3->setActive(false);
  ui->setActive(true);
  ui1->setActive(true);
  removeSelf();
}

Sequence Talking::EnemyOpen() {
  co_await waitSeconds(6);
  // Cleared before the references below are used, so onUpdate hides the bubbles even if one of
  // them is missing.
  dilougenotshow = false;
  usertalk->setActive(false);
  Enmy1->setActive(true);
  Enmy2->setActive(true);
  Enmy3->setActive(true);
  cam1->setActive(true);
  cam2->setActive(false);
  ui->setActive(true);
  releaseYouloe();
  removeSelf();
}

Sequence Talking::amfiaONfight() {
  co_await waitSeconds(6);
  ui->setActive(true);
  sensor->setActive(true);
  colider->setActive(true);
  enemy1->setActive(false);
  Fight->setActive(true);
  // Ends 6.5 s after the entry, and only if the component still exists then.
  co_await waitSeconds(0.5);
  Fight->setActive(false);
  enemy2->setActive(true);
  enemy3->setActive(true);
  enemy4->setActive(true);
  mafiaAnim->setBool("IsStrafing", true);
  mafiaAnim->setBool("Punch", true);
  cam1->setActive(true);
  cam2->setActive(false);
  releaseYouloe();
  removeSelf();
}

Sequence Talking::fight() {
  co_await waitSeconds(10);
  anim->setBool("Talk", false);
  gansteranim->play("gansteranim");
  fights = false;
  cam1->setActive(true);
  cam2->setActive(false);
  // The component lives one more second, until 11 s after this sequence began, and its onUpdate
  // and other sequences can still run in that time.
  scene().destroy(*this, 1.0);
}

}  // namespace sf
