#pragma once

// The engine reaching into the game.
#include "game/shared/GameStatic.h"
