#include "platform/services/MeshRenderer.h"

namespace sf {

SF_DEFINE_COMPONENT(MeshRenderer)

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.summary("draws the object's mesh (its enabled flag only)");
}

}  // namespace sf
