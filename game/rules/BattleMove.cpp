// A player's move: checking the link, the damage it previews, eating it, the hit on the boss.
#include <algorithm>
#include <cstdint>
#include <string>

#include "game/rules/Battle.h"
#include "game/rules/LinkTally.h"

namespace qv::rules {

// The tiles a move counts (TileTally); the battle eats them.
struct Battle::Counted : TileTally {};

Result<bool> Battle::check(const Link& link, CellList* order) const {
  using R = Result<bool>;
  if (status_ != BattleStatus::Playing)
    return R::refused(RefusalCode::BattleOver,
                      std::string("the battle is over (") + battleStatusName(status_) + ")");
  // Moves beyond the limit only follow a boss that died on the last move, or moves that hit
  // nothing; twice the limit plus the bosses is more than any battle can take.
  const size_t cap = size_t(std::max(0, moveLimit_)) * 2 + bosses_.size();
  if (journal_.size() >= cap)
    return R::refused(RefusalCode::JournalTooLong,
                      "more moves than the battle can take (" + std::to_string(cap) + ")");
  Result<bool> cells = checkLinkCells(board_, link, order);
  if (!cells) return cells;
  const CellList& o = *order;
  if (tutorialStep_ == 1 && link.front() != Cell{3, 2})
    return R::refused(RefusalCode::Tutorial, "the first guided link starts on 3,2");
  if (tutorialStep_ == 2 && link.front() != Cell{1, 2})
    return R::refused(RefusalCode::Tutorial, "the second guided link starts on 1,2");
  if (o.size < 3)
    return R::refused(RefusalCode::TooShort,
                      "a link takes three tiles, this one " + std::to_string(o.size));
  if (tutorialStep_ == 2 && o.size < 9)
    return R::refused(RefusalCode::Tutorial, "the second guided link takes nine tiles");
  return true;
}

LinkPreview Battle::previewOf(const CellList& order, Counted* counted) const {
  Counted local;
  // Every colour is valued with the damage of the monster whose colour is linked.
  const PartyState* linked = memberOfColour(board_.tile(order[0]).colour);
  return previewLink(
      board_, order, linked ? linked->damageByLevel : 0.0f,
      [&](int32_t colour) { return memberOfColour(colour) != nullptr; },
      counted ? *counted : local);
}

Result<LinkPreview> Battle::preview(const Link& link) const {
  CellList order;
  Result<bool> ok = check(link, &order);
  if (!ok) return ok.refusal();
  return previewOf(order, nullptr);
}

void Battle::eat(const CellList& order, const LinkPreview& preview, Counted& counted,
                 MoveOutcome& out) {
  // Tiles under mud whose cover is going; they leave the board once the eating is over, each
  // counted once, however many times it was washed or eaten.
  CellList washing;
  auto removeCell = [&](Cell c) {
    const Tile t = board_.tile(c);
    if (t.state == Enums::TypeHexa::Freeze) {
      board_.setState(c, Enums::TypeHexa::Normal);
      ++totalRemoved_;
    } else if (t.state == Enums::TypeHexa::Mud) {
      if (!washing.contains(c)) washing.push(c);
    } else {
      board_.remove(c);
      ++totalRemoved_;
    }
  };
  auto eatCell = [&](Cell c, EventType type) {
    const Tile t = board_.tile(c);
    if (t.state == Enums::TypeHexa::Normal) counted.add(c, t.colour);
    Event e{type, c, t.colour, t.state};
    addEvent(out, e);
    if (type == EventType::LinkEaten) {
      for (const Cell n : board_.neighbours(c, false))
        if (board_.has(n) && board_.tile(n).state == Enums::TypeHexa::Mud && !washing.contains(n)) {
          washing.push(n);
          addEvent(out,
                   Event{EventType::MudWashed, n, board_.tile(n).colour, Enums::TypeHexa::Mud});
        }
    }
    removeCell(c);
  };
  for (const Cell c : order)
    eatCell(c, EventType::LinkEaten);
  if (!preview.shapeCells.empty()) {
    Event lights{EventType::ShapeLights, order[order.size - 1]};
    lights.value = int32_t(preview.shape);
    addEvent(out, lights);
    // The shape is eaten only when a cell of it still holds a tile not under mud.
    int32_t total = 0;
    for (const Cell c : preview.shapeCells)
      if (board_.has(c) && board_.tile(c).state != Enums::TypeHexa::Mud) ++total;
    if (total > 0)
      for (const Cell c : preview.shapeCells)
        if (board_.has(c)) eatCell(c, EventType::ShapeEaten);
  }
  for (const Cell c : washing) {
    addEvent(out, Event{EventType::MudGone, c, board_.tile(c).colour, Enums::TypeHexa::Mud});
    board_.remove(c);
    ++totalRemoved_;
  }
}

Result<MoveOutcome> Battle::apply(const Link& link) {
  CellList order;
  Result<bool> ok = check(link, &order);
  if (!ok) return ok.refusal();
  MoveOutcome out;
  out.move = int32_t(journal_.size()) + 1;
  out.events.reserve(128);
  out.cells.reserve(256);
  const int32_t removedBefore = totalRemoved_;
  if (tutorialStep_ != 0) {
    tutorialStep_ = tutorialStep_ == 1 ? 2 : 0;
    Event e{EventType::TutorialStep};
    e.value = tutorialStep_;
    addEvent(out, e);
  }
  Counted counted;
  const LinkPreview preview = previewOf(order, &counted);
  out.damage = preview.damage;
  eat(order, preview, counted, out);

  --turnsLeft_;
  Event spent{EventType::MoveSpent};
  spent.value = preview.damage;
  spent.extra = turnsLeft_;
  addEvent(out, spent);
  // Every counted colour's monster attacks; the last colour's carries the move's damage. A
  // move whose last colour has no monster (or that counted nothing) does not hit the boss.
  for (int32_t i = 0; i < counted.colours; ++i) {
    if (!memberOfColour(counted.colour[size_t(i)])) continue;
    Event a{EventType::Attack};
    a.colour = counted.colour[size_t(i)];
    a.value = counted.count[size_t(i)];
    a.extra = i + 1 == counted.colours ? 1 : 0;
    addEvent(out, a);
  }
  const bool hit =
      counted.colours > 0 && memberOfColour(counted.colour[size_t(counted.colours - 1)]);
  bool died = false, acts = false, skill = false;
  if (hit) {
    BossState& boss = bosses_[size_t(bossIndex_ - 1)];
    const int32_t before = boss.hp;
    boss.hp =
        int32_t(std::clamp<int64_t>(int64_t(boss.hp) - preview.damage, 0, std::max(0, boss.maxHp)));
    Event h{EventType::BossHit};
    h.boss = bossIndex_;
    h.value = preview.damage;
    h.extra = boss.hp;
    addEvent(out, h);
    ++boss.counter;
    Event c{EventType::BossCounter};
    c.boss = bossIndex_;
    c.value = boss.counter;
    c.extra = boss.threshold;
    addEvent(out, c);
    if (before > 0 && boss.hp == 0) {
      died = true;
      ++bossesKilled_;
      addEvent(out, Event{EventType::BossDied, {}, 0, Enums::TypeHexa::Normal, bossIndex_});
      const bool last = bossIndex_ >= bossCount();
      Event reward{EventType::Reward};
      reward.boss = bossIndex_;
      if (hasGiftExpStorage_) reward.value = giftExpStorage_;
      if (last) reward.extra = giftGold_;
      expStorage_ += reward.value;
      gold_ += reward.extra;
      addEvent(out, reward);
      if (last) decided_ = true;
    } else if (boss.hp > 0) {
      acts = true;
      // The boss decides now: its skill when the counter has just reached the threshold.
      skill = boss.counter == boss.threshold;
    }
  }
  settleAndRefill(out);
  endOfTurn(false, out);
  moveCheck(out);
  if (died) {
    if (decided_) {
      // As the game counts it, the boss index goes one past the last boss at the victory.
      ++bossIndex_;
      end(BattleStatus::Won, EndReason::LastBossDied, out);
    } else if (status_ == BattleStatus::Playing) {
      ++bossIndex_;
      addEvent(out, Event{EventType::BossEntered, {}, 0, Enums::TypeHexa::Normal, bossIndex_});
    }
  } else if (acts && status_ == BattleStatus::Playing) {
    bossAction(skill, out);
  }
  out.tilesRemoved = totalRemoved_ - removedBefore;
  journal_.push_back(link);
  out.stateHash = stateHash();
  moveHashes_.push_back(out.stateHash);
  return out;
}

}  // namespace qv::rules
