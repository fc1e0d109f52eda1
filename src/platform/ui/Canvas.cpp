/*
 * Describes the canvas marker, whose one field is the reference resolution used for layout.
 */
#include "platform/ui/Canvas.h"

namespace sf {

SF_DEFINE_COMPONENT(Canvas)

void Canvas::describe(TypeBuilder<Canvas>& t) {
  t.summary("marks the root of a user-interface group laid out against a reference resolution");
  t.field("referenceResolution", &Canvas::referenceResolution);
}

}  // namespace sf
