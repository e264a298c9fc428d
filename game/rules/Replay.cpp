/*
 * Plays battles again from a set-up and a journal of links, and carries them to and from JSON.
 * ReplayFile::of takes a snapshot of a battle, toJson writes it and fromJson reads it back,
 * refusing at the first malformed part it tests. checkReplay then plays the file's journal and
 * stops at the first state whose hash differs from the stored one. replayJournal plays a journal
 * with no stored hashes to compare, and returns the hashes and the result it reached.
 */
#include "game/rules/Replay.h"

#include "game/rules/BoardPicture.h"
#include "game/rules/StateHash.h"

namespace qv::rules {
namespace {

Result<ReplayFile> bad(const std::string& message) {
  return Result<ReplayFile>::refused(RefusalCode::BadFile, message);
}

// Status and reason are written as names, which fromJson matches against the same name functions.
// The keys here and the ones read there have to stay the same.
nlohmann::json resultJson(const BattleResult& r) {
  return {{"status", battleStatusName(r.status)},
          {"reason", endReasonName(r.reason)},
          {"bosses_killed", r.bossesKilled},
          {"exp_storage", r.expStorage},
          {"gold", r.gold},
          {"moves", r.movesPlayed},
          {"turns_used", r.turnsUsed},
          {"total_remove", r.totalRemoved}};
}

// The type is tested first because get<std::string>() throws on a JSON value that is not a string.
bool readHash(const nlohmann::json& v, uint64_t* out) {
  return v.is_string() && StateHash::parseHex(v.get<std::string>(), out);
}

// Compares the same eight fields that resultJson writes, so a field added to one belongs in the
// other for checkReplay to notice it.
bool sameResult(const BattleResult& a, const BattleResult& b) {
  return a.status == b.status && a.reason == b.reason && a.bossesKilled == b.bossesKilled &&
         a.expStorage == b.expStorage && a.gold == b.gold && a.movesPlayed == b.movesPlayed &&
         a.turnsUsed == b.turnsUsed && a.totalRemoved == b.totalRemoved;
}

}  // namespace

Result<ReplayResult> replayJournal(const Records& records, const BattleSetup& setup,
                                   const std::vector<Link>& journal) {
  Result<Battle> started = Battle::start(records, setup);
  // A set-up refusal is passed on as it is; only refused moves get the "move N: " prefix.
  if (!started) return started.refusal();
  Battle& battle = started.value();
  ReplayResult out;
  out.startHash = battle.startHash();
  out.moveHashes.reserve(journal.size());
  for (size_t i = 0; i < journal.size(); ++i) {
    Result<MoveOutcome> move = battle.apply(journal[i]);
    if (!move) {
      // The refusal is copied so that its code survives while the message gains the move number,
      // counted from 1: journal[0] is "move 1".
      Refusal r = move.refusal();
      r.message = "move " + std::to_string(i + 1) + ": " + r.message;
      return r;
    }
    out.moveHashes.push_back(move->stateHash);
  }
  out.result = battle.result();
  return out;
}

// The records hash comes from the caller and is stored unchecked. client stays empty here, and
// toJson leaves an empty client out.
ReplayFile ReplayFile::of(const Battle& battle, uint64_t hash) {
  ReplayFile f;
  f.setup = battle.setup();
  f.recordsHash = hash;
  f.journal = battle.journal();
  f.result = battle.result();
  f.startHash = battle.startHash();
  f.moveHashes = battle.moveHashes();
  return f;
}

nlohmann::json ReplayFile::toJson() const {
  nlohmann::json party = nlohmann::json::array();
  for (const PartyMember& m : setup.party)
    party.push_back({{"id", m.monsterId}, {"level", m.level}});
  nlohmann::json moves = nlohmann::json::array();
  for (const Link& link : journal) {
    nlohmann::json cells = nlohmann::json::array();
    // Two integers in braces become a JSON array, so a cell is written as [x, y]. The braces used
    // for the party hold pairs that start with a string, and so become an object.
    for (const Cell& c : link)
      cells.push_back({c.x, c.y});
    moves.push_back(cells);
  }
  nlohmann::json hashes = nlohmann::json::array();
  for (uint64_t h : moveHashes)
    hashes.push_back(StateHash::hex(h));
  nlohmann::json j = {{"format", kFormat},
                      {"node", setup.node},
                      // A 64-bit seed as text: JSON readers keep only 53 bits of a number.
                      {"seed", std::to_string(setup.seed)},
                      {"records_hash", StateHash::hex(recordsHash)},
                      {"party", party},
                      {"moves", moves},
                      {"result", resultJson(result)},
                      {"start_hash", StateHash::hex(startHash)},
                      {"hashes", hashes}};
  // The optional keys are written only when set, so that reading the file back can tell an absent
  // value from a given one.
  if (setup.tutorial) j["tutorial"] = *setup.tutorial;
  if (setup.firstBoard) {
    j["first_board"] = BoardPicture::rows(*setup.firstBoard);
    j["first_walls"] = BoardPicture::walls(*setup.firstBoard);
  }
  if (!setup.scriptedColours.empty()) j["new_colours"] = setup.scriptedColours;
  if (!client.empty()) j["client"] = client;
  return j;
}

Result<ReplayFile> ReplayFile::fromJson(const nlohmann::json& j) {
  if (!j.is_object()) return bad("a replay file is a JSON object");
  // A missing format reads as 0, which never equals kFormat, so a file without one is refused.
  if (j.value("format", 0) != kFormat)
    return bad("unknown replay format (this build reads format " + std::to_string(kFormat) + ")");
  ReplayFile f;
  if (!j.contains("node") || !j["node"].is_number_integer()) return bad("\"node\" is missing");
  f.setup.node = j["node"].get<int32_t>();
  // A missing key reads as null, which fails both type tests below and ends in the refusal. The
  // same null default serves the other required values. value() returns a copy, and the const
  // reference keeps it alive.
  const nlohmann::json& seed = j.value("seed", nlohmann::json());
  if (seed.is_string()) {
    const std::string s = seed.get<std::string>();
    // Only digits pass, because stoull by itself would also accept leading spaces or a sign.
    if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos)
      return bad("\"seed\" is not a whole number");
    f.setup.seed = std::stoull(s);
  } else if (seed.is_number_unsigned() || seed.is_number_integer()) {
    f.setup.seed = seed.get<uint64_t>();
  } else {
    return bad("\"seed\" is missing");
  }
  if (!readHash(j.value("records_hash", nlohmann::json()), &f.recordsHash))
    return bad("\"records_hash\" is not 16 hex digits");
  const nlohmann::json& party = j.value("party", nlohmann::json());
  if (!party.is_array()) return bad("\"party\" is missing");
  for (const nlohmann::json& m : party) {
    // The object test has to come first, since value() throws on anything else. The key tests also
    // make the m["id"] and m["level"] reads below valid: indexing a const object by an absent key
    // is undefined.
    if (!m.is_object() || !m.value("id", nlohmann::json()).is_number_integer() ||
        !m.value("level", nlohmann::json()).is_number_integer())
      return bad("a party member is {\"id\": n, \"level\": n}");
    f.setup.party.push_back({m["id"].get<int32_t>(), m["level"].get<int32_t>()});
  }
  const nlohmann::json& moves = j.value("moves", nlohmann::json());
  if (!moves.is_array()) return bad("\"moves\" is missing");
  // These messages use the index from 0, as in the JSON: moves[0] is what a refusal in play calls
  // "move 1".
  for (size_t i = 0; i < moves.size(); ++i) {
    const nlohmann::json& link = moves[i];
    if (!link.is_array()) return bad("moves[" + std::to_string(i) + "] is not a list of cells");
    Link cells;
    for (const nlohmann::json& c : link) {
      // The size is tested before c[0] and c[1] are read, as indexing a const array past its end
      // is undefined. Only the shape is checked, so [20, 3] is read as it stands.
      if (!c.is_array() || c.size() != 2 || !c[0].is_number_integer() || !c[1].is_number_integer())
        return bad("moves[" + std::to_string(i) + "] holds a cell that is not [column, row]");
      cells.push_back({c[0].get<int32_t>(), c[1].get<int32_t>()});
    }
    f.journal.push_back(std::move(cells));
  }
  if (j.contains("tutorial")) {
    if (!j["tutorial"].is_boolean()) return bad("\"tutorial\" is true or false");
    f.setup.tutorial = j["tutorial"].get<bool>();
  }
  if (j.contains("first_board")) {
    Board board;
    std::string error;
    if (!BoardPicture::parse(j["first_board"], j.value("first_walls", nlohmann::json()), &board,
                             &error))
      return bad("first_board: " + error);
    f.setup.firstBoard = board;
  }
  if (j.contains("new_colours")) {
    if (!j["new_colours"].is_array()) return bad("\"new_colours\" is a list of colours");
    for (const nlohmann::json& c : j["new_colours"]) {
      if (!c.is_number_integer()) return bad("\"new_colours\" is a list of colours");
      f.setup.scriptedColours.push_back(c.get<int32_t>());
    }
  }
  if (!readHash(j.value("start_hash", nlohmann::json()), &f.startHash))
    return bad("\"start_hash\" is not 16 hex digits");
  const nlohmann::json& hashes = j.value("hashes", nlohmann::json());
  if (!hashes.is_array()) return bad("\"hashes\" is missing");
  // The number of hashes is not compared with the number of moves here; checkReplay does that.
  for (const nlohmann::json& h : hashes) {
    uint64_t v = 0;
    if (!readHash(h, &v)) return bad("\"hashes\" holds a value that is not 16 hex digits");
    f.moveHashes.push_back(v);
  }
  const nlohmann::json& result = j.value("result", nlohmann::json());
  // The result is read leniently. Without an object the default BattleResult stays, and an unknown
  // status or reason name leaves that field at its default; checkReplay compares against whatever
  // stands here.
  if (result.is_object()) {
    const std::string status = result.value("status", "");
    for (BattleStatus s : {BattleStatus::Playing, BattleStatus::Won, BattleStatus::Lost})
      if (status == battleStatusName(s)) f.result.status = s;
    const std::string reason = result.value("reason", "");
    for (EndReason r : {EndReason::None, EndReason::LastBossDied, EndReason::PlayerDied,
                        EndReason::OutOfMoves, EndReason::NoMoveLeft})
      if (reason == endReasonName(r)) f.result.reason = r;
    f.result.bossesKilled = result.value("bosses_killed", 0);
    // The type of the default decides the type that is read: a plain 0 would read the figure as an
    // int and lose values beyond 32 bits.
    f.result.expStorage = result.value("exp_storage", int64_t(0));
    f.result.gold = result.value("gold", int64_t(0));
    f.result.movesPlayed = result.value("moves", 0);
    f.result.turnsUsed = result.value("turns_used", 0);
    f.result.totalRemoved = result.value("total_remove", 0);
  }
  f.client = j.value("client", "");
  return f;
}

ReplayCheck checkReplay(const Records& records, const ReplayFile& file) {
  ReplayCheck check;
  // Different records are only noted. They do not clear ok or stop the replay, so the caller can
  // see whether the battle still plays the same.
  check.recordsMatch = recordsHash(records) == file.recordsHash;
  Result<Battle> started = Battle::start(records, file.setup);
  if (!started) {
    // move keeps its -1 here, which tells a refused set-up from a refused move.
    check.ok = false;
    check.refusal = started.refusal();
    return check;
  }
  Battle& battle = started.value();
  // Takes the actual hash and the board from the battle as it stands, so it has to be called
  // before another move is applied.
  auto differs = [&](int32_t move, uint64_t expected) {
    check.ok = false;
    check.move = move;
    check.expected = expected;
    check.actual = battle.stateHash();
    check.board = BoardPicture::text(battle.board());
  };
  // A difference here is reported as move 0 and lies in the set-up or the records, before any link
  // was played.
  if (battle.startHash() != file.startHash) {
    differs(0, file.startHash);
    return check;
  }
  for (size_t i = 0; i < file.journal.size(); ++i) {
    Result<MoveOutcome> move = battle.apply(file.journal[i]);
    if (!move) {
      check.ok = false;
      // movesChecked is not raised for a refused move: if move 3 is refused, move is 3 and
      // movesChecked is 2.
      check.move = int32_t(i) + 1;
      Refusal r = move.refusal();
      r.message = "move " + std::to_string(i + 1) + ": " + r.message;
      check.refusal = r;
      check.board = BoardPicture::text(battle.board());
      return check;
    }
    // Counted before the hashes are compared, so a move that differs is included.
    check.movesChecked = int32_t(i) + 1;
    // A file with 5 moves and 4 hashes is reported at move 5 with an expected hash of 0.
    if (i >= file.moveHashes.size()) {
      differs(int32_t(i) + 1, 0);
      return check;
    }
    if (move->stateHash != file.moveHashes[i]) {
      differs(int32_t(i) + 1, file.moveHashes[i]);
      return check;
    }
  }
  check.result = battle.result();
  check.resultMatches = sameResult(check.result, file.result);
  // Too few hashes already returned inside the loop, so a count that differs here means more
  // hashes than moves. move stays -1 in that case, as it does when only the result differs.
  if (file.moveHashes.size() != file.journal.size() || !check.resultMatches) check.ok = false;
  return check;
}

}  // namespace qv::rules
