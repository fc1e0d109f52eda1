#pragma once
// The kit's ammunition store, on the shooter's object: rounds by ammunition id, copied from
// its ammunition list when it wakes (before any start, so the weapon manager's first display
// already counts them). The weapon manager takes rounds from it to refill a
// gun's clip.

#include <vector>

#include "platform/kit/AmmoListData.h"

namespace sf {

class AmmunitionStore : public Behaviour {
  SF_COMPONENT(AmmunitionStore, Behaviour)
 public:
  static void describe(TypeBuilder<AmmunitionStore>& t);

  /// The starting ammunition; every entry is copied at start.
  Ref<AmmoListData> ammoListData;
  /// The store's entries (the copies).
  std::vector<AmmoEntry> ammos;

  void onWake() override;
  /// The entry whose id is `ammoID`, or null.
  AmmoEntry* entry(int ammoID);
  /// Rounds held for `ammoID` (0 without an entry).
  int count(int ammoID) const;
  /// Takes up to `wanted` rounds of `ammoID` out of the store; returns how many it took.
  int take(int ammoID, int wanted);
};

}  // namespace sf
