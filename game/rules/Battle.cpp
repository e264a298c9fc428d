// Setting a battle up, its state hash and its result.
#include "game/rules/Battle.h"

#include <algorithm>
#include <cstring>

#include "game/rules/ConfigValue.h"
#include "game/rules/LevelBonus.h"
#include "game/rules/StateHash.h"

namespace qv::rules {
namespace {

// Node 1's new tiles, in order, before the party's colours take over; every refill starts the
// list again, so only the first fill uses all of it.
constexpr std::array<int32_t, 50> kTutorialColours = {
    3, 1, 1, 4, 1, 4, 5, 1, 5, 1, 5, 2, 2, 2, 5, 2, 4, 5, 1, 3, 2, 5, 4, 2, 1,
    3, 5, 2, 4, 5, 3, 5, 2, 1, 4, 4, 5, 2, 1, 5, 3, 5, 5, 1, 3, 2, 2, 1, 4, 3};

// Drops the fraction towards zero, so 149.9 gives 149 and -1.5 gives -1. NaN fails every
// comparison, which is why the first test is written negated: it catches NaN as well and returns 0
// for it.
int32_t truncated(float v) {
  // Figures beyond 32 bits (absurd records) stop at the limits instead of overflowing.
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  // 2147483648 is exact as a float while INT32_MAX is not, so testing against it keeps the cast
  // below within range.
  if (v >= 2147483648.0f) return INT32_MAX;
  return int32_t(v);
}

}  // namespace

const std::array<int32_t, 50>& Battle::tutorialColours() {
  return kTutorialColours;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a status is added. The last return serves only values outside the enum.
const char* battleStatusName(BattleStatus status) {
  switch (status) {
    case BattleStatus::Playing:
      return "playing";
    case BattleStatus::Won:
      return "win";
    case BattleStatus::Lost:
      return "defeat";
  }
  return "unknown";
}

const char* endReasonName(EndReason reason) {
  switch (reason) {
    case EndReason::None:
      return "none";
    case EndReason::LastBossDied:
      return "last_boss_died";
    case EndReason::PlayerDied:
      return "player_died";
    case EndReason::OutOfMoves:
      return "out_of_moves";
    case EndReason::NoMoveLeft:
      return "no_move_left";
  }
  return "unknown";
}

// The colour of each new tile: the scripted colours first, then node 1's list (restarted at
// every refill), then a party monster drawn uniformly (two of one colour make it twice as
// likely).
class Battle::Colours : public ColourSource {
 public:
  explicit Colours(Battle& battle) : battle_(battle) {}
  int32_t nextColour() override {
    const std::vector<int32_t>& scripted = battle_.setup_.scriptedColours;
    // This position lives in the battle, so the scripted list carries on from one refill to the
    // next, while next_ belongs to this object and starts at 0 with each new one.
    if (battle_.scriptedUsed_ < scripted.size()) return scripted[battle_.scriptedUsed_++];
    if (battle_.tutorial_ && next_ < kTutorialColours.size()) return kTutorialColours[next_++];
    if (battle_.party_.empty()) return 1;
    // Each tile that gets this far spends one draw of the battle's random stream. The stream is
    // part of the state hash, so the number and order of draws must stay the same for a battle to
    // replay.
    const int32_t i = battle_.rng_.rangeExclusive(0, int32_t(battle_.party_.size()));
    return battle_.party_[size_t(i)].branch;
  }

 private:
  Battle& battle_;
  size_t next_ = 0;
};

void Battle::refill(MoveOutcome& out) {
  // A new source for each refill is what restarts the tutorial list.
  Colours colours(*this);
  std::vector<TilePath> added;
  added.reserve(HexGrid::kCells);
  board_.refill(colours, &added);
  for (const TilePath& p : added) {
    Event e{EventType::TileAdded, p.from, p.colour};
    // Paths of all events share out.cells, so the start index is taken before the cells are
    // appended. With 12 cells already stored and a path of 3 steps, the event gets begin 12 and
    // size 3, covering cells 12 to 14.
    e.pathBegin = uint32_t(out.cells.size());
    e.pathSize = uint32_t(p.steps);
    out.cells.insert(out.cells.end(), p.path.begin(), p.path.begin() + p.steps);
    addEvent(out, e);
  }
}

Result<Battle> Battle::start(const Records& records, const BattleSetup& setup) {
  const CampaignConfig* node = records.findNode(setup.node);
  if (!node)
    return Result<Battle>::refused(RefusalCode::BadSetup,
                                   "there is no node " + std::to_string(setup.node));
  const std::vector<int32_t> ids = node->GetListBossId();
  if (ids.empty())
    return Result<Battle>::refused(RefusalCode::BadSetup,
                                   "node " + std::to_string(setup.node) + " has no bosses");
  if (setup.party.empty())
    return Result<Battle>::refused(RefusalCode::BadSetup, "the party is empty");

  Battle b;
  b.setup_ = setup;
  // An explicit tutorial setting wins, whether true or false; only when it is unset does the node
  // number decide.
  b.tutorial_ = setup.tutorial.value_or(setup.node == 1);
  b.rng_.seed(setup.seed ^ Rng::boardSalt());

  int64_t total = 0;
  for (const PartyMember& m : setup.party) {
    PartyState p;
    p.monsterId = m.monsterId;
    p.level = m.level;
    const float bonus = LevelBonus::of(m.level);
    if (const MonsterConfig* rec = records.findMonster(m.monsterId)) {
      p.branch = rec->Branch;
      // Each monster's health is truncated before it is summed: two monsters at 100.6 give 200,
      // not 201.
      p.hpByLevel = truncated(float(rec->Hp) * bonus);
      p.damageByLevel = rec->Damage * bonus;
    }
    total += p.hpByLevel;
    b.party_.push_back(p);
  }
  // The sum is kept in 64 bits and clamped only here, so a large party cannot wrap around to a
  // negative health.
  b.playerMaxHp_ = int32_t(std::clamp<int64_t>(total, 0, INT32_MAX));
  b.playerHp_ = b.playerMaxHp_;

  const nlohmann::json gift = node->GetGiftObject();
  // Kept beside the amount so that a gift without this key can be told apart from one that holds
  // 0.
  b.hasGiftExpStorage_ = ConfigValue::Has(gift, "exp_storage");
  b.giftExpStorage_ = ConfigValue::GetInt(gift, "exp_storage");
  b.giftGold_ = ConfigValue::Has(gift, "gold") ? ConfigValue::GetInt(gift, "gold") : 0;

  for (size_t i = 0; i < ids.size(); ++i) {
    BossState s;
    s.id = ids[i];
    s.position = int32_t(i) + 1;
    if (const BossConfig* rec = records.findBoss(s.id)) {
      s.damage = rec->Damage;
      s.hp = rec->Hp;
      s.branch = rec->Branch;
      s.skillId = rec->GetCastSkillId();
    }
    // The node's entry replaces only the keys it has; everything else keeps the boss record's
    // value. Its position is 1-based.
    const nlohmann::json entry = node->GetOverrideBoss(s.position);
    if (ConfigValue::Has(entry, "hp")) s.hp = ConfigValue::GetInt(entry, "hp");
    if (ConfigValue::Has(entry, "damage")) s.damage = float(ConfigValue::GetInt(entry, "damage"));
    if (ConfigValue::Has(entry, "level")) s.level = ConfigValue::GetInt(entry, "level");
    // Taken after the override, so full health is the overridden figure.
    s.maxHp = s.hp;
    const SkillConfig* skill = records.findSkill(s.skillId);
    // Every boss's threshold is resolved while the first boss is current (so the first boss's
    // override sets it for all), each with a chance roll that only spends a draw.
    s.threshold = SkillParameters::resolve(skill, node, 1).turn;
    b.rng_.rangeInclusive(1, 100);
    s.cast = SkillParameters::resolve(skill, node, s.position);
    b.bosses_.push_back(s);
  }
  b.moveLimit_ = node->MaxTurn;
  b.turnsLeft_ = b.moveLimit_;
  if (setup.firstBoard) b.board_ = *setup.firstBoard;

  MoveOutcome& out = b.start_;
  // The order matters: the board is filled first, then the opening end of turn runs on it, then
  // the check that a link exists. The hash comes last so that it covers every change and random
  // draw made by these steps.
  b.refill(out);
  b.endOfTurn(true, out);
  b.moveCheck(out);
  out.tilesRemoved = 0;
  out.stateHash = b.stateHash();
  return b;
}

uint64_t Battle::stateHash() const {
  StateHash h;
  h.addText("quorvent-battle-1");
  for (int32_t s = 0; s < HexGrid::kSlots; ++s) {
    const Cell c{s / HexGrid::kRows, s % HexGrid::kRows};
    const Tile& t = board_.tile(c);
    h.addU8(t.present ? 1 : 0);
    // An absent tile is hashed as zeros, so a colour or state left behind in an empty slot cannot
    // make two equal boards differ.
    h.addI32(t.present ? t.colour : 0);
    h.addU8(t.present ? uint8_t(t.state) : 0);
    const Blocker& b = board_.blocker(c);
    h.addU8(b.present ? 1 : 0);
    for (int32_t turns : b.turns)
      h.addI32(turns);
  }
  h.addI32(moveLimit_);
  h.addI32(turnsLeft_);
  h.addI32(playerHp_);
  h.addI32(playerMaxHp_);
  h.addI32(bossIndex_);
  h.addU32(uint32_t(bosses_.size()));
  for (const BossState& s : bosses_) {
    h.addI32(s.hp);
    h.addI32(s.counter);
  }
  h.addI32(tutorialStep_);
  h.addI32(totalRemoved_);
  h.addI32(bossesKilled_);
  h.addU64(uint64_t(expStorage_));
  h.addU64(uint64_t(gold_));
  h.addU8(decided_ ? 1 : 0);
  h.addI32(int32_t(status_));
  h.addI32(int32_t(reason_));
  // Only the number of links played goes in, not the links themselves. Field order and widths
  // shape the value, so a change to either alters every hash.
  h.addU32(uint32_t(journal_.size()));
  for (uint64_t word : rng_.state())
    h.addU64(word);
  return h.value();
}

BattleResult Battle::result() const {
  BattleResult r;
  r.status = status_;
  r.reason = reason_;
  r.bossesKilled = bossesKilled_;
  r.expStorage = expStorage_;
  r.gold = gold_;
  r.movesPlayed = int32_t(journal_.size());
  // Worked out from the moves left rather than from the journal, so it can differ from
  // movesPlayed.
  r.turnsUsed = moveLimit_ - turnsLeft_;
  r.totalRemoved = totalRemoved_;
  return r;
}

const PartyState* Battle::memberOfColour(int32_t colour) const {
  // When two party monsters share a colour, the one earlier in the party is returned.
  for (const PartyState& p : party_)
    if (p.branch == colour) return &p;
  return nullptr;
}

void Battle::end(BattleStatus status, EndReason reason, MoveOutcome& out) {
  // The first ending stands: a later call changes neither status nor reason and adds no second
  // BattleEnded event.
  if (status_ != BattleStatus::Playing) return;
  status_ = status;
  reason_ = reason;
  Event e{EventType::BattleEnded};
  e.value = int32_t(status);
  e.extra = int32_t(reason);
  addEvent(out, e);
}

}  // namespace qv::rules
