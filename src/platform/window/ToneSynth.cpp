/*
 * Mixes up to 16 fading sine tones into a mono float stream for SDL. `play` writes a voice into
 * `voices_` on the caller's thread, while `callback` runs on SDL's audio thread and adds up those
 * with time left. The device lock keeps the two apart, and `device_` stays 0 until `open`
 * succeeds, which turns `play` and `setPaused` into no-ops.
 */
#include "platform/window/ToneSynth.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sf {

ToneSynth::~ToneSynth() {
  if (device_) SDL_CloseAudioDevice(device_);
}

bool ToneSynth::open(std::string& error) {
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &ToneSynth::callback;
  want.userdata = this;
  // No format changes are allowed, so SDL converts where needed and the callback can count on mono
  // floats.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    error = std::string("no audio device: ") + SDL_GetError();
    return false;
  }
  rate_ = have.freq;
  // SDL opens a device paused; without this the callback would not run.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

float ToneSynth::pitchOf(std::string_view clip) {
  // A pentatonic scale over two octaves from A3.
  static const float kSteps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
  size_t h = std::hash<std::string_view>{}(clip);
  // Twelve semitones double the pitch: step 12 gives 440 Hz.
  return 220.0f * std::pow(2.0f, kSteps[h % 10] / 12.0f);
}

void ToneSynth::play(std::string_view clip, double seconds) {
  if (!device_) return;
  float length = std::clamp(static_cast<float>(seconds), 0.05f, 0.25f);
  SDL_LockAudioDevice(device_);
  // A finished voice has the least time left and is reused first; with all 16 ringing, the one
  // nearest its end is cut off.
  Voice* slot =
      std::min_element(std::begin(voices_), std::end(voices_),
                       [](const Voice& a, const Voice& b) { return a.remaining < b.remaining; });
  *slot = Voice{pitchOf(clip), 0.0f, length, length};
  SDL_UnlockAudioDevice(device_);
}

void ToneSynth::setPaused(bool paused) {
  if (!device_ || paused == paused_) return;
  SDL_LockAudioDevice(device_);
  paused_ = paused;
  SDL_UnlockAudioDevice(device_);
}

void ToneSynth::callback(void* user, std::uint8_t* stream, int bytes) {
  auto& self = *static_cast<ToneSynth*>(user);
  auto* out = reinterpret_cast<float*>(stream);
  int samples = bytes / static_cast<int>(sizeof(float));
  std::fill(out, out + samples, 0.0f);
  if (self.paused_) return;
  const float dt = 1.0f / static_cast<float>(self.rate_);
  for (Voice& v : self.voices_) {
    for (int i = 0; i < samples && v.remaining > 0.0f; ++i) {
      float envelope = v.remaining / v.length;  // a linear fade to silence
      out[i] += 0.2f * envelope * std::sin(v.phase);
      v.phase += 2.0f * 3.14159265f * v.frequency * dt;
      // Taking off a full turn keeps the phase small, where a float is still precise.
      if (v.phase > 6.2831853f) v.phase -= 6.2831853f;
      v.remaining -= dt;
    }
  }
}

}  // namespace sf
