#pragma once
// An inventory item of the character kit: a name and a list of attributes, each a kind and
// an integer value. Equipment (a gun) is equipped from an item and reads its attributes;
// the rounds in a gun's clip, say, live in the item's AmmoCount attribute while the gun is
// equipped from it. Items are plain data owned by whoever holds the inventory.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

/// Attribute kinds, in the kit's order: health 0, stamina 1, damage 2, stamina cost 3,
/// defense rate 4, defense range 5, ammo count 6, max health 7, max stamina 8.
enum class ItemAttributeKind {
  Health,
  Stamina,
  Damage,
  StaminaCost,
  DefenseRate,
  DefenseRange,
  AmmoCount,
  MaxHealth,
  MaxStamina
};
/// The attribute names, in kind order ("Health", ... "Damage", ... "AmmoCount", ...).
std::vector<std::string> choiceNames(ItemAttributeKind);

struct ItemAttribute {
  ItemAttributeKind name = ItemAttributeKind::Health;
  int value = 0;
};

class InventoryItem {
 public:
  std::string name;
  std::vector<ItemAttribute> attributes;

  /// The first attribute of `kind`, or null.
  ItemAttribute* attribute(ItemAttributeKind kind);
  const ItemAttribute* attribute(ItemAttributeKind kind) const;
  /// The first attribute whose kind is called `name` ("Damage"), or null.
  const ItemAttribute* attribute(std::string_view name) const;
};

/// The item manager's equipment contract: equipment that an item equips and unequips.
class ItemEquipment {
 public:
  virtual void OnEquip(InventoryItem* item) = 0;
  virtual void OnUnequip(InventoryItem* item) = 0;

 protected:
  ~ItemEquipment() = default;
};

}  // namespace sf
