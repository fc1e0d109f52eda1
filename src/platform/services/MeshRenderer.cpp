/*
 * Describes the renderer's settings as named fields and gives the text names of its two enums;
 * nothing is drawn here.
 */
#include "platform/services/MeshRenderer.h"

namespace sf {

// The unnamed argument only selects the overload; names keep the enumerators' order, so
// MeshShape::Sphere, value 2, matches "sphere" at index 2.
std::vector<std::string> choiceNames(MeshShape) {
  return {"auto", "box", "sphere", "capsule", "cylinder", "plane", "figure"};
}

std::vector<std::string> choiceNames(FigureHeadwear) { return {"none", "cap", "hat"}; }

SF_DEFINE_COMPONENT(MeshRenderer)

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.summary(
      "draws the object as a lit primitive or a posed figure: shape, size (bounding box), center, "
      "color; a figure's headwear and its accent colour");
  t.field("shape", &MeshRenderer::shape);
  t.field("size", &MeshRenderer::size);
  t.field("center", &MeshRenderer::center);
  t.field("color", &MeshRenderer::color);
  t.field("headwear", &MeshRenderer::headwear);
  t.field("accent", &MeshRenderer::accent);
}

}  // namespace sf
