#include "enemies/Guard.h"

// No file outside the program reaches app; a .cpp reaches another game folder's component
#include "app/Commands.h"
// only where the list allows it (Gamemanager), and the shared vocabulary from anywhere.
#include "flow/Gamemanager.h"
#include "flow/catalogue.h"
#include "player/vThirdPersonController.h"
