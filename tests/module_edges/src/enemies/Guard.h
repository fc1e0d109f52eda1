#pragma once

#include <btBulletDynamicsCommon.h>

#include "enemies/Chaser.h"
#include "flow/Gamemanager.h"
#include "flow/catalogue.h"
#include "platform/core/Component.h"
