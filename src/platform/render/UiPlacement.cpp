/*
 * Computes interface rectangles in y-up pixels from anchors, pivot, size and offset. Parent
 * rectangles are already in pixels, so the canvas scale applies only to sizes and offsets.
 */
#include "platform/render/UiPlacement.h"

#include <algorithm>

#include "platform/ui/UiLayout.h"

namespace sf {

LayoutRect placeElement(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size, Vec2 offset,
                        const LayoutRect& parent, float scale) {
  Vec2 boxMin = parent.min + anchorMin * parent.size;
  Vec2 boxSize = (anchorMax - anchorMin) * parent.size;
  LayoutRect r;
  // Size adds to the anchored box: anchors 0 to 1 in a 300 wide parent with size -20 give 280 at
  // scale 1. Results below zero become zero.
  r.size = glm::max(boxSize + size * scale, Vec2{0.0f});
  Vec2 pivotPoint = boxMin + pivot * boxSize + offset * scale;
  r.min = pivotPoint - pivot * r.size;
  return r;
}

LayoutRect placeElement(const UiLayout& l, const LayoutRect& parent, float scale) {
  return placeElement(l.anchorMin, l.anchorMax, l.pivot, l.size, l.offset, parent, scale);
}

float canvasScale(Vec2 reference, Vec2 window) {
  if (reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
  // The smaller ratio makes the whole reference area fit the window.
  return std::min(window.x / reference.x, window.y / reference.y);
}

}  // namespace sf
