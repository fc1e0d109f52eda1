#include "platform/physics/Body.h"

#include "flow/Gamemanager.h"
#include "platform/kit/CharacterBase.h"
