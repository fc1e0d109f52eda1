#pragma once

namespace sf {
class TypeRegistry;
/// Registers the game flow's component types: menus, level entry, game manager, watchers.
void registerFlowTypes(TypeRegistry& registry);
}  // namespace sf
