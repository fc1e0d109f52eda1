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
// A speech bubble follows its speaker: with `follow` set to a shown scene object, the
// element keeps its size but stands over that object on screen, its bottom edge a short
// tail above the point `followHeight` units over the object's origin, kept inside the
// parent and clear of the controls drawn before it (it moves up past them). A tab over its
// corner names the speaker (`speaker`, or the object's name); when the speaker is off screen
// the bubble waits at the nearest edge and the tab points the way to him.
//
// An element without a layout is placed automatically: an element with a local position sits
// that far (in reference units) from its parent's centre, as the pointer input reads it; a
// group with children fills its parent, and a text on such a panel is its title across the
// top; buttons, sliders and bare texts and images stack in a centred column in scene order.

#include <string>

#include "platform/core/Ref.h"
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
  /// The scene object the element follows on screen (a speech bubble's speaker), or unset.
  Ref<SceneObject> follow;
  /// How far above the followed object's origin the bubble points, world units.
  float followHeight = 2.2f;
  /// The name the bubble's tab shows; empty: the followed object's name.
  std::string speaker;
};

}  // namespace sf
