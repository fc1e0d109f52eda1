/*
 * Models playback as two end times on the runtime's unscaled clock, one for the clip and one for
 * one-shots. An accepted play sets its end time, then is counted and reported to the audio
 * service. isPlaying() compares the clock with the later end, so nothing has to run per frame.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioService.h"
#include "platform/core/Runtime.h"

namespace sf {

namespace {
// A clip whose length is an exact sum of frame times ends in that frame, not the next.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

SF_DEFINE_COMPONENT(AudioSource)

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.summary("a sound emitter: plays its clip and one-shots, counted");
  t.field("clip", &AudioSource::clip);
  t.op("play", &AudioSource::play);
  t.op("stop", &AudioSource::stop);
}

bool AudioSource::canPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  logWarning(std::string("AudioSource on ") + sceneObject().path() + ": " + what +
             " ignored, the source is disabled or its object inactive");
  return false;
}

void AudioSource::sounded(const AudioClipAsset& sound) {
  ++plays_;
  last_ = const_cast<AudioClipAsset*>(&sound);
  runtime().service<AudioService>().played(*this, sound);
}

void AudioSource::play() {
  if (!canPlay("play")) return;
  const AudioClipAsset* c = clip.get();
  if (!c) {
    logWarning("AudioSource on " + sceneObject().path() + ": play without a clip");
    return;
  }
  // Overwrites the previous end, so playing again restarts the clip's run.
  clipEnds_ = runtime().unscaledTime() + c->length();
  sounded(*c);
}

void AudioSource::playOneShot(const AudioClipAsset& sound) {
  if (!canPlay("playOneShot")) return;
  // One-shots overlap, so the latest end is kept: at time 10 with 12 stored, a 1 s sound leaves
  // 12.
  oneShotsEnd_ = std::max(oneShotsEnd_, runtime().unscaledTime() + sound.length());
  sounded(sound);
}

void AudioSource::stop() {
  clipEnds_ = -1.0;
  oneShotsEnd_ = -1.0;
}

bool AudioSource::isPlaying() const {
  return runtime().unscaledTime() < std::max(clipEnds_, oneShotsEnd_) - kTimeTolerance;
}

}  // namespace sf
