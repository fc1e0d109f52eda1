#include "platform/ui/Text.h"

namespace sf {

SF_DEFINE_COMPONENT(Text)

void Text::describe(TypeBuilder<Text>& t) {
  t.summary("a text label");
  t.field("text", &Text::text);
}

}  // namespace sf
