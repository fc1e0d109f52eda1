#pragma once

namespace sf {
class TypeRegistry;
/// Registers the component types of the game's missions and cut-scenes.
void registerMissionsTypes(TypeRegistry& registry);
}  // namespace sf
