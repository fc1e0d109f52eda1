/*
 * Keeps an effect's playing flag and play count, and offers play and stop as operations.
 */
#include "platform/services/ParticleEffect.h"

namespace sf {

SF_DEFINE_COMPONENT(ParticleEffect)

void ParticleEffect::describe(TypeBuilder<ParticleEffect>& t) {
  t.summary("a particle effect: plays and stops, counted");
  t.op("play", &ParticleEffect::play);
  t.op("stop", &ParticleEffect::stop);
}

void ParticleEffect::play() {
  if (!isActiveAndEnabled()) {
    logWarning("ParticleEffect on " + sceneObject().path() +
               ": play ignored, the effect is disabled or its object inactive");
    return;
  }
  playing_ = true;
  // Restarts count too: two plays without a stop between them make the count 2.
  ++plays_;
}

}  // namespace sf
