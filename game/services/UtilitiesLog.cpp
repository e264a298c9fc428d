#include "game/services/UtilitiesLog.h"

#include "engine/core/Log.h"

std::string UtilitiesLog::Wrap(std::string_view colorTag, std::string_view text) {
  std::string line = "<color=";
  line.append(colorTag).append(">").append(text).append("</color>");
  return line;
}

// The tag names are kept exactly as the rest of the game's tooling expects them ("yello",
// "rose").
void UtilitiesLog::PrintYellow(std::string_view text) {
  qv::Log::info(Wrap("yello", text));
}
void UtilitiesLog::PrintGreen(std::string_view text) {
  qv::Log::info(Wrap("green", text));
}
void UtilitiesLog::PrintOrange(std::string_view text) {
  qv::Log::info(Wrap("orange", text));
}
void UtilitiesLog::PrintPink(std::string_view text) {
  qv::Log::info(Wrap("rose", text));
}
void UtilitiesLog::PrintBlue(std::string_view text) {
  qv::Log::info(Wrap("blue", text));
}
