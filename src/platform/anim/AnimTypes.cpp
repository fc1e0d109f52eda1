/*
 * Adds Animator to the given registry, the one component type registered here.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"

namespace sf {

void registerAnimTypes(TypeRegistry& registry) { registry.add<Animator>(); }

}  // namespace sf
