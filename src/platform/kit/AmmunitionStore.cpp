/*
 * Holds a private copy of the starting ammunition and hands out rounds by id, never more than it
 * has.
 */
#include "platform/kit/AmmunitionStore.h"

#include <algorithm>

namespace sf {

SF_DEFINE_COMPONENT(AmmunitionStore)

void AmmunitionStore::describe(TypeBuilder<AmmunitionStore>& t) {
  t.summary("The kit's ammunition store: rounds by ammunition id, copied from its list at start.");
  t.field("ammoListData", &AmmunitionStore::ammoListData);
  t.state("ammos", &AmmunitionStore::ammos);
}

void AmmunitionStore::onWake() {
  // Without a list the store keeps the entries it already has.
  if (!ammoListData.assigned()) return;
  ammos = ammoListData->ammos;
}

AmmoEntry* AmmunitionStore::entry(int ammoID) {
  // The first match wins: with two entries for id 1, the second is never counted or taken from.
  for (AmmoEntry& e : ammos)
    if (e.ammoID == ammoID) return &e;
  return nullptr;
}

int AmmunitionStore::count(int ammoID) const {
  const AmmoEntry* e = const_cast<AmmunitionStore*>(this)->entry(ammoID);
  return e ? std::max(0, e->count) : 0;
}

int AmmunitionStore::take(int ammoID, int wanted) {
  AmmoEntry* e = entry(ammoID);
  if (!e || wanted <= 0) return 0;
  // Holding 5 with 12 wanted gives 5 and leaves 0. A negative count gives 0 and stays as it is.
  const int taken = std::min(wanted, std::max(0, e->count));
  e->count -= taken;
  return taken;
}

}  // namespace sf
