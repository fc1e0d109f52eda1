#pragma once
// The starting ammunition of a level: entries of weapon name, ammunition id and count,
// authored as `ammos: [[Pistol, 1, 120]]`; the ammunition store copies them at start.

#include "platform/kit/AmmoListData.h"

namespace sf {

class vAmmoListData : public AmmoListData {
  SF_COMPONENT(vAmmoListData, AmmoListData)
 public:
  static void describe(TypeBuilder<vAmmoListData>& t);
};

}  // namespace sf
