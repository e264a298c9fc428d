#pragma once

// The lenient reading rule lives with the battle rules, which the game server links too. Its
// warnings reach the engine's console through the bridge below.
#include "game/rules/ConfigValue.h"
#include "game/shared/RulesLogBridge.h"
