/*
 * Turns the record of a move into JSON, with stable text names for the event types. Events do not
 * own their paths: each holds a start and a size into one cell list shared by the whole outcome.
 * An event can therefore be read only together with the outcome that holds it. The JSON output
 * resolves those ranges, so its reader gets complete paths.
 */
#include "game/rules/Event.h"

#include "game/rules/StateHash.h"

namespace qv::rules {

const char* eventTypeName(EventType type) {
  // There is no default case, so compilers that check enum switches can point out a new event type
  // without a name. The return after the switch serves values outside the enum.
  switch (type) {
    case EventType::TutorialStep:
      return "tutorial_step";
    case EventType::LinkEaten:
      return "link_eaten";
    case EventType::MudWashed:
      return "mud_washed";
    case EventType::ShapeLights:
      return "shape_lights";
    case EventType::ShapeEaten:
      return "shape_eaten";
    case EventType::MudGone:
      return "mud_gone";
    case EventType::MoveSpent:
      return "move_spent";
    case EventType::Attack:
      return "attack";
    case EventType::BossHit:
      return "boss_hit";
    case EventType::BossCounter:
      return "boss_counter";
    case EventType::BossDied:
      return "boss_died";
    case EventType::Reward:
      return "reward";
    case EventType::TileFell:
      return "tile_fell";
    case EventType::TileAdded:
      return "tile_added";
    case EventType::EndOfTurn:
      return "end_of_turn";
    case EventType::MudSpread:
      return "mud_spread";
    case EventType::WallTurn:
      return "wall_turn";
    case EventType::NoMove:
      return "no_move";
    case EventType::Reshuffled:
      return "reshuffled";
    case EventType::Stuck:
      return "stuck";
    case EventType::BossEntered:
      return "boss_entered";
    case EventType::BossAction:
      return "boss_action";
    case EventType::TileFrozen:
      return "tile_frozen";
    case EventType::TileMudded:
      return "tile_mudded";
    case EventType::WallPlaced:
      return "wall_placed";
    case EventType::HealTaken:
      return "heal_taken";
    case EventType::BossHealed:
      return "boss_healed";
    case EventType::PlayerHit:
      return "player_hit";
    case EventType::BattleEnded:
      return "battle_ended";
  }
  return "unknown";
}

std::vector<Cell> MoveOutcome::path(const Event& e) const {
  std::vector<Cell> out;
  // The second test stops at the end of the shared list, so a range that runs past it gives a
  // shorter path. A start of 4 with size 3 gives cells 4, 5 and 6.
  for (uint32_t i = 0; i < e.pathSize && e.pathBegin + i < cells.size(); ++i)
    out.push_back(cells[e.pathBegin + i]);
  return out;
}

nlohmann::json MoveOutcome::toJson() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Event& e : events) {
    nlohmann::json j = {{"type", eventTypeName(e.type)}};
    if (e.cell.valid()) j["cell"] = {e.cell.x, e.cell.y};
    // From here on, fields at their default are left out, and a reader must take a missing key as
    // that default. A hit that leaves a boss with 0 HP, for example, has no "extra".
    if (e.colour) j["colour"] = e.colour;
    if (e.state != Enums::TypeHexa::Normal) j["state"] = int32_t(e.state);
    if (e.boss) j["boss"] = e.boss;
    if (e.value) j["value"] = e.value;
    if (e.extra) j["extra"] = e.extra;
    // The path is written out as [x, y] pairs; the start and size stay internal, as they mean
    // nothing without the shared list.
    if (e.pathSize) {
      nlohmann::json p = nlohmann::json::array();
      for (const Cell& c : path(e))
        p.push_back({c.x, c.y});
      j["path"] = p;
    }
    list.push_back(j);
  }
  // The hash goes out as text, so a reader that holds numbers as doubles cannot round its 64 bits.
  return {{"move", move},
          {"damage", damage},
          {"tiles_removed", tilesRemoved},
          {"hash", StateHash::hex(stateHash)},
          {"events", list}};
}

}  // namespace qv::rules
