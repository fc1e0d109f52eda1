#pragma once
// The layout rule of a UiLayout, as a pure function, in pixels with y up from the bottom-left
// corner (the rule's own frame); see UiLayout for what the fields mean.

#include "platform/core/Math.h"

namespace sf {

class UiLayout;

/// A rectangle with y up: `min` its bottom-left corner.
struct LayoutRect {
  Vec2 min{0.0f};
  Vec2 size{0.0f};
};

/// The rectangle of an element with `layout` inside `parent`, at `scale` pixels per reference
/// unit.
LayoutRect placeElement(const UiLayout& layout, const LayoutRect& parent, float scale);
/// The same from the rule's values.
LayoutRect placeElement(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size, Vec2 offset,
                        const LayoutRect& parent, float scale);
/// Pixels per reference unit for a window of `window` pixels: the smaller of the two ratios,
/// so the whole reference area fits.
float canvasScale(Vec2 referenceResolution, Vec2 window);

}  // namespace sf
