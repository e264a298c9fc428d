#pragma once

// The board reaching up into the battle.
#include "game/battle/GameManager.h"
