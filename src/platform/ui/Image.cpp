/*
 * Describes the filled rectangle through two fields, its color and its alpha.
 */
#include "platform/ui/Image.h"

namespace sf {

SF_DEFINE_COMPONENT(Image)

void Image::describe(TypeBuilder<Image>& t) {
  t.summary("a filled rectangle of the user interface");
  t.field("color", &Image::color);
  t.field("alpha", &Image::alpha);
}

}  // namespace sf
