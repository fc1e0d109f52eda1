/*
 * Counts each play, then hands it to the observer and output, if set.
 */
#include "platform/audio/AudioService.h"

namespace sf {

void AudioService::played(const AudioSource& source, const AudioClipAsset& clip) {
  ++plays_;
  if (observer_) observer_(source, clip);
  if (output_) output_(source, clip);
}

}  // namespace sf
