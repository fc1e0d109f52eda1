/*
 * Passes the damage switch on to `attackObject`, which must be set.
 */
#include "player/vBodyMember.h"

#include "platform/kit/MeleeHitObject.h"

namespace sf {

void vBodyMember::SetActiveDamage(bool value) { attackObject->setActiveDamage(value); }

}  // namespace sf
