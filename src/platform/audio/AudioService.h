#pragma once
// The audio services shared by every scene: the global listener pause and the observer of
// plays. A runtime service (`runtime.service<AudioService>()`); it outlives scene changes and
// is not stored with the preferences.

#include <functional>

namespace sf {

class AudioSource;
class AudioClipAsset;

class AudioService {
 public:
  /// Told of every play that sounds (plays and one-shots), e.g. to trace it.
  using PlayObserver = std::function<void(const AudioSource& source, const AudioClipAsset& clip)>;

  /// The global listener pause: every source falls silent while it is on. It holds across
  /// scene loads until the game turns it off. Sources still accept plays while paused (they
  /// count, and their clips run their course silently).
  void setListenerPaused(bool paused) { paused_ = paused; }
  bool listenerPaused() const { return paused_; }

  void setPlayObserver(PlayObserver observer) { observer_ = std::move(observer); }
  /// Told of every play as well, apart from the observer: where a window makes it heard.
  void setOutput(PlayObserver output) { output_ = std::move(output); }
  /// Called by a source for each play; counts it and tells the observer.
  void played(const AudioSource& source, const AudioClipAsset& clip);
  /// Plays of every source since the runtime began.
  int totalPlays() const { return plays_; }

 private:
  PlayObserver observer_;
  PlayObserver output_;
  int plays_ = 0;
  bool paused_ = false;
};

}  // namespace sf
