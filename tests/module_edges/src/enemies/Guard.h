#pragma once

#include <btBulletDynamicsCommon.h>

#include "enemies/Chaser.h"
#include "flow/Gamemanager.h"
#include "platform/core/Component.h"
