#pragma once

// Downward and same-folder includes, which pass.
#include <vector>

#include "engine/core/Component.h"
#include "game/battle/GameManager.h"
#include "game/board/GameLogicBasic.h"
#include "game/shared/GameStatic.h"
