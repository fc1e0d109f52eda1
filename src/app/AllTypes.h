#pragma once

namespace sf {
class TypeRegistry;
/// Registers every component type of the runtime, the character kit and the game.
void registerAllTypes(TypeRegistry& registry);
}  // namespace sf
