#include "platform/physics/Body.h"

#include "platform/kit/CharacterBase.h"
#include "flow/Gamemanager.h"
