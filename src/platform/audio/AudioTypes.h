#pragma once

namespace sf {
class TypeRegistry;
/// Registers the audio module's component types (AudioSource).
void registerAudioTypes(TypeRegistry& registry);
}  // namespace sf
