#include "enemies/Guard.h"

// A .cpp may reach another folder's component, but no file outside the program reaches app.
#include "app/Commands.h"
#include "flow/Gamemanager.h"
#include "player/vThirdPersonController.h"
