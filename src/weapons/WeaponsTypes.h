#pragma once

namespace sf {
class TypeRegistry;
/// Registers the component types of the weapons and projectiles.
void registerWeaponsTypes(TypeRegistry& registry);
}  // namespace sf
