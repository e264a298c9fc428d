#include "game/services/UserInfo.h"

void UserInfo::UpdateExpStorage(int64_t exp) {
  ExpStorage += exp;
  if (ExpStorage > 9999) ExpStorage = 9999;
}

std::string UserInfo::GetStringPower() {
  return std::to_string(Power) + "/" + std::to_string(MaxPower);
}
