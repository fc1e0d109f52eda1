/*
 * Exposes the layout's placement, following and speaker fields to the type description under their
 * own names; it computes no rectangle itself, so the values are passed on as authored.
 */
#include "platform/ui/UiLayout.h"

namespace sf {

SF_DEFINE_COMPONENT(UiLayout)

void UiLayout::describe(TypeBuilder<UiLayout>& t) {
  t.summary(
      "places a user-interface element in its parent: anchors, pivot, size and offset in the "
      "canvas's reference units (y up)");
  t.field("anchorMin", &UiLayout::anchorMin);
  t.field("anchorMax", &UiLayout::anchorMax);
  t.field("pivot", &UiLayout::pivot);
  t.field("size", &UiLayout::size);
  t.field("offset", &UiLayout::offset);
  t.field("follow", &UiLayout::follow);
  t.field("followHeight", &UiLayout::followHeight);
  t.field("speaker", &UiLayout::speaker);
}

}  // namespace sf
