#pragma once

namespace sf {
class TypeRegistry;
/// Registers the user interface's component types (Canvas, Button, Text, Slider, layout, image).
void registerUiTypes(TypeRegistry& registry);
}  // namespace sf
