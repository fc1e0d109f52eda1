#pragma once
// A particle effect (muzzle flash, blood, dust). Headless it records plays: play() starts it
// (restarting one that plays) and counts; it plays until stop(), or until it is disabled or
// its object hidden. A play on a disabled effect or an inactive object does nothing but a
// warning and does not count.

#include "platform/core/TypeBuilder.h"

namespace sf {

class ParticleEffect : public Behaviour {
  SF_COMPONENT(ParticleEffect, Behaviour)
 public:
  static void describe(TypeBuilder<ParticleEffect>& t);

  void play();
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  /// Plays since the effect was made.
  int playCount() const { return plays_; }

  void onDisable() override { stop(); }

 private:
  bool playing_ = false;
  int plays_ = 0;
};

}  // namespace sf
