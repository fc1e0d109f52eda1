#include "enemies/Guard.h"

// A .cpp may reach another folder's component.
#include "flow/Gamemanager.h"
#include "player/vThirdPersonController.h"
#include "app/Commands.h"
