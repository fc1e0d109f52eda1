#pragma once

namespace sf {
class TypeRegistry;
/// Registers the character kit's component types.
void registerKitTypes(TypeRegistry& registry);
}  // namespace sf
