#pragma once
// Sounds for a window: each play of an audio clip rings as a short synthesised tone through
// SDL audio, its pitch chosen by the clip's name, so shots, punches and typing can be told
// apart by ear. Silent while paused (the game's listener pause).

#include <cstdint>
#include <string>
#include <string_view>

namespace sf {

class ToneSynth {
 public:
  ToneSynth() = default;
  ~ToneSynth();
  ToneSynth(const ToneSynth&) = delete;
  ToneSynth& operator=(const ToneSynth&) = delete;

  /// Opens the default audio device (SDL audio must be initialised); false with `error`.
  bool open(std::string& error);
  /// Rings the tone of `clip` for up to `seconds` (at most a quarter of a second).
  void play(std::string_view clip, double seconds);
  void setPaused(bool paused);
  /// The tone's frequency for a clip name, Hz.
  static float pitchOf(std::string_view clip);

  struct Voice {
    float frequency = 0.0f;
    float phase = 0.0f;
    float remaining = 0.0f;  // seconds
    float length = 0.0f;
  };
  static constexpr int kVoices = 16;

 private:
  static void callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  int rate_ = 44100;
  bool paused_ = false;
  Voice voices_[kVoices];
};

}  // namespace sf
