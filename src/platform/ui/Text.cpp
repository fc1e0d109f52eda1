/*
 * Describes a label's four public fields to the type system and names its alignment choices, in
 * the same order as the enumerators.
 */
#include "platform/ui/Text.h"

namespace sf {

std::vector<std::string> choiceNames(TextAlignment) { return {"left", "center", "right"}; }

SF_DEFINE_COMPONENT(Text)

void Text::describe(TypeBuilder<Text>& t) {
  t.summary("a text label: its text, size in reference units, color and alignment");
  t.field("text", &Text::text);
  t.field("size", &Text::size);
  t.field("color", &Text::color);
  t.field("alignment", &Text::alignment);
}

}  // namespace sf
