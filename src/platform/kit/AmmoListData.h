#pragma once
// The kit's list of starting ammunition: a data component on a scene object of its own,
// read by the ammunition store when it starts. Each entry is a weapon name, an ammunition
// id and a count, authored as a list of three: `ammos: [[Pistol, 1, 120]]`.

#include <string>
#include <vector>

#include "platform/core/TypeBuilder.h"

namespace sf {

struct AmmoEntry {
  std::string weaponName;
  int ammoID = 0;
  int count = 0;
  friend bool operator==(const AmmoEntry&, const AmmoEntry&) = default;
};

template <>
struct FieldCodec<AmmoEntry> {
  static void describe(FieldInfo& f);
  static FieldValue encode(const AmmoEntry& e);
  static bool decode(const FieldValue& x, AmmoEntry& out);
};

class AmmoListData : public Component {
  SF_COMPONENT(AmmoListData, Component)
 public:
  static void describe(TypeBuilder<AmmoListData>& t);

  std::vector<AmmoEntry> ammos;
};

}  // namespace sf
