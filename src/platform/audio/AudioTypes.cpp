/*
 * Adds AudioSource to the registry passed in, which this function does not keep.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/TypeRegistry.h"

namespace sf {

void registerAudioTypes(TypeRegistry& registry) { registry.add<AudioSource>(); }

}  // namespace sf
