#pragma once

// The record type lives with the battle rules, which the game server links too.
#include "game/rules/BossConfig.h"
