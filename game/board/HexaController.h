/*
 * Declares the state a board tile carries and the calls that change it. TypeHexa is the value the
 * inline tests hang on: CanLink and CheckRemoveComplete both read it and nothing else. Ice and mud
 * are declared as two parallel sets, each with a cover object, an animation, an idle routine, an
 * appear effect and a removing flag, so a change to one kind usually has a counterpart in the
 * other. Pointer events arrive through the four handler interfaces, and the engine drives the tile
 * through awake, fixedUpdate and onDisable.
 */
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Routine.h"
#include "engine/input/PointerHandlers.h"
#include "engine/tween/TweenHandle.h"
#include "game/shared/Enums.h"

namespace qv {
// Forward declarations are enough because this header uses these types only as pointers,
// references or ObjRef arguments; code that reaches into them needs their full headers.
class GameObject;
class SpriteRenderer;
class Transform;
struct TrackEntry;
}  // namespace qv
class GameLogicBasic;
class CoverAnimation;

// One tile of the board: its cell, colour, state and covers, its pictures, focus pulse and shake.
class HexaController : public qv::Component,
                       public qv::IPointerDownHandler,
                       public qv::IPointerUpHandler,
                       public qv::IPointerEnterHandler,
                       public qv::IDragHandler {
 public:
  static constexpr int32_t ACTIVE_SKILL_LEVEL_1 = 5;
  static constexpr int32_t ACTIVE_SKILL_LEVEL_2 = 7;
  static constexpr int32_t ACTIVE_SKILL_LEVEL_3 = 9;

  int32_t GridX = 0, GridY = 0;
  int32_t Branch = 1;
  qv::Vec2 defaultScale{1, 1};
  GameLogicBasic* gameLogicBasic = nullptr;
  qv::Transform* transformSprite = nullptr;
  qv::SpriteRenderer* spriteImage = nullptr;
  int32_t gCost = 0;
  HexaController* parentHex = nullptr;
  bool runShake = false;
  int32_t frameShake = 0;
  float ratioShake = 0;
  qv::TweenHandle tweenScaleToFocus;
  qv::TweenHandle tweenScaleToDefault;  // kept for the templates; nothing runs it
  qv::ObjRef<qv::GameObject> GoFreeze, GoMud;
  // A new tile starts as Normal, so before any other type is set CanLink() and
  // CheckRemoveComplete() are both true.
  Enums::TypeHexa TypeHexa = Enums::TypeHexa::Normal;
  CoverAnimation* freezeAnimation = nullptr;
  CoverAnimation* mudAnimation = nullptr;
  qv::RoutineHandle coroutineIdleIce, coroutineIdleMud;
  qv::ObjRef<qv::GameObject> goEffectAppearIce, goEffectAppearMud;
  // The cell label of the template; emptied every frame.
  qv::Component* textMeshPro = nullptr;

  void InitData(int32_t gridX, int32_t gridY, int32_t branch, GameLogicBasic* board,
                Enums::TypeHexa typeHexa);
  void setPosition(qv::Vec3 position);
  void setDefaultScale(qv::Vec2 scale);
  qv::Vec2 GetDefaultScale() const { return defaultScale; }
  void showImage(const std::string& prefix);
  void ChangeColorHex(bool isBlack);
  void SetToTop();
  void ScaleToFocus();
  void ScaleToDefault();
  void RunShake();
  void StopShake(bool isDefault);
  void ShowEffectScaleDrop();
  void InvisibleImage();
  void VisibleImage();
  void CheckMask();
  // A Freeze tile can still be linked although it is covered; a tile of any type other than these
  // two is refused.
  bool CanLink() const {
    return TypeHexa == Enums::TypeHexa::Normal || TypeHexa == Enums::TypeHexa::Freeze;
  }
  std::string GetTrace() const;
  // Sets the cell and names the object after it.
  void SetCell(int32_t x, int32_t y);

  // Covers.
  void FreezeHex();
  void RemoveFreeze();
  void MudHex(bool isBossCreate);
  void RemoveMudHex();
  // Tests the type alone, so a tile that was never frozen also counts as complete.
  bool CheckRemoveComplete() const { return TypeHexa != Enums::TypeHexa::Freeze; }
  qv::Routine ItemStateIdleIce();
  qv::Routine ItemStateIdleMud();

  // Read back by tests and tools: the picture on show ("3", "3_1", "3_2") and whether it shows.
  const std::string& ImageName() const { return imageName_; }
  bool ImageVisible() const;
  int SortingOrder() const;
  qv::Color ImageColor() const;

  void onPointerDown(const qv::PointerEventData& data) override;
  void onPointerUp(const qv::PointerEventData& data) override;
  void onPointerEnter(const qv::PointerEventData& data) override;
  void onDrag(const qv::PointerEventData& data) override;

 protected:
  void awake() override;
  void fixedUpdate() override;
  void onDisable() override;

 private:
  void onIceComplete(const qv::TrackEntry& entry);
  void onMudComplete(const qv::TrackEntry& entry);
  void onIceDisappearEnd();
  void onMudDisappearEnd();
  void setSortingOrder(int order);
  void findSprite();

  // ImageName() hands this string out by reference, so a caller that keeps the name longer than
  // the tile lives needs its own copy.
  std::string imageName_;
  bool iceRemoving_ = false, mudRemoving_ = false;
  bool imageVisible_ = true;
};
