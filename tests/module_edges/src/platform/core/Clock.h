#pragma once

// A core header that reaches up into a service.
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"
