/*
 * Adds the physics body and collider components to a type registry, with the general Collider
 * ahead of its box, sphere and capsule forms.
 */
#include "platform/physics/PhysicsModule.h"

#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SphereCollider.h"

namespace sf {

void registerPhysicsTypes(TypeRegistry& registry) {
  registry.add<PhysicsBody>();
  registry.add<Collider>();
  registry.add<BoxCollider>();
  registry.add<SphereCollider>();
  registry.add<CapsuleCollider>();
}

}  // namespace sf
