// The arena match on the board's rules: two sides, one board, turns that pass with each eaten
// link, colours dealt from the match's sequence.
#include "game/rules/ArenaBattle.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/rules/ConfigValue.h"
#include "game/rules/LevelBonus.h"
#include "game/rules/LinkTally.h"
#include "game/rules/StateHash.h"

namespace qv::rules {

// The tiles a move counts (TileTally).
struct ArenaBattle::Counted : TileTally {};

class ArenaBattle::Colours : public ColourSource {
 public:
  explicit Colours(ArenaBattle& battle) : battle_(battle) {}
  int32_t nextColour() override { return battle_.takeColour(); }

 private:
  ArenaBattle& battle_;
};

std::vector<int32_t> ArenaBattle::parseColours(std::string_view text) {
  std::vector<int32_t> out;
  if (text.empty()) return out;
  size_t from = 0;
  for (;;) {
    const size_t cut = text.find('_', from);
    out.push_back(
        ConfigValue::ParseInt(text.substr(from, cut == std::string_view::npos ? cut : cut - from)));
    if (cut == std::string_view::npos) break;
    from = cut + 1;
  }
  return out;
}

int32_t ArenaBattle::takeColour() {
  // Callers make sure enough colours are left before they change the board.
  const int64_t index = dealt_++;
  if (colourAt_) return colourAt_(index);
  return colours_[size_t(index)];
}

int64_t ArenaBattle::coloursLeft() const {
  if (colourAt_) return std::numeric_limits<int64_t>::max() / 2;
  return int64_t(colours_.size()) - dealt_;
}

void ArenaBattle::addColours(const std::vector<int32_t>& colours) {
  colours_.insert(colours_.end(), colours.begin(), colours.end());
}

Result<ArenaBattle> ArenaBattle::start(const Records& records, const ArenaSetup& setup) {
  using R = Result<ArenaBattle>;
  if (setup.team.size() < size_t(kTeamSize))
    return R::refused(
        RefusalCode::BadSetup,
        "the arena's team takes five monsters, the match has " + std::to_string(setup.team.size()));
  if (setup.firstSide != 0 && setup.firstSide != 1)
    return R::refused(RefusalCode::BadSetup,
                      "the first side is 0 or 1, not " + std::to_string(setup.firstSide));
  if (!setup.colourAt && setup.colours.size() < size_t(HexGrid::kCells))
    return R::refused(RefusalCode::BadSetup,
                      "the first board takes " + std::to_string(HexGrid::kCells) +
                          " colours, the match has " + std::to_string(setup.colours.size()));
  ArenaBattle b;
  for (int32_t side = 0; side < 2; ++side) {
    int64_t total = 0;
    for (int32_t i = 0; i < kTeamSize; ++i) {
      const int32_t id = setup.team[size_t(i)];
      const MonsterConfig* rec = records.findMonster(id);
      if (!rec)
        return R::refused(RefusalCode::BadSetup,
                          "team monster " + std::to_string(id) + " has no record");
      ArenaMember m;
      m.monsterId = id;
      m.level = setup.levels[size_t(side)][size_t(i)];
      m.branch = rec->Branch;
      m.hp = rec->Hp;
      m.damageByLevel = rec->Damage * LevelBonus::of(m.level);
      total += m.hp;
      b.team_[size_t(side)].push_back(m);
    }
    b.maxHp_[size_t(side)] = int32_t(std::clamp<int64_t>(total, 0, INT32_MAX));
    b.hp_[size_t(side)] = b.maxHp_[size_t(side)];
  }
  b.colours_ = setup.colours;
  b.colourAt_ = setup.colourAt;
  b.turn_ = setup.firstSide;
  b.firstSide_ = setup.firstSide;
  b.rng_.seed(setup.seed ^ Rng::fnv1a("arena"));

  // The first board is made in place, in board order, each tile taking the next colour.
  MoveOutcome& out = b.start_;
  for (int32_t x = 0; x < HexGrid::kColumns; ++x)
    for (int32_t y = 0; y < HexGrid::height(x); ++y) {
      const Cell c{x, y};
      const int32_t colour = b.takeColour();
      b.board_.put(c, colour);
      Event e{EventType::TileAdded, c, colour};
      e.pathBegin = uint32_t(out.cells.size());
      e.pathSize = 1;
      out.cells.push_back(c);
      out.events.push_back(e);
    }
  b.moveCheck(out);
  out.stateHash = b.stateHash();
  return b;
}

const ArenaMember* ArenaBattle::memberOfColour(int32_t side, int32_t colour) const {
  for (const ArenaMember& m : team_[size_t(side & 1)])
    if (m.branch == colour) return &m;
  return nullptr;
}

Result<bool> ArenaBattle::check(int32_t side, const Link& link, CellList* order) const {
  using R = Result<bool>;
  if (over_) return R::refused(RefusalCode::BattleOver, "the match is over");
  if (side != turn_)
    return R::refused(RefusalCode::NotYourTurn, "it is side " + std::to_string(turn_) +
                                                    "'s turn, not side " + std::to_string(side));
  Result<bool> cells = checkLinkCells(board_, link, order);
  if (!cells) return cells;
  if (order->size < 3)
    return R::refused(RefusalCode::TooShort,
                      "a link takes three tiles, this one " + std::to_string(order->size));
  return true;
}

LinkPreview ArenaBattle::previewOf(int32_t side, const CellList& order, Counted* counted) const {
  Counted local;
  // Every colour is valued with the damage of the mover's figure of the linked colour.
  const ArenaMember* linked = memberOfColour(side, board_.tile(order[0]).colour);
  return previewLink(
      board_, order, linked ? linked->damageByLevel : 0.0f,
      [&](int32_t colour) { return memberOfColour(side, colour) != nullptr; },
      counted ? *counted : local);
}

Result<LinkPreview> ArenaBattle::preview(int32_t side, const Link& link) const {
  CellList order;
  Result<bool> ok = check(side, link, &order);
  if (!ok) return ok.refusal();
  return previewOf(side, order, nullptr);
}

void ArenaBattle::moveCheck(MoveOutcome& out) {
  for (int32_t shuffles = 0;; ++shuffles) {
    if (over_ || board_.hasMove()) return;
    if (shuffles >= kMaxReshuffles) {
      out.events.push_back(Event{EventType::Stuck});
      over_ = true;
      stuck_ = true;
      return;
    }
    out.events.push_back(Event{EventType::NoMove});
    std::vector<std::pair<Cell, Cell>> moves;
    moves.reserve(HexGrid::kCells);
    board_.reshuffle(rng_, &moves);
    Event r{EventType::Reshuffled};
    r.pathBegin = uint32_t(out.cells.size());
    r.pathSize = uint32_t(moves.size() * 2);
    for (const auto& [from, to] : moves) {
      out.cells.push_back(from);
      out.cells.push_back(to);
    }
    out.events.push_back(r);
  }
}

Result<ArenaMove> ArenaBattle::apply(int32_t side, const Link& link) {
  CellList order;
  Result<bool> ok = check(side, link, &order);
  if (!ok) return ok.refusal();
  Counted counted;
  const LinkPreview preview = previewOf(side, order, &counted);

  // The refill makes one tile for every tile the move removes (the arena's tiles are all
  // normal), so the colours it needs are known before anything changes.
  int32_t removed = order.size;
  for (const Cell c : preview.shapeCells)
    if (!order.contains(c)) ++removed;
  if (coloursLeft() < removed)
    return Result<ArenaMove>::refused(RefusalCode::OutOfColours,
                                      "the refill needs " + std::to_string(removed) + " colours, " +
                                          std::to_string(coloursLeft()) + " are left");

  ArenaMove m;
  m.move = moveCount() + 1;
  m.side = side;
  m.damage = preview.damage;
  MoveOutcome& out = m.board;
  out.move = m.move;
  out.damage = preview.damage;
  out.events.reserve(128);
  out.cells.reserve(256);
  for (const Cell c : order) {
    const Tile t = board_.tile(c);
    out.events.push_back(Event{EventType::LinkEaten, c, t.colour, t.state});
    board_.remove(c);
  }
  if (!preview.shapeCells.empty()) {
    Event lights{EventType::ShapeLights, order[order.size - 1]};
    lights.value = int32_t(preview.shape);
    out.events.push_back(lights);
    for (const Cell c : preview.shapeCells)
      if (board_.has(c)) {
        const Tile t = board_.tile(c);
        out.events.push_back(Event{EventType::ShapeEaten, c, t.colour, t.state});
        board_.remove(c);
      }
  }
  out.tilesRemoved = removed;

  // Every counted colour's figure on the mover's side attacks; the last colour's carries the
  // damage and its strike lands on the other side.
  for (int32_t i = 0; i < counted.colours; ++i) {
    if (!memberOfColour(side, counted.colour[size_t(i)])) continue;
    Event a{EventType::Attack};
    a.colour = counted.colour[size_t(i)];
    a.value = counted.count[size_t(i)];
    a.extra = i + 1 == counted.colours ? 1 : 0;
    out.events.push_back(a);
  }
  const int32_t last = counted.colours > 0 ? counted.colour[size_t(counted.colours - 1)] : 0;
  m.hit = counted.colours > 0 && memberOfColour(side, last);
  if (m.hit) {
    m.strikerColour = last;
    int32_t& target = hp_[size_t(1 - side)];
    target = int32_t(std::max<int64_t>(0, int64_t(target) - preview.damage));
    // Each health change is looked at once shown: a side at 0 ends the match, and a side that
    // started at 0 dies with the first strike of the match as well.
    if (hp_[0] == 0 || hp_[1] == 0) over_ = true;
  }

  const int64_t dealtBefore = dealt_;
  std::vector<TilePath> paths;
  paths.reserve(HexGrid::kCells);
  board_.settle(&paths);
  for (const TilePath& p : paths) {
    Event e{EventType::TileFell, p.from, p.colour, board_.tile(p.to()).state};
    e.pathBegin = uint32_t(out.cells.size());
    e.pathSize = uint32_t(p.steps);
    out.cells.insert(out.cells.end(), p.path.begin(), p.path.begin() + p.steps);
    out.events.push_back(e);
  }
  paths.clear();
  Colours colours(*this);
  board_.refill(colours, &paths);
  for (const TilePath& p : paths) {
    Event e{EventType::TileAdded, p.from, p.colour};
    e.pathBegin = uint32_t(out.cells.size());
    e.pathSize = uint32_t(p.steps);
    out.cells.insert(out.cells.end(), p.path.begin(), p.path.begin() + p.steps);
    out.events.push_back(e);
  }
  m.coloursUsed = int32_t(dealt_ - dealtBefore);
  moveCheck(out);

  // The turn passes with every eaten link: when its strike has landed, or at once when no
  // figure of the last colour strikes (the turn would otherwise never pass).
  if (!over_) turn_ = 1 - side;
  m.hp = hp_;
  m.nextTurn = turn_;
  m.over = over_;
  moveHashes_.push_back(0);  // the move counts in its own hash
  m.stateHash = stateHash();
  moveHashes_.back() = m.stateHash;
  out.stateHash = m.stateHash;
  return m;
}

uint64_t ArenaBattle::stateHash() const {
  StateHash h;
  h.addText("quorvent-arena-1");
  for (int32_t s = 0; s < HexGrid::kSlots; ++s) {
    const Tile& t = board_.tile(Cell{s / HexGrid::kRows, s % HexGrid::kRows});
    h.addU8(t.present ? 1 : 0);
    h.addI32(t.present ? t.colour : 0);
    h.addU8(t.present ? uint8_t(t.state) : 0);
  }
  // The sides in move order (first mover first), so that the hash does not depend on which
  // side a copy calls 0: the server numbers the players, a device may number itself.
  for (const int32_t side : {firstSide_, 1 - firstSide_}) {
    h.addI32(hp_[size_t(side)]);
    h.addI32(maxHp_[size_t(side)]);
  }
  h.addI32(turn_ == firstSide_ ? 0 : 1);
  h.addU32(uint32_t(moveHashes_.size()));
  h.addU64(uint64_t(dealt_));
  h.addU8(over_ ? 1 : 0);
  h.addU8(stuck_ ? 1 : 0);
  for (uint64_t word : rng_.state())
    h.addU64(word);
  return h.value();
}

ArenaResult ArenaBattle::result() const {
  ArenaResult r;
  r.over = over_;
  r.stuck = stuck_;
  r.died = {hp_[0] == 0 && over_ && !stuck_, hp_[1] == 0 && over_ && !stuck_};
  if (over_ && !stuck_ && r.died[0] != r.died[1]) r.winner = r.died[0] ? 1 : 0;
  return r;
}

}  // namespace qv::rules
