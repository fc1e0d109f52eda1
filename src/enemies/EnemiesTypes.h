#pragma once

namespace sf {
class TypeRegistry;
/// Registers the component types of the game's enemies and non-player characters.
void registerEnemiesTypes(TypeRegistry& registry);
}  // namespace sf
