/*
 * Shows an idle player the longest link on the board as a glow that runs along its tiles. update()
 * drives it each frame: a changed touch count or a refusal from MayHint() zeroes the idle time and
 * hides the glows, otherwise the time adds up until show() fetches a path. From then on cycle_ is
 * the one clock, and stepSeconds(), GlowOf() and draw() derive each tile's brightness and size
 * from it. Slot i of glows_ belongs to tile i of path_, and the glow objects are kept between
 * hints for reuse.
 */
#include "game/battle/BattleHint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/GameManager.h"
#include "game/battle/PopUpEndGame.h"
#include "game/board/HexaController.h"
#include "game/board/UtilitiesBoard.h"
#include "game/rules/LinkFinder.h"
#include "game/services/GameSettings.h"
#include "game/services/PopUpController.h"

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

BattleHint* BattleHint::Create(GameManager* manager) {
  qv::GameObject* go = qv::GameObject::create("BattleHint", &manager->transform());
  auto* hint = go->addComponent<BattleHint>();
  hint->manager = qv::ObjRef<GameManager>(manager);
  return hint;
}

std::string BattleHint::GlowSprite(int32_t colour) {
  return GameSettings::TilePicturePrefix() + "hint_" + std::to_string(colour);
}

// The null check on the manager has to stay first, since the later tests read through it. `why` is
// optional; it gets the first reason that applies and is cleared when a hint is allowed.
bool BattleHint::MayHint(std::string* why) const {
  auto no = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  const GameManager* m = manager.get();
  if (!m) return no("no battle");
  if (!GameSettings::Hint()) return no("switched off in the settings");
  if (m->isEndGame) return no("the battle is over");
  if (m->stepTutorial != 0) return no("the tutorial runs");
  if (m->TurnPending()) return no("a move resolves or the boss takes its turn");
  if (!m->AllowAction || m->isMoving || m->isDragging) return no("no move can start now");
  if (!m->dicPathTween.empty() || m->Reshuffling() || m->BoardBusy()) return no("tiles fall");
  if (m->popUp && m->popUp->gameObject()->activeInHierarchy()) return no("a popup is open");
  if (const PopUpController* popups = PopUpController::Instance(); popups && !popups->CanAction())
    return no("a popup is open");
  if (why) why->clear();
  return true;
}

void BattleHint::update() {
  GameManager* m = manager.get();
  if (!m) return;
  // Any press on the board ends the hint and starts the idle time afresh.
  if (m->TouchCount() != touches_) {
    touches_ = m->TouchCount();
    idle_ = 0;
    hide();
  }
  if (!MayHint()) {
    idle_ = 0;
    hide();
    return;
  }
  const float dt = qv::Time::unscaledDeltaTime();
  // When show() finds no link, idle_ stays past the limit and the search runs again on the next
  // frame.
  idle_ += dt;
  if (!showing_) {
    if (idle_ >= kIdleSeconds) show();
    return;
  }
  cycle_ += dt;
  // Subtracting keeps the remainder, so 3.1 s becomes 0.1 s and the rhythm does not drift; the
  // loop copes with a frame longer than a whole cycle.
  while (cycle_ >= kRepeatSeconds)
    cycle_ -= kRepeatSeconds;
  draw();
}

void BattleHint::onDisable() {
  hide();
}

void BattleHint::show() {
  GameManager* m = manager.get();
  const qv::rules::Board board = m->RulesBattle() ? m->RulesBattle()->board() : m->snapshot();
  path_ = qv::rules::LinkFinder::longest(board);
  if (path_.size() < 3) return;  // no link: the move check reshuffles, nothing to hint
  colour_ = board.tile(path_.front()).colour;
  showing_ = true;
  cycle_ = 0;
  std::shared_ptr<qv::Sprite> sprite;
  // The name with the palette's prefix is tried first, then the plain "hint_" name.
  if (m->GamePlayAtlas) {
    sprite = m->GamePlayAtlas->getSprite(GlowSprite(colour_));
    if (!sprite) sprite = m->GamePlayAtlas->getSprite("hint_" + std::to_string(colour_));
  }
  for (size_t i = 0; i < path_.size(); ++i) {
    // Fills a missing slot or one whose object is gone, in place, so that indices still match the
    // path.
    if (i >= glows_.size() || !glows_[i]) {
      qv::GameObject* go = qv::GameObject::create("HintGlow", m->transformGrid);
      go->addComponent<qv::SpriteRenderer>();
      if (i >= glows_.size())
        glows_.emplace_back(go);
      else
        glows_[i] = qv::ObjRef<qv::GameObject>(go);
    }
    qv::GameObject* go = glows_[i].get();
    auto* sr = go->getComponent<qv::SpriteRenderer>();
    sr->sprite = sprite;
    sr->setSortingOrder(kSortingOrder);
    go->transform().setLocalPosition(UtilitiesBoard::GetCellPosition(path_[i].x, path_[i].y));
  }
  draw();
}

// Must cover all glows, not just the path's: draw() stops at the end of path_, so a shorter link
// would leave older glows lit.
void BattleHint::hide() {
  showing_ = false;
  cycle_ = 0;
  path_.clear();
  for (auto& glow : glows_)
    if (glow) glow->setActive(false);
}

float BattleHint::stepSeconds() const {
  // The whole pulse fits in one cycle, however long the link.
  if (path_.size() < 2) return kStepSeconds;
  // Up to 21 tiles step at 0.12 s. With 26 tiles the step is 2.5 / 25 = 0.1 s, so the last glow
  // starts at 2.5 s and ends with the cycle at 3 s.
  return std::min(kStepSeconds, (kRepeatSeconds - kGlowSeconds) / float(path_.size() - 1));
}

float BattleHint::GlowOf(size_t i) const {
  if (!showing_ || i >= path_.size()) return 0;
  // Tile i lights up i steps after the first. The half sine below rises from 0 to full alpha at
  // 0.25 s and falls back to 0 at 0.5 s.
  const float local = cycle_ - stepSeconds() * float(i);
  if (local < 0 || local >= kGlowSeconds) return 0;
  return kGlowAlpha * std::sin(kPi * local / kGlowSeconds);
}

void BattleHint::draw() {
  GameManager* m = manager.get();
  for (size_t i = 0; i < path_.size() && i < glows_.size(); ++i) {
    qv::GameObject* go = glows_[i].get();
    if (!go) continue;
    const float alpha = GlowOf(i);
    go->setActive(alpha > 0);
    if (alpha <= 0) continue;
    const float local = cycle_ - stepSeconds() * float(i);
    const HexaController* tile = m ? m->at(path_[i].x, path_[i].y) : nullptr;
    const qv::Vec2 rest = tile ? tile->GetDefaultScale() : qv::Vec2{1, 1};
    // Swells steadily while the alpha rises and falls: 1.15 times the tile's resting scale at 0.25
    // s, close to 1.3 at the end.
    const float grow = 1 + kGlowGrowth * local / kGlowSeconds;
    go->transform().setLocalScale({rest.x * grow, rest.y * grow, 1});
    go->getComponent<qv::SpriteRenderer>()->color = qv::Color(1, 1, 1, alpha);
  }
}
