/*
 * Adds the module's five component types to the registry the caller passes in; a further component
 * would need its include and its own add line here.
 */
#include "platform/services/ServicesTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/services/Camera.h"
#include "platform/services/Light.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/MinimapItem.h"
#include "platform/services/ParticleEffect.h"

namespace sf {

void registerServicesTypes(TypeRegistry& registry) {
  registry.add<MinimapItem>();
  registry.add<Camera>();
  registry.add<Light>();
  registry.add<ParticleEffect>();
  registry.add<MeshRenderer>();
}

}  // namespace sf
