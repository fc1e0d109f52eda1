#pragma once

#include <btBulletDynamicsCommon.h>

#include "flow/Gamemanager.h"
#include "enemies/Chaser.h"
#include "platform/core/Component.h"
