#include "game/battle/GameManagerBot.h"

#include <algorithm>
#include <array>

#include "engine/core/Random.h"
#include "game/board/GameLogicBasic.h"
#include "game/board/HexaController.h"
#include "game/rules/LinkFinder.h"

namespace {

std::vector<HexaController*> linkNeighbours(const GameLogicBasic& board, const HexaController* h) {
  std::array<HexaController*, 6> n{};
  const int count = board.getAllNeighborInto(h->GridX, h->GridY, false, true, n);
  std::vector<HexaController*> out;
  for (int i = 0; i < count; ++i) {
    HexaController* nb = n[size_t(i)];
    if (nb && nb->CanLink() && nb->Branch == h->Branch) out.push_back(nb);
  }
  return out;
}

GameManagerBot::Link toLink(const std::vector<HexaController*>& tiles) {
  GameManagerBot::Link out;
  for (const HexaController* h : tiles)
    out.emplace_back(h->GridX, h->GridY);
  return out;
}

}  // namespace

GameManagerBot::Link GameManagerBot::LongestLink(const GameLogicBasic& board) {
  // The rules core's bot, on the board as it stands: the simulator's core mode picks the same.
  Link out;
  for (const qv::rules::Cell c : qv::rules::LinkFinder::longest(board.snapshot()))
    out.emplace_back(c.x, c.y);
  return out;
}

GameManagerBot::Link GameManagerBot::RandomLink(const GameLogicBasic& board, qv::Random& random) {
  std::vector<HexaController*> tiles;
  board.forEachTile([&](HexaController* h) {
    if (h->CanLink()) tiles.push_back(h);
  });
  for (int attempt = 0; attempt < 200 && !tiles.empty(); ++attempt) {
    std::vector<HexaController*> path{tiles[size_t(random.rangeExclusive(0, int(tiles.size())))]};
    for (;;) {
      std::vector<HexaController*> next;
      for (HexaController* nb : linkNeighbours(board, path.back()))
        if (std::find(path.begin(), path.end(), nb) == path.end()) next.push_back(nb);
      if (next.empty()) break;
      path.push_back(next[size_t(random.rangeExclusive(0, int(next.size())))]);
      if (path.size() >= 3 && random.rangeExclusive(0, 3) == 0) break;
    }
    if (path.size() >= 3) return toLink(path);
  }
  return LongestLink(board);
}

bool GameManagerBot::IsChain(const GameLogicBasic& board, const Link& link) {
  std::vector<HexaController*> seen;
  for (size_t i = 0; i < link.size(); ++i) {
    HexaController* h = board.at(link[i].first, link[i].second);
    if (!h || !h->CanLink() || std::find(seen.begin(), seen.end(), h) != seen.end()) return false;
    if (i > 0) {
      auto n = linkNeighbours(board, seen.back());
      if (std::find(n.begin(), n.end(), h) == n.end()) return false;
    }
    seen.push_back(h);
  }
  return !link.empty();
}

bool GameManagerBot::PlayLink(GameLogicBasic& board, const Link& link,
                              const std::function<void()>& frames) {
  if (link.empty()) return false;
  HexaController* first = board.at(link.front().first, link.front().second);
  board.HandleMouseDown(first, false);
  if (!board.isDragging) return false;
  frames();
  for (size_t i = 1; i < link.size(); ++i) {
    // The board takes one enter per 20 ms of real time (a finger's jitter) and drops the rest;
    // the bot's finger moves tile by tile on purpose, so each of its enters counts. (On a fast or
    // loaded machine dropped enters cut its links short or rerouted them.)
    board.checkTimeRecentEnter = -1.0f;
    board.HandleMouseEnter(board.at(link[i].first, link[i].second));
    frames();
  }
  board.HandleMouseUp(board.at(link.back().first, link.back().second), false);
  return true;
}

bool GameManagerBot::Ready(const GameLogicBasic& board) {
  return board.AllowAction && !board.isMoving && !board.isEndGame && board.dicPathTween.empty() &&
         !board.MoveStillShowing();
}
