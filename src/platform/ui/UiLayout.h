#pragma once
// Where a user-interface element sits inside its parent's rectangle. Units are the canvas's
// reference units; x runs right and y up from the parent's bottom-left corner, as in the
// world.
//
//   anchorMin, anchorMax  corners of the anchor box, as fractions of the parent (0..1):
//                         equal anchors pin the element to a point, different ones stretch it
//   size                  added to the anchor box's size: the element's size when the anchors
//                         are equal, a margin (negative: smaller) when they stretch
//   pivot                 the point of the element (fractions of its own size) that sits at
//                         the anchor point
//   offset                moves the element from the anchor point
//
// The element's rectangle is: anchor box = parent.min + anchorMin * parent.size to
// parent.min + anchorMax * parent.size; its size = anchor box size + size * scale; its pivot
// lands at anchor box min + pivot * anchor box size + offset * scale. `scale` is how much the
// window enlarges the canvas's reference resolution (the smaller of the two ratios).
//
// An element without a layout is placed automatically: an element with a local position sits
// that far (in reference units) from its parent's centre, as the pointer input reads it; a
// group with children fills its parent, and a text on such a panel is its title across the
// top; buttons, sliders and bare texts and images stack in a centred column in scene order.

#include "platform/core/TypeBuilder.h"

namespace sf {

class UiLayout : public Behaviour {
  SF_COMPONENT(UiLayout, Behaviour)
 public:
  static void describe(TypeBuilder<UiLayout>& t);

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size{320.0f, 64.0f};
  Vec2 offset{0.0f, 0.0f};
};

}  // namespace sf
