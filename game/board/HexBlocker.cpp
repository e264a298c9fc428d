/*
 * Keeps up to six walls around one cell, each with a flag, a picture and a count of turns left.
 * Walls go up and come down through setBlockByIndex, which changes all three together. InitData
 * clears what a pooled blocker still carries and reads its sides from text, while CheckRemainTurn
 * lowers the counts and drops a wall that reaches zero. Sides are numbered 1 to 6 when set, but 0
 * to 5 in IsBlocked and in the arrays.
 */
#include "game/board/HexBlocker.h"

#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"

namespace {
int parseSide(const std::string& part) {
  // A part that is not a whole number counts as 0 (ignored).
  if (part.empty()) return 0;
  size_t i = (part[0] == '-' || part[0] == '+') ? 1 : 0;
  // A sign with no digits after it is not a number.
  if (i >= part.size()) return 0;
  long v = 0;
  for (; i < part.size(); ++i) {
    if (part[i] < '0' || part[i] > '9') return 0;
    v = v * 10 + (part[i] - '0');
    // Stopping here keeps a long row of digits from overflowing v.
    if (v > 1000000) return 0;
  }
  return part[0] == '-' ? int(-v) : int(v);
}
}  // namespace

// Takes sides 1 to 6. Any other number would land on the top left flag, so setBlockByIndex checks
// the range first.
bool& HexBlocker::flag(int32_t index) {
  switch (index) {
    case 1:
      return BlockTop;
    case 2:
      return BlockTopRight;
    case 3:
      return BlockBotRight;
    case 4:
      return BlockBot;
    case 5:
      return BlockBotLeft;
    default:
      return BlockTopLeft;
  }
}

// Counts from 0, so direction 0 is side 1 of flag(). An unknown direction is not blocked.
bool HexBlocker::IsBlocked(int32_t direction) const {
  switch (direction) {
    case 0:
      return BlockTop;
    case 1:
      return BlockTopRight;
    case 2:
      return BlockBotRight;
    case 3:
      return BlockBot;
    case 4:
      return BlockBotLeft;
    case 5:
      return BlockTopLeft;
    default:
      return false;
  }
}

bool HexBlocker::HasAnyWall() const {
  return BlockTop || BlockTopRight || BlockBotRight || BlockBot || BlockBotLeft || BlockTopLeft;
}

void HexBlocker::tintPicture(int32_t slot, float alpha) {
  qv::GameObject* pic = goBlocker[size_t(slot)].get();
  if (!pic) return;
  if (auto* sr = pic->getComponent<qv::SpriteRenderer>()) sr->color = qv::Color(1, 1, 1, alpha);
}

float HexBlocker::PictureAlpha(int32_t index) const {
  if (index < 1 || index > 6) return 0;
  qv::GameObject* pic = goBlocker[size_t(index - 1)].get();
  if (!pic || !pic->activeSelf()) return 0;
  auto* sr = pic->getComponent<qv::SpriteRenderer>();
  // An active picture without a sprite renderer counts as fully visible.
  return sr ? sr->color.a : 1.0f;
}

void HexBlocker::InitData(int32_t x, int32_t y, const std::string& positionBlock,
                          int32_t turnBlocker) {
  listCheckTurnBlocker = {};
  GridX = x;
  GridY = y;
  BlockTop = BlockTopRight = BlockBotRight = BlockBot = BlockBotLeft = BlockTopLeft = false;
  for (auto& pic : goBlocker)
    if (pic) pic->setActive(false);
  std::stringstream ss(positionBlock);
  std::string part;
  // "2_5" raises sides 2 and 5 with the same count. An unreadable part becomes 0, which
  // setBlockByIndex ignores.
  while (std::getline(ss, part, '_'))
    setBlockByIndex(parseSide(part), turnBlocker);
}

void HexBlocker::UpdateBlockByIndex(int32_t index, int32_t turnBlocker) {
  setBlockByIndex(index, turnBlocker);
}

void HexBlocker::setBlockByIndex(int32_t index, int32_t turnBlocker) {
  if (index < 1 || index > 6) return;
  flag(index) = turnBlocker > 0;
  listCheckTurnBlocker[size_t(index - 1)] = turnBlocker;
  if (qv::GameObject* pic = goBlocker[size_t(index - 1)].get()) pic->setActive(turnBlocker > 0);
  // A wall renewed in its last turn was faded to 0.7, so bring it back to full opacity.
  tintPicture(index - 1, 1.0f);
}

// A wall set to 2 turns fades to 0.7 on the first call and comes down on the second.
void HexBlocker::CheckRemainTurn() {
  for (int32_t i = 0; i < 6; ++i) {
    // Sides without a wall are skipped, so their counts don't drop below zero.
    if (listCheckTurnBlocker[size_t(i)] <= 0) continue;
    qv::Log::info("listCheckTurnBlocker[i] " + std::to_string(listCheckTurnBlocker[size_t(i)]));
    listCheckTurnBlocker[size_t(i)] -= 1;
    if (listCheckTurnBlocker[size_t(i)] == 1) tintPicture(i, 0.7f);
    if (listCheckTurnBlocker[size_t(i)] == 0) {
      qv::Log::info("ahihihi");
      setBlockByIndex(i + 1, 0);
    }
  }
}
