/*
 * Plays a recorded battle back and reports how it compares, and writes such records. Check goes
 * from file text to JSON to a ReplayFile, and lets checkReplay do the replaying; the rest turns
 * its findings into text and an exit status. The findings are tested from the earliest kind of
 * failure to the latest, and the first that applies ends the report.
 */
#include "SimReplay.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include "game/rules/StateHash.h"

namespace rules = qv::rules;

int SimReplay::Check(const std::filesystem::path& path, const rules::Records& records,
                     std::ostream& out) {
  std::ifstream in(path);
  if (!in) {
    out << "replay: cannot read " << path.string() << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off here, bad JSON comes back as a discarded value, which the next test
  // turns into status 2.
  const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) {
    out << "replay: " << path.string() << " is not JSON\n";
    return 2;
  }
  rules::Result<rules::ReplayFile> file = rules::ReplayFile::fromJson(j);
  if (!file) {
    out << "replay: " << path.string() << ": " << file.refusal().message << "\n";
    return 2;
  }
  const rules::ReplayFile& f = file.value();
  out << "replay: node " << f.setup.node << ", seed " << f.setup.seed << ", " << f.journal.size()
      << " moves, result " << rules::battleStatusName(f.result.status);
  if (!f.client.empty()) out << ", client " << f.client;
  out << "\n";
  const rules::ReplayCheck check = rules::checkReplay(records, f);
  const uint64_t mine = rules::recordsHash(records);
  out << "records: " << (check.recordsMatch ? "the same" : "DIFFERENT") << " (file "
      << rules::StateHash::hex(f.recordsHash) << ", content " << rules::StateHash::hex(mine)
      << ")\n";
  if (check.refusal) {
    out << "refused: " << check.refusal->message << "\n";
    if (!check.board.empty()) out << "board before that move:\n" << check.board;
    return 1;
  }
  // Move 0 is the state before the first move, so a mismatch there points at the set-up and not at
  // a move; a negative number means no state differed.
  if (check.move >= 0) {
    out << "first mismatch at "
        << (check.move == 0 ? std::string("the start") : "move " + std::to_string(check.move))
        << ": expected " << rules::StateHash::hex(check.expected) << ", actual "
        << rules::StateHash::hex(check.actual) << "\n";
    out << "board there:\n" << check.board;
    return 1;
  }
  if (!check.resultMatches) {
    out << "every hash matched, but the result differs: the file says "
        << rules::battleStatusName(f.result.status) << ", the replay "
        << rules::battleStatusName(check.result.status) << "\n";
    return 1;
  }
  // Reached only when no earlier test explained the failure, so the counts of hashes and moves are
  // printed side by side.
  if (!check.ok) {
    out << "the file holds " << f.moveHashes.size() << " hashes for " << f.journal.size()
        << " moves\n";
    return 1;
  }
  out << "ok: " << check.movesChecked << " moves, every state hash matched; result "
      << rules::battleStatusName(check.result.status) << " ("
      << rules::endReasonName(check.result.reason) << ")\n";
  // Other records give 1 even after a full match of the hashes.
  return check.recordsMatch ? 0 : 1;
}

bool SimReplay::Write(const std::filesystem::path& file, const rules::ReplayFile& replay,
                      std::string* error) {
  std::ofstream out(file);
  out << replay.toJson().dump(1) << "\n";
  // A failed open leaves the stream in a failed state too, so this one test after the write covers
  // both.
  if (!out) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}
