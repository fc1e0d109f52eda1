#pragma once

#include <string>
#include <vector>

#include "platform/kit/CharacterBase.h"
