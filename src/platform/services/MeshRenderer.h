#pragma once
// Draws its object as a lit primitive in a window (headless it only holds its settings; the
// game switches its enabled flag to show or hide the look).
//
// `shape` `auto` takes the shape, size and centre of the object's first collider (a box for
// a box collider, a sphere, an upright capsule); without a collider it is a 0.5 m box.
// `size` is the shape's bounding box in the object's own units (its scale applies): a box's
// edges, a sphere's or cylinder's diameter (x) and height (y), a capsule's diameter (x) and
// total height (y), a plane's extent in x and z. A zero size keeps the automatic one.
// `center` offsets the shape from the object's origin. `color` is linear RGB, 0 to 1.
//
// `figure` draws a posed character (head, torso, arms, legs, hands, feet) whose coat is
// `color`, `size.y` tall (the object's capsule's height when zero) and `size.x` wide; a
// character with an animator and a capsule is drawn so unless its shape says otherwise (box,
// sphere, cylinder or plane). `headwear` puts a cap or a hat on a figure, in `accent`.

#include "platform/core/TypeBuilder.h"

namespace sf {

enum class MeshShape { Auto, Box, Sphere, Capsule, Cylinder, Plane, Figure };
std::vector<std::string> choiceNames(MeshShape);
enum class FigureHeadwear { None, Cap, Hat };
std::vector<std::string> choiceNames(FigureHeadwear);

class MeshRenderer : public Behaviour {
  SF_COMPONENT(MeshRenderer, Behaviour)
 public:
  static void describe(TypeBuilder<MeshRenderer>& t);

  MeshShape shape = MeshShape::Auto;
  Vec3 size{0.0f};
  Vec3 center{0.0f};
  Vec3 color{0.72f, 0.72f, 0.70f};
  FigureHeadwear headwear = FigureHeadwear::None;
  Vec3 accent{0.12f, 0.12f, 0.13f};
};

}  // namespace sf
