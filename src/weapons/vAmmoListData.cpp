/*
 * Defines the ammunition list component and its summary, adding no fields of its own.
 */
#include "weapons/vAmmoListData.h"

namespace sf {

SF_DEFINE_COMPONENT(vAmmoListData)

void vAmmoListData::describe(TypeBuilder<vAmmoListData>& t) {
  t.summary("The starting ammunition: entries [weapon name, ammunition id, count].");
}

}  // namespace sf
