/*
 * Converts ammunition entries to and from lists of three values and registers the component that
 * holds them. Encoding writes both numbers as text; decoding takes text or integers.
 */
#include "platform/kit/AmmoListData.h"

#include <charconv>

namespace sf {

namespace {

bool readInt(const FieldValue& x, int& out) {
  if (const auto* i = x.as<std::int64_t>()) return out = static_cast<int>(*i), true;
  const auto* s = x.as<std::string>();
  if (!s) return false;
  const char* end = s->data() + s->size();
  // The whole text must be a number: "120" passes, while "120x", an empty text or a value too
  // large for an int fails. A failed read may still have changed `out`, as "120x" leaves 120
  // there.
  auto [ptr, ec] = std::from_chars(s->data(), end, out);
  return ec == std::errc{} && ptr == end && !s->empty();
}

}  // namespace

void FieldCodec<AmmoEntry>::describe(FieldInfo& f) {
  f.kind = FieldKind::List;
  auto element = std::make_shared<FieldInfo>();
  FieldCodec<std::string>::describe(*element);
  f.element = element;
}

FieldValue FieldCodec<AmmoEntry>::encode(const AmmoEntry& e) {
  return FieldValue{FieldList{FieldValue{e.weaponName}, FieldValue{std::to_string(e.ammoID)},
                              FieldValue{std::to_string(e.count)}}};
}

bool FieldCodec<AmmoEntry>::decode(const FieldValue& x, AmmoEntry& out) {
  const FieldList* list = x.as<FieldList>();
  if (!list || list->size() != 3) return false;
  const auto* name = (*list)[0].as<std::string>();
  // Filled separately, so a bad entry leaves the caller's `out` untouched.
  AmmoEntry e;
  if (!name || !readInt((*list)[1], e.ammoID) || !readInt((*list)[2], e.count)) return false;
  e.weaponName = *name;
  out = std::move(e);
  return true;
}

SF_DEFINE_COMPONENT(AmmoListData)

void AmmoListData::describe(TypeBuilder<AmmoListData>& t) {
  t.summary("Starting ammunition: entries [weapon name, ammunition id, count].");
  t.field("ammos", &AmmoListData::ammos);
}

}  // namespace sf
