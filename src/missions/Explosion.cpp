/*
 * Runs the scene as two chained sequences: onStart launches ExplosionOn, and that launches
 * sceneload as its last step, so the panel times count from the camera cut and not from the
 * scene's start. The button handlers switch the same panels without sharing a flag with the
 * timeline. With ok1 called 5 s after the cut, for example, the button shows at once and sceneload
 * still shows the second panel from 11 s to 24 s.
 */
#include "missions/Explosion.h"

#include <string>

#include "platform/anim/ClipAsset.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"

namespace sf {

SF_DEFINE_COMPONENT(Explosion)

void Explosion::describe(TypeBuilder<Explosion>& t) {
  t.summary("A scripted explosion at the scene's start, then two story panels and a button.");
  t.field("firstpanel", &Explosion::firstpanel);
  t.field("secondpanel", &Explosion::secondpanel);
  t.field("btn", &Explosion::btn);
  t.field("exploed", &Explosion::exploed);
  t.field("cam1", &Explosion::cam1);
  t.field("cam2", &Explosion::cam2);
  t.field("animation", &Explosion::animation);
  t.field("aud", &Explosion::aud);
  t.op("ok", &Explosion::ok);
  t.op("ok1", &Explosion::ok1);
  t.sequence("ExplosionOn", &Explosion::ExplosionOn);
  t.sequence("sceneload", &Explosion::sceneload);
}

SceneObject& Explosion::effect(std::size_t index) const {
  // Indexing a vector is unchecked, so a short list is caught here: index 1 with one entry throws
  // and names "exploed[1]".
  if (index >= exploed.size())
    throw MissingReference(kTypeName, "exploed[" + std::to_string(index) + "]", false);
  return *exploed[index];
}

void Explosion::onStart() {
  // Set before the sequence starts, because waitSeconds counts scaled time.
  runtime().setTimeScale(1);
  startSequence(&Explosion::ExplosionOn);
}

Sequence Explosion::ExplosionOn() {
  co_await waitLength(animation);
  aud->play();
  co_await waitSeconds(0.1);
  effect(0).setActive(true);
  co_await waitSeconds(0.8);
  cam1->setActive(false);
  cam2->setActive(true);
  firstpanel->setActive(true);
  effect(1).setActive(true);
  startSequence(&Explosion::sceneload);
}

Sequence Explosion::sceneload() {
  co_await waitSeconds(11);
  firstpanel->setActive(false);
  secondpanel->setActive(true);
  co_await waitSeconds(13);
  secondpanel->setActive(false);
  btn->setActive(true);
}

void Explosion::ok() {
  firstpanel->setActive(false);
  secondpanel->setActive(true);
}

void Explosion::ok1() {
  firstpanel->setActive(false);
  secondpanel->setActive(false);
  btn->setActive(true);
}

}  // namespace sf
