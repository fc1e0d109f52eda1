#pragma once

namespace sf {
class TypeRegistry;
/// Registers the component types of the player character.
void registerPlayerTypes(TypeRegistry& registry);
}  // namespace sf
