#pragma once
// Animation clips as the headless runtime sees them: a length, a loop flag and the animation
// events authored on the clip. There are no poses; a clip only measures time and calls
// operations by name.

#include <optional>
#include <string>
#include <vector>

namespace sf {

/// An animation event: `time` seconds into its clip, the animator calls the operation named
/// `call` on every component of its object that has one, with `arg` when it is given.
struct ClipEvent {
  double time = 0.0;               ///< seconds from the clip's start, in [0, length]
  std::string call;                ///< operation name
  std::optional<std::string> arg;  ///< text argument; absent calls the operation without one
};

/// An animation clip asset. Plain data, filled by the asset loader; immutable once shared.
struct Clip {
  std::string name;
  double length = 0.0;            ///< seconds, >= 0
  bool loop = false;              ///< looping clips wrap; others hold at their end
  std::vector<ClipEvent> events;  ///< any order; playback fires them in time order
};

/// Problems with a clip, one line each, for the loader to report: a negative length, an event
/// time outside [0, length] (it would never fire), an event without an operation name.
/// Empty when the clip is sound.
std::vector<std::string> validateClip(const Clip& clip);

}  // namespace sf
