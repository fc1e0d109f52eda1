#pragma once

namespace sf {
class TypeRegistry;
/// Registers the services module's component types (MinimapItem, Camera, Light,
/// ParticleEffect, MeshRenderer).
void registerServicesTypes(TypeRegistry& registry);
}  // namespace sf
