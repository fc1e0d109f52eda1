/*
 * Finds an item's attributes by kind or by name with a linear search that returns the first match,
 * or null.
 */
#include "platform/kit/InventoryItem.h"

namespace sf {

std::vector<std::string> choiceNames(ItemAttributeKind) {
  // The order must match the enum, because the name lookup indexes this list by the kind's number:
  // AmmoCount is 6 and finds "AmmoCount" at index 6.
  return {"Health",       "Stamina",   "Damage",    "StaminaCost", "DefenseRate",
          "DefenseRange", "AmmoCount", "MaxHealth", "MaxStamina"};
}

ItemAttribute* InventoryItem::attribute(ItemAttributeKind kind) {
  for (ItemAttribute& a : attributes)
    if (a.name == kind) return &a;
  return nullptr;
}

const ItemAttribute* InventoryItem::attribute(ItemAttributeKind kind) const {
  return const_cast<InventoryItem*>(this)->attribute(kind);
}

const ItemAttribute* InventoryItem::attribute(std::string_view name) const {
  const std::vector<std::string> names = choiceNames(ItemAttributeKind{});
  for (const ItemAttribute& a : attributes)
    if (names[static_cast<size_t>(a.name)] == name) return &a;
  return nullptr;
}

}  // namespace sf
