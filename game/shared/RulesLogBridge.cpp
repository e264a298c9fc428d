/*
 * Routes the battle rules' warnings to qv::Log through a captureless lambda.
 */
#include "game/shared/RulesLogBridge.h"

#include "engine/core/Log.h"
#include "game/rules/RulesLog.h"

bool RulesLogBridge::Install() {
  qv::rules::RulesLog::setWarningSink([](std::string_view text) { qv::Log::warning(text); });
  return true;
}
