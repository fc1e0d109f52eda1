#pragma once
// A sound emitter on a scene object. Headless, a play only measures time: the source is
// playing for its clip's length after the play, in unscaled time (sounds do not slow with
// the time scale), or until stop(), or until the source is disabled or its object hidden.
//
// A play on a source that is disabled or on an inactive object plays nothing and logs a
// warning, as does play() without a clip; such calls do not count. Every play that sounds
// counts (playCount, for a scenario's `{sound: PATH, played: N}`) and is told to the
// AudioService's observer. One-shots overlap: they do not cut the clip or each other, and the
// source is playing until the last of them ends; play() restarts only its own clip.

#include "platform/audio/AudioClipAsset.h"
#include "platform/core/TypeBuilder.h"

namespace sf {

class AudioSource : public Behaviour {
  SF_COMPONENT(AudioSource, Behaviour)
 public:
  static void describe(TypeBuilder<AudioSource>& t);

  Ref<AudioClipAsset> clip;

  /// Plays `clip` from its beginning, restarting it if it plays.
  void play();
  /// Plays `sound` once over whatever plays.
  void playOneShot(const AudioClipAsset& sound);
  /// The same through a reference; an unset or dead one is the caller's missing reference.
  void playOneShot(const Ref<AudioClipAsset>& sound) { playOneShot(*sound); }
  /// Silences the clip and every one-shot.
  void stop();
  /// Whether a clip or a one-shot is still sounding (unscaled time since its play < its length).
  bool isPlaying() const;
  /// Plays that sounded since the source was made (plays and one-shots).
  int playCount() const { return plays_; }
  /// The sound of the last play that sounded, or null.
  const AudioClipAsset* lastPlayed() const { return last_.get(); }

  void onDisable() override { stop(); }

 private:
  bool canPlay(const char* what) const;
  void sounded(const AudioClipAsset& sound);

  // Unscaled times at which the clip and the last one-shot stop sounding.
  double clipEnds_ = -1.0;
  double oneShotsEnd_ = -1.0;
  int plays_ = 0;
  Ref<AudioClipAsset> last_;
};

}  // namespace sf
