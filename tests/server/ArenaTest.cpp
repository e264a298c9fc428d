// The arena against the real server on loopback: matchmaking, the match push, the relay and its
// refusals, the colour sequence, the result and its answers, a lost connection.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "ArenaFixture.h"

namespace qv::server::test {
namespace {

using proto::Object;

std::vector<int> coloursOf(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, '_'))
    out.push_back(std::stoi(piece));
  return out;
}

class ArenaTest : public ArenaFixture {};

TEST_F(ArenaTest, TwoSearchesMakeOneMatchPushedToBothWithTheSameBoard) {
  auto a = player("dev-a");
  auto b = player("dev-b");
  Match m = pair(*a, *b);
  ASSERT_NE(m.first, nullptr);

  EXPECT_EQ(m.a.getInt(key::kSfsId), b->sfsId);
  EXPECT_EQ(m.b.getInt(key::kSfsId), a->sfsId);
  for (const char* key : {key::kBoardGameArena, key::kSfsIdTurn, key::kMatchSeed})
    EXPECT_TRUE(m.a.has(key) && m.b.has(key)) << key;
  EXPECT_EQ(m.a.getString(key::kBoardGameArena), m.b.getString(key::kBoardGameArena));
  EXPECT_EQ(m.a.getInt(key::kSfsIdTurn), m.b.getInt(key::kSfsIdTurn));
  EXPECT_EQ(m.a.tryGetLong(key::kMatchSeed).valueOr(0), m.b.tryGetLong(key::kMatchSeed).valueOr(1));
  const std::vector<std::int32_t> team = m.a.getIntArray(key::kArenaListMonster);
  EXPECT_EQ(team, m.b.getIntArray(key::kArenaListMonster));
  // Five monsters of the records, five colours: the board deals only the team's colours.
  ASSERT_EQ(team.size(), 5u);
  EXPECT_EQ(std::set<std::int32_t>(team.begin(), team.end()).size(), 5u);
  const std::vector<int> board = coloursOf(m.a.getString(key::kBoardGameArena));
  EXPECT_EQ(board.size(), 200u);
  for (int colour : board) {
    // The monster of colour k is monster k in the test records.
    EXPECT_NE(std::find(team.begin(), team.end(), colour), team.end()) << colour;
  }
  EXPECT_EQ(std::set<int>(board.begin(), board.end()).size(), 5u);

  // The next match has a seed of its own.
  auto c = player("dev-c");
  auto d = player("dev-d");
  Match n = pair(*c, *d);
  EXPECT_NE(n.a.getLong(key::kMatchSeed), m.a.getLong(key::kMatchSeed));
  EXPECT_NE(n.a.getString(key::kBoardGameArena), m.a.getString(key::kBoardGameArena));
}

TEST_F(ArenaTest, RatingWindowWidensWithWaitingTime) {
  // Windows start at 100 and grow by 10 per second: 1000 and 1250 meet after 15 s.
  auto a = player("dev-a");
  auto b = player("dev-b");
  auto c = player("dev-c");
  setUser(*b, "elo = 1250");
  setUser(*c, "elo = 1600");
  b = player("dev-b");  // the rating as a login reads it
  c = player("dev-c");
  search(*a);
  search(*b);
  search(*c);
  server.advance(14);
  EXPECT_FALSE(a->push(cmd::kMatchArena, 150)) << "window 240 < 250";
  server.advance(1);
  auto pa = a->push(cmd::kMatchArena);
  ASSERT_TRUE(pa);
  EXPECT_EQ(pa->getInt(key::kSfsId), b->sfsId);
  ASSERT_TRUE(b->push(cmd::kMatchArena));
  // 1600 is still waiting, far from anyone.
  EXPECT_FALSE(c->push(cmd::kMatchArena, 100));
  auto again = c->client.request(cmd::kSearchArena, Object());
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->getBool(key::kQueued, true));
}

TEST_F(ArenaTest, AnAccountIsNeverPairedWithItselfAndIsQueuedOnce) {
  // The same account searching from two connections: the second login replaces the first and
  // its search; the new connection's search is the only one.
  auto a = player("dev-a");
  search(*a);
  auto a2 = player("dev-a");
  EXPECT_TRUE(a->client.closedByServer(2000));
  search(*a2);
  search(*a2, false);  // a second search while queued
  server.advance(200);
  EXPECT_FALSE(a2->push(cmd::kMatchArena, 150));

  // Another account takes the one entry; a third finds nobody left.
  auto b = player("dev-b");
  search(*b);
  auto pa = a2->push(cmd::kMatchArena);
  ASSERT_TRUE(pa);
  EXPECT_EQ(pa->getInt(key::kSfsId), b->sfsId);
  ASSERT_TRUE(b->push(cmd::kMatchArena));
  auto c = player("dev-c");
  search(*c);
  server.advance(200);
  EXPECT_FALSE(c->push(cmd::kMatchArena, 150));
  // A player in a match cannot search.
  auto inMatch = a2->client.request(cmd::kSearchArena, Object());
  ASSERT_TRUE(inMatch);
  EXPECT_EQ(inMatch->getInt(key::kStatus, -1), 0);
}

TEST_F(ArenaTest, LeavingTakesThePlayerOutOfTheQueue) {
  struct Case {
    const char* how;
    // Leaves; may return the connection that now holds the account.
    std::function<std::unique_ptr<ArenaPlayer>(ArenaPlayer&)> leave;
  };
  const Case cases[] = {
      {"disconnect",
       [](ArenaPlayer& p) {
         p.client.close();
         return nullptr;
       }},
      {"logout",
       [](ArenaPlayer& p) {
         p.client.send(proto::Logout{});
         EXPECT_TRUE(p.client.closedByServer(2000));
         return nullptr;
       }},
      {"login from another connection",
       [this](ArenaPlayer& p) {
         auto elsewhere = std::make_unique<ArenaPlayer>();
         elsewhere->name = p.name;
         EXPECT_TRUE(elsewhere->login(server.port()));
         return elsewhere;
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto leaver = player("leaver-" + std::to_string(n));
    search(*leaver);
    std::unique_ptr<ArenaPlayer> elsewhere = c.leave(*leaver);
    auto other = player("other-" + std::to_string(n++));
    search(*other);
    server.advance(200);
    EXPECT_FALSE(other->push(cmd::kMatchArena, 150));
    EXPECT_FALSE(leaver->push(cmd::kMatchArena, 50));
    if (elsewhere) {
      EXPECT_FALSE(elsewhere->push(cmd::kMatchArena, 50));
    }
    other->client.close();  // leaves the queue for the next case
  }
}

TEST_F(ArenaTest, StepsGoToTheOpponentInOrderWithOnlyTheirOwnKeys) {
  auto a = player("dev-a");
  auto b = player("dev-b");
  Match m = pair(*a, *b);
  ArenaPlayer& mover = *m.first;
  ArenaPlayer& other = *m.second;
  Object start;
  start.putInt(key::kHexGridX, 4).putInt(key::kHexGridY, 5).putString("note", "dropped");
  ASSERT_TRUE(mover.step(other.sfsId, cmd::kSendArenaDataStart, start));
  ASSERT_TRUE(mover.press(other.sfsId, 4, 4, cmd::kSendArenaDataDrag));
  ASSERT_TRUE(mover.press(other.sfsId, 5, 4, cmd::kSendArenaDataDrag));
  ASSERT_TRUE(mover.release(other.sfsId, true));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {cmd::kSendArenaDataStart, R"({"hex_grid_x":4,"hex_grid_y":5})"},
      {cmd::kSendArenaDataDrag, R"({"hex_grid_x":4,"hex_grid_y":4})"},
      {cmd::kSendArenaDataDrag, R"({"hex_grid_x":5,"hex_grid_y":4})"},
      {cmd::kSendArenaDataUp, R"({"bool_action_hex":true})"},
  };
  for (const auto& [text, data] : expected) {
    auto pm = other.privateMessage();
    ASSERT_TRUE(pm) << text;
    EXPECT_EQ(pm->senderId, mover.sfsId);
    EXPECT_EQ(pm->message, text);
    EXPECT_EQ(pm->data.toJson(), data);
  }
  // Nothing comes back to the mover.
  EXPECT_FALSE(mover.anything(100));

  // The eaten link passed the turn: now the other player moves, and the first may not.
  ASSERT_TRUE(mover.press(other.sfsId, 0, 0));
  EXPECT_NE(mover.error().find("opponent's turn"), std::string::npos);
  ASSERT_TRUE(other.press(mover.sfsId, 0, 0));
  ASSERT_TRUE(other.release(mover.sfsId, false));  // a cancelled drag keeps the turn
  ASSERT_TRUE(other.press(mover.sfsId, 1, 1));
  for (const char* text :
       {cmd::kSendArenaDataStart, cmd::kSendArenaDataUp, cmd::kSendArenaDataStart}) {
    auto pm = mover.privateMessage();
    ASSERT_TRUE(pm);
    EXPECT_EQ(pm->message, text);
  }
}

TEST_F(ArenaTest, PrivateMessagesFromOrToAnyoneButTheOpponentAreRefused) {
  auto a = player("dev-a");
  auto b = player("dev-b");
  Match m = pair(*a, *b);
  auto c = player("dev-c");  // in no match
  auto d = player("dev-d");
  auto e = player("dev-e");
  Match other = pair(*d, *e);  // in another match
  ArenaPlayer& mover = *m.first;
  ArenaPlayer& opponent = *m.second;

  struct Case {
    const char* what;
    ArenaPlayer* from;
    std::int32_t to;
    const char* reason;
  };
  const Case cases[] = {
      {"a stranger to a player", c.get(), mover.sfsId, "running arena match"},
      {"a player of another match", other.first, mover.sfsId, "not your opponent"},
      {"a player to a stranger", &mover, c->sfsId, "not your opponent"},
      {"a player to a player of another match", &mover, other.first->sfsId, "not your opponent"},
      {"a player to itself", &mover, mover.sfsId, "not your opponent"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(k.from->press(k.to, 0, 0));
    EXPECT_NE(k.from->error().find(k.reason), std::string::npos);
  }
  // None of them reached anyone.
  for (ArenaPlayer* p : {a.get(), b.get(), c.get(), d.get(), e.get()})
    EXPECT_FALSE(p->anything(50)) << p->name;
  // The match still relays its own steps.
  ASSERT_TRUE(mover.press(opponent.sfsId, 2, 3));
  auto pm = opponent.privateMessage();
  ASSERT_TRUE(pm);
  EXPECT_EQ(pm->data.getInt(key::kHexGridX), 2);
}

TEST_F(ArenaTest, StepsOffTheBoardOrMalformedAreRefused) {
  auto a = player("dev-a");
  auto b = player("dev-b");
  Match m = pair(*a, *b);
  ArenaPlayer& mover = *m.first;
  ArenaPlayer& opponent = *m.second;
  struct Cell {
    int x, y;
  };
  // 9 columns; even columns have rows 0..5, odd ones 0..4.
  for (Cell cell : {Cell{9, 0}, Cell{-1, 2}, Cell{0, 6}, Cell{1, 5}, Cell{7, 5}, Cell{4, -1}}) {
    SCOPED_TRACE(std::to_string(cell.x) + "_" + std::to_string(cell.y));
    ASSERT_TRUE(mover.press(opponent.sfsId, cell.x, cell.y));
    EXPECT_NE(mover.error().find("off the board"), std::string::npos);
  }
  Object wrongType;
  wrongType.putString(key::kHexGridX, "3").putInt(key::kHexGridY, 1);
  ASSERT_TRUE(mover.step(opponent.sfsId, cmd::kSendArenaDataStart, wrongType));
  EXPECT_NE(mover.error().find("must be ints"), std::string::npos);
  ASSERT_TRUE(mover.step(opponent.sfsId, "SendArenaDataFinal", Object()));
  EXPECT_NE(mover.error().find("not an arena step"), std::string::npos);
  // A step as large as a command may not be.
  Object padded;
  padded.putInt(key::kHexGridX, 1).putInt(key::kHexGridY, 1);
  padded.putString("padding", std::string(2000, 'x'));
  ASSERT_TRUE(mover.step(opponent.sfsId, cmd::kSendArenaDataStart, padded));
  EXPECT_NE(mover.error().find("too large"), std::string::npos);
  // A drag or a release with no press before it.
  ASSERT_TRUE(mover.press(opponent.sfsId, 2, 2, cmd::kSendArenaDataDrag));
  EXPECT_NE(mover.error().find("without a drag"), std::string::npos);
  ASSERT_TRUE(mover.release(opponent.sfsId, true));
  EXPECT_NE(mover.error().find("without a drag"), std::string::npos);
  EXPECT_FALSE(opponent.anything(50));

  // The corners of the board are on it.
  for (Cell cell : {Cell{0, 0}, Cell{0, 5}, Cell{1, 4}, Cell{8, 5}, Cell{7, 4}}) {
    ASSERT_TRUE(mover.press(opponent.sfsId, cell.x, cell.y));
    auto pm = opponent.privateMessage();
    ASSERT_TRUE(pm);
    EXPECT_EQ(pm->data.getInt(key::kHexGridY), cell.y);
  }
}

TEST_F(ArenaTest, BothPlayersSeeOneColourSequenceHoweverTheirRequestsInterleave) {
  auto a = player("dev-a");
  auto b = player("dev-b");
  Match m = pair(*a, *b);
  std::string seqA = m.a.getString(key::kBoardGameArena);
  std::string seqB = m.b.getString(key::kBoardGameArena);
  auto more = [](ArenaPlayer& p, std::string& seq) {
    auto answer = p.client.request(cmd::kGetMoreTypeBoard, Object());
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->getInt(key::kStatus), 1);
    const std::string colours = answer->getString(key::kBoardGameArena);
    EXPECT_EQ(coloursOf(colours).size(), 200u);
    seq += "_" + colours;
  };
  const std::string order = "aabaabbbba";
  for (char who : order) {
    if (who == 'a') {
      more(*a, seqA);
    } else {
      more(*b, seqB);
    }
  }
  // Both have had the first board and five more answers: the same 1200 colours.
  EXPECT_EQ(coloursOf(seqA).size(), 1200u);
  EXPECT_EQ(seqA, seqB);

  // Outside a match there is nothing to continue.
  auto c = player("dev-c");
  auto none = c->client.request(cmd::kGetMoreTypeBoard, Object());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->getInt(key::kStatus, -1), 0);
  EXPECT_FALSE(none->has(key::kBoardGameArena));
}

TEST_F(ArenaTest, AgreeingReportsPayOnceAndARepeatGetsTheFirstAnswer) {
  auto a = player("dev-a");
  auto b = player("dev-b");
  setUser(*a, "elo = 1200");
  a = player("dev-a");
  search(*a);
  search(*b);
  server.advance(10);  // their windows reach 200
  auto pushed = a->push(cmd::kMatchArena);
  ASSERT_TRUE(pushed);
  ASSERT_TRUE(b->push(cmd::kMatchArena));
  const std::vector<std::int32_t> team = pushed->getIntArray(key::kArenaListMonster);
  const std::int64_t before = monsterExp(*b, team[0]);

  // The first report waits for the other.
  ASSERT_TRUE(
      b->client.sendCommand(cmd::kUpdateAfterArenaGame, ArenaPlayer::reportParams(false, true)));
  EXPECT_FALSE(b->push(cmd::kUpdateAfterArenaGame, 150));
  auto lost = a->report(true, false);
  ASSERT_TRUE(lost);
  auto won = b->push(cmd::kUpdateAfterArenaGame);
  ASSERT_TRUE(won);

  // The lower rating won: 1000 against 1200 expects 0.24, so K = 32 gives 24 points.
  EXPECT_EQ(won->getInt(key::kStatusGame), 1);
  EXPECT_EQ(lost->getInt(key::kStatusGame), 0);
  EXPECT_EQ(won->getInt(key::kElo), 1024);
  EXPECT_EQ(won->getInt(key::kEloChange), 24);
  EXPECT_EQ(lost->getInt(key::kElo), 1176);
  EXPECT_EQ(user(*b, "elo"), 1024);
  EXPECT_EQ(user(*a, "elo"), 1176);
  // Every team monster (all owned) gains: 60 for the winner, 20 for the loser.
  const auto gains = won->getObjectArray(key::kListExpGain);
  ASSERT_EQ(gains.size(), 5u);
  for (std::size_t i = 0; i < gains.size(); ++i) {
    EXPECT_EQ(gains[i].getInt(key::kId), team[i]);
    EXPECT_EQ(gains[i].getInt(key::kExpGain), 60);
  }
  EXPECT_EQ(gains[0].getLong(key::kBeforeExp), before);
  EXPECT_EQ(monsterExp(*b, team[0]), before + 60);
  EXPECT_EQ(lost->getObjectArray(key::kListExpGain)[0].getInt(key::kExpGain), 20);
  EXPECT_EQ(monsterExp(*a, team[0]), 20);

  // Repeats: the same answers, nothing paid twice; a changed claim changes nothing.
  auto again = b->report(true, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->toJson(), won->toJson());
  EXPECT_EQ(a->report(true, false)->toJson(), lost->toJson());
  EXPECT_EQ(monsterExp(*b, team[0]), before + 60);
  EXPECT_EQ(user(*b, "elo"), 1024);
  // The match is over: no more steps, and both may search again.
  ASSERT_TRUE(a->press(b->sfsId, 0, 0));
  EXPECT_NE(a->error().find("running arena match"), std::string::npos);
  search(*a);
}

TEST_F(ArenaTest, ReportsThatDisagreeOrADrawArePaidAsSuch) {
  struct Case {
    const char* what;
    bool aPlayerDie, aOpponentDie, bPlayerDie, bOpponentDie;
    int eloChange;  // equal ratings
    int expGain;
  };
  const Case cases[] = {
      {"both claim the win", false, true, false, true, 0, 0},
      {"nobody fell", false, false, false, false, 0, 0},
      {"both fell on one hit", true, true, true, true, 0, 20},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = player("a" + std::to_string(n));
    auto b = player("b" + std::to_string(n++));
    pair(*a, *b);
    ASSERT_TRUE(a->client.sendCommand(cmd::kUpdateAfterArenaGame,
                                      ArenaPlayer::reportParams(c.aPlayerDie, c.aOpponentDie)));
    auto answerB = b->report(c.bPlayerDie, c.bOpponentDie);
    auto answerA = a->push(cmd::kUpdateAfterArenaGame);
    ASSERT_TRUE(answerA && answerB);
    for (const auto& answer : {*answerA, *answerB}) {
      EXPECT_EQ(answer.getInt(key::kStatusGame), 0);
      EXPECT_EQ(answer.getInt(key::kEloChange), c.eloChange);
      EXPECT_EQ(answer.getObjectArray(key::kListExpGain)[0].getInt(key::kExpGain), c.expGain);
    }
    EXPECT_EQ(user(*a, "elo"), 1000);
  }

  // A report with no match gets a refusal that still reads as a lost game.
  auto c = player("dev-c");
  auto none = c->report(false, true);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->getInt(key::kStatus, -1), 0);
  EXPECT_EQ(none->getInt(key::kStatusGame, -1), 0);
  EXPECT_TRUE(none->getObjectArray(key::kListExpGain).empty());
  // A malformed report is a protocol error.
  Object bad;
  bad.putInt(key::kNode, 1).putString(key::kPlayerDie, "no");
  std::string error;
  EXPECT_FALSE(c->client.request(cmd::kUpdateAfterArenaGame, bad, &error));
  EXPECT_NE(error.find("must be bools"), std::string::npos);
}

TEST_F(ArenaTest, AMissingSecondReportEndsTheMatchWithNoResult) {
  auto a = player("dev-a");
  auto b = player("dev-b");
  pair(*a, *b);
  ASSERT_TRUE(
      a->client.sendCommand(cmd::kUpdateAfterArenaGame, ArenaPlayer::reportParams(false, true)));
  // Answered after the report, on the same connection: the report is in before the clock moves.
  ASSERT_TRUE(a->client.request(cmd::kGetMoreTypeBoard, Object()));
  server.advance(29);
  EXPECT_FALSE(a->push(cmd::kUpdateAfterArenaGame, 150));
  server.advance(1);
  auto answer = a->push(cmd::kUpdateAfterArenaGame);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->getInt(key::kStatusGame), 0);
  EXPECT_EQ(answer->getString(key::kReason), reason::kNoContest);
  // The silent one hears it as a push.
  auto end = b->push(cmd::kArenaMatchEnd);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->getString(key::kReason), reason::kNoContest);
  EXPECT_EQ(user(*a, "elo"), 1000);
}

TEST_F(ArenaTest, ALostConnectionIsWaitedForAndTheMatchResumesWithTheMissedSteps) {
  auto a = player("dev-a");
  auto b = player("dev-b");
  Match m = pair(*a, *b);
  ArenaPlayer& mover = *m.first;
  std::unique_ptr<ArenaPlayer>& away = m.second == a.get() ? a : b;
  const std::int32_t oldId = away->sfsId;
  const std::string board = (m.second == a.get() ? m.a : m.b).getString(key::kBoardGameArena);
  // One step reaches the other player, then its connection is lost.
  ASSERT_TRUE(mover.press(oldId, 3, 3));
  ASSERT_TRUE(away->privateMessage());
  ASSERT_TRUE(away->client.request(cmd::kGetMoreTypeBoard, Object()));
  away->client.close();
  auto left = mover.push(cmd::kArenaOpponentLeft);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->getInt(key::kSfsId), oldId);
  EXPECT_EQ(left->getInt(key::kGraceSeconds), 30);
  // The mover goes on; its steps wait for the other.
  ASSERT_TRUE(mover.press(oldId, 3, 4, cmd::kSendArenaDataDrag));
  ASSERT_TRUE(mover.press(oldId, 4, 4, cmd::kSendArenaDataDrag));
  ASSERT_TRUE(mover.release(oldId, true));
  server.advance(29);
  EXPECT_FALSE(mover.anything(100)) << "still within the grace period";

  // Back, on a new connection: the match again, with every step so far and every colour dealt.
  const std::string name = away->name;
  away = std::make_unique<ArenaPlayer>();
  away->name = name;
  ASSERT_TRUE(away->login(server.port()));
  auto resumed = away->push(cmd::kMatchArena);
  ASSERT_TRUE(resumed);
  EXPECT_TRUE(resumed->getBool(key::kArenaResume));
  EXPECT_EQ(resumed->getInt(key::kSfsId), mover.sfsId);
  EXPECT_EQ(resumed->getInt(key::kSfsIdTurn), mover.sfsId);  // who moved first
  EXPECT_EQ(resumed->getLong(key::kMatchSeed), m.a.getLong(key::kMatchSeed));
  EXPECT_EQ(coloursOf(resumed->getString(key::kBoardGameArena)).size(), 400u);
  EXPECT_EQ(resumed->getString(key::kBoardGameArena).rfind(board, 0), 0u);
  const auto steps = resumed->getObjectArray(key::kArenaSteps);
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].toJson(),
            R"({"hex_grid_x":3,"hex_grid_y":3,"type":"SendArenaDataStart","mine":false})");
  EXPECT_EQ(steps[3].toJson(), R"({"bool_action_hex":true,"type":"SendArenaDataUp","mine":false})");
  auto back = mover.push(cmd::kArenaOpponentBack);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getInt(key::kSfsId), away->sfsId);

  // The turn passed with the eaten link: the returning player moves, to the mover.
  ASSERT_TRUE(away->press(mover.sfsId, 5, 2));
  auto pm = mover.privateMessage();
  ASSERT_TRUE(pm);
  EXPECT_EQ(pm->senderId, away->sfsId);
  ASSERT_TRUE(away->release(mover.sfsId, true));
  ASSERT_TRUE(mover.privateMessage());
  // A step still addressed to the old connection (it may have been under way) reaches the new.
  ASSERT_TRUE(mover.press(oldId, 1, 1));
  pm = away->privateMessage();
  ASSERT_TRUE(pm);
  EXPECT_EQ(pm->senderId, mover.sfsId);
  server.advance(60);
  EXPECT_FALSE(mover.push(cmd::kArenaMatchEnd, 100)) << "the match goes on";
}

TEST_F(ArenaTest, PastTheGracePeriodThePlayerWhoStayedWins) {
  auto a = player("dev-a");
  auto b = player("dev-b");
  pair(*a, *b);
  b->client.close();
  ASSERT_TRUE(a->push(cmd::kArenaOpponentLeft));
  server.advance(30);
  auto end = a->push(cmd::kArenaMatchEnd);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->getInt(key::kStatusGame), 1);
  EXPECT_EQ(end->getString(key::kReason), reason::kOpponentLeft);
  EXPECT_EQ(end->getInt(key::kElo), 1016);
  EXPECT_EQ(end->getObjectArray(key::kListExpGain).size(), 5u);
  EXPECT_EQ(user(*a, "elo"), 1016);
  EXPECT_EQ(user(*b, "elo"), 984);
  // The winner's report gets the same result.
  auto report = a->report(false, false);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->toJson(), end->toJson());

  // The one who left hears it when it logs in again; the match is not resumed.
  const std::string name = b->name;
  b = std::make_unique<ArenaPlayer>();
  b->name = name;
  ASSERT_TRUE(b->login(server.port()));
  auto heard = b->push(cmd::kArenaMatchEnd);
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->getInt(key::kStatusGame), 0);
  EXPECT_EQ(heard->getString(key::kReason), reason::kLeft);
  EXPECT_FALSE(b->push(cmd::kMatchArena, 100));
}

TEST_F(ArenaTest, AForfeitBelievesTheReportOfTheOneWhoStayedWhenItAdmitsTheLoss) {
  // One reported losing, then the other's connection went before its own report: the one who
  // is gone won, as the report said; the grace period only ends the wait.
  auto a = player("dev-a");
  auto b = player("dev-b");
  pair(*a, *b);
  ASSERT_TRUE(
      a->client.sendCommand(cmd::kUpdateAfterArenaGame, ArenaPlayer::reportParams(true, false)));
  ASSERT_TRUE(a->client.request(cmd::kGetMoreTypeBoard, Object()));
  b->client.close();
  ASSERT_TRUE(a->push(cmd::kArenaOpponentLeft));
  server.advance(30);
  auto answer = a->push(cmd::kUpdateAfterArenaGame);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->getInt(key::kStatusGame), 0);
  EXPECT_EQ(answer->getString(key::kReason), reason::kOpponentLeft);
  EXPECT_EQ(user(*b, "elo"), 1016);
  const std::string name = b->name;
  b = std::make_unique<ArenaPlayer>();
  b->name = name;
  ASSERT_TRUE(b->login(server.port()));
  auto heard = b->push(cmd::kArenaMatchEnd);
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->getInt(key::kStatusGame), 1);
  EXPECT_EQ(heard->getString(key::kReason), reason::kLeft);
}

TEST_F(ArenaTest, APlayerWhoLogsInFromAnotherConnectionTakesTheMatchAlong) {
  auto a = player("dev-a");
  auto b = player("dev-b");
  Match m = pair(*a, *b);
  const bool aFirst = m.first == a.get();
  auto a2 = player("dev-a");  // replaces a's connection at once
  auto resumed = a2->push(cmd::kMatchArena);
  ASSERT_TRUE(resumed);
  EXPECT_TRUE(resumed->getBool(key::kArenaResume));
  EXPECT_EQ(resumed->getInt(key::kSfsIdTurn), aFirst ? a2->sfsId : b->sfsId);
  auto back = b->push(cmd::kArenaOpponentBack);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getInt(key::kSfsId), a2->sfsId);
  // The old connection's close did not pause the match.
  server.advance(40);
  EXPECT_FALSE(b->push(cmd::kArenaMatchEnd, 100));
}

}  // namespace
}  // namespace qv::server::test
