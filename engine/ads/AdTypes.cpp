/*
 * Turns ad events and rewards into one-line text, leaving out an event's detail part when it is
 * empty.
 */
#include "engine/ads/AdTypes.h"

namespace qv {

std::string AdEvent::describe() const {
  std::string text = "{placement=" + placement + ", unit=" + adUnit;
  if (!detail.empty()) text += ", detail=" + detail;
  return text + "}";
}

std::string AdReward::describe() const {
  return "{placement=" + placement + ", name=" + name + ", amount=" + std::to_string(amount) + "}";
}

}  // namespace qv
