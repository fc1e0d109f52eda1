/*
 * Adds NavAgent to the type registry it is handed.
 */
#include "platform/nav/NavModule.h"

#include "platform/core/TypeRegistry.h"
#include "platform/nav/NavAgent.h"

namespace sf {

void registerNavTypes(TypeRegistry& registry) { registry.add<NavAgent>(); }

}  // namespace sf
