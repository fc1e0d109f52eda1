#pragma once

namespace sf {
class TypeRegistry;
/// Registers the physics component types: PhysicsBody, Collider, BoxCollider,
/// SphereCollider and CapsuleCollider.
void registerPhysicsTypes(TypeRegistry& registry);
}  // namespace sf
