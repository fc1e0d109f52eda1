#pragma once

namespace sf {
class TypeRegistry;
/// Registers the navigation component types: NavAgent.
void registerNavTypes(TypeRegistry& registry);
}  // namespace sf
