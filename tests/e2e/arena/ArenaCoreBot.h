#pragma once

// The opponent of the in-process device in the arena: a protocol client of the real server
// that plays from its own copy of the match on the rules core. It replays the device's steps on
// that copy, draws the longest link when its turn comes, and asks for more colours as the device
// does; every move's hash is kept to be compared with the device's.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/ArenaBattle.h"
#include "game/rules/ArenaLinkBuilder.h"
#include "game/rules/LinkFinder.h"
#include "game/rules/StateHash.h"
#include "server/ArenaFixture.h"

namespace qv::e2e {

class ArenaCoreBot {
 public:
  server::test::ArenaPlayer player;
  std::optional<rules::ArenaBattle> match;
  int32_t side = 0;
  // What the device sent: its cancelled drags, and its hashes by move (on "up" and "hash").
  int cancelledUps = 0;
  std::map<int32_t, std::string> deviceHashes;
  std::vector<std::string> refusals;
  int coloursAsked = 0;

  bool login(std::uint16_t port, const std::string& name) {
    player.name = name + "_Android";
    return player.login(port);
  }
  bool search() { return player.client.sendCommand(proto::cmd::kSearchArena, proto::Object()); }

  // The match from the bot's push, on the records both sides read, with the levels the device
  // fields (own: what the device takes for its opponent; the device's: its own).
  bool start(const proto::Object& push, const rules::Records& records,
             const std::array<int32_t, 5>& ownLevels, const std::array<int32_t, 5>& deviceLevels) {
    rules::ArenaSetup setup;
    setup.team = push.getIntArray(proto::key::kArenaListMonster);
    side = push.getInt(proto::key::kSfsIdTurn) == player.sfsId ? 0 : 1;
    setup.levels[size_t(side)] = ownLevels;
    setup.levels[size_t(1 - side)] = deviceLevels;
    setup.colours = rules::ArenaBattle::parseColours(push.getString(proto::key::kBoardGameArena));
    setup.seed = uint64_t(push.getLong(proto::key::kMatchSeed));
    setup.firstSide = 0;
    auto started = rules::ArenaBattle::start(records, setup);
    if (!started) {
      refusals.push_back(started.refusal().message);
      return false;
    }
    match.emplace(std::move(started).value());
    deviceId_ = push.getInt(proto::key::kSfsId);
    return true;
  }

  bool myTurn() const { return match && !match->over() && match->turn() == side; }

  // Handles whatever has arrived: the device's steps, more colours.
  void poll() {
    // A wait of a few milliseconds: a shorter one can end before the socket is looked at.
    while (auto m = player.client.receive(3)) {
      if (auto* pm = std::get_if<proto::PrivateMessage>(&*m)) {
        onStep(pm->message, pm->data);
      } else if (auto* ext = std::get_if<proto::ExtensionResponse>(&*m)) {
        if (ext->cmd == proto::cmd::kGetMoreTypeBoard && match)
          match->addColours(
              rules::ArenaBattle::parseColours(ext->params.getString(proto::key::kBoardGameArena)));
      }
    }
  }

  // Draws its move: the longest link, every step sent as the device's board would send it.
  // False when there is nothing to play now.
  bool play() {
    if (!myTurn()) return false;
    if (match->coloursLeft() < 100 && askedAt_ != match->moveCount()) {
      askedAt_ = match->moveCount();
      ++coloursAsked;
      player.client.sendCommand(proto::cmd::kGetMoreTypeBoard, proto::Object());
    }
    const rules::Link link = rules::LinkFinder::longest(match->board());
    auto move = match->apply(side, link);
    if (!move) {
      refusals.push_back(move.refusal().message);
      return false;
    }
    for (size_t i = 0; i < link.size(); ++i)
      player.press(deviceId_, link[i].x, link[i].y,
                   i == 0 ? proto::cmd::kSendArenaDataStart : proto::cmd::kSendArenaDataDrag);
    proto::Object up;
    up.putBool(proto::key::kBoolActionHex, true)
        .putString(proto::key::kStateHash, rules::StateHash::hex(move->stateHash))
        .putInt(proto::key::kMove, move->move);
    player.step(deviceId_, proto::cmd::kSendArenaDataUp, up);
    return true;
  }

 private:
  void onStep(const std::string& text, const proto::Object& data) {
    const rules::Cell c{data.getInt(proto::key::kHexGridX), data.getInt(proto::key::kHexGridY)};
    if (text == proto::cmd::kSendArenaDataStart) {
      fromDevice_.start(c);
    } else if (text == proto::cmd::kSendArenaDataDrag) {
      fromDevice_.drag(c);
    } else if (text == proto::cmd::kSendArenaDataUp) {
      const bool eaten = data.getBool(proto::key::kBoolActionHex);
      std::optional<rules::Link> link = fromDevice_.up(eaten);
      if (!eaten) ++cancelledUps;
      if (!link || !match) return;
      auto move = match->apply(1 - side, *link);
      if (!move) {
        refusals.push_back(move.refusal().message);
        return;
      }
      if (data.has(proto::key::kStateHash))
        deviceHashes[data.getInt(proto::key::kMove)] = data.getString(proto::key::kStateHash);
    } else if (text == proto::cmd::kSendArenaDataHash) {
      deviceHashes[data.getInt(proto::key::kMove)] = data.getString(proto::key::kStateHash);
    }
  }

  rules::ArenaLinkBuilder fromDevice_;
  std::int32_t deviceId_ = 0;
  int32_t askedAt_ = -1;
};

}  // namespace qv::e2e
