/*
 * Describes the light component by a summary alone, with no fields.
 */
#include "platform/services/Light.h"

namespace sf {

SF_DEFINE_COMPONENT(Light)

void Light::describe(TypeBuilder<Light>& t) { t.summary("a light (its enabled flag only)"); }

}  // namespace sf
