/*
 * Describes the four settings of the primitive-drawing component and supplies the names of its
 * shape choices.
 */
#include "platform/services/MeshRenderer.h"

namespace sf {

// The names follow the order of MeshShape's enumerators; the argument only selects the overload.
std::vector<std::string> choiceNames(MeshShape) {
  return {"auto", "box", "sphere", "capsule", "cylinder", "plane"};
}

SF_DEFINE_COMPONENT(MeshRenderer)

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.summary("draws the object as a lit primitive: shape, size (bounding box), center, color");
  t.field("shape", &MeshRenderer::shape);
  t.field("size", &MeshRenderer::size);
  t.field("center", &MeshRenderer::center);
  t.field("color", &MeshRenderer::color);
}

}  // namespace sf
