#pragma once

namespace sf {
class TypeRegistry;
/// Registers the animation module's component types (Animator).
void registerAnimTypes(TypeRegistry& registry);
}  // namespace sf
