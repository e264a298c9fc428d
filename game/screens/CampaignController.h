#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjRef.h"
#include "engine/core/Singleton.h"
#include "engine/input/PointerHandlers.h"

class TemplatePoolFactory;
namespace qv {
class AssetLibrary;
class GameObject;
class Sprite;
class SpriteRenderer;
class TextMesh;
class Transform;
}  // namespace qv
class MapView;
class MaskHandleEvent;
class Node;
class PopupNode;
class TutorialNewbie;

// The campaign map: two wide pages of nodes that scroll sideways with inertia, change page at
// their ends, centre the player's present node and open the node popup on a tap. Put it on any
// object; it builds its pages, nodes and badge under that object when it is created.
class CampaignController : public qv::Singleton<CampaignController>,
                           public qv::IPointerDownHandler,
                           public qv::IPointerUpHandler,
                           public qv::IBeginDragHandler,
                           public qv::IDragHandler,
                           public qv::IEndDragHandler {
 public:
  enum class TypeDrag : int32_t { None = 0, Next = 1, Pre = 2 };
  static constexpr int32_t MAX_MAP_VIEW = 2;
  static constexpr int32_t kNodesPerPage = 12;
  // World units per map unit at map scale 1: map units are the home interface's canvas units
  // (HomeLayout), so the design width (1536) fills a phone's screen and a wide screen shows
  // more of the map (the main camera's screen; a 540 x 960 one without a camera).
  static float WorldPerMapUnit();
  // The screen's width in map units at map scale 1 (1536 where the design width fills it).
  static float VisibleMapWidth();
  // The value the map was built with.
  float worldPerMapUnit = 0.0f;

  CampaignController() { isDontDestroyOnLoad = false; }

  qv::Transform* mapContainer = nullptr;
  std::vector<MapView*> mapViews;
  std::function<Node*(qv::Transform* parent)> PrefabNode;
  float maxWorldX = 0.0f;
  float minWorldX = 0.0f;
  bool isMouseUp = true;
  PopupNode* popupNode = nullptr;
  qv::Vec2 pointerPositionDrag;
  qv::Vec2 pointerPositionDown;
  float offsetInertia = 5.0f;
  float avgInertia = 0.0f;
  qv::Vec2 localPosition;
  int32_t currentPage = 1;
  bool enableAcceleration = true;
  int32_t maxWidth = 4096;
  TypeDrag typeDrag = TypeDrag::None;
  bool enableDrag = false;
  qv::ObjRef<Node> nodeToCenter;
  int32_t countCheckPosition = 0;
  float rangeIsCenter = 0.2f;
  float offsetMove = 50.0f;
  qv::SpriteRenderer* iconBlock = nullptr;
  qv::TextMesh* textStatus = nullptr;
  std::function<TutorialNewbie*()> prefabTutorialNewbie;
  qv::ObjRef<TutorialNewbie> tutorialNewbie;
  int32_t maxPage = 1;

  // --- links to the home screen (set by whoever places the map) ---
  // The home's event mask behind the popup; none: no mask.
  MaskHandleEvent* eventMask = nullptr;
  // Where the popup's play button sits (the tutorial points at it); none: below the centre.
  qv::Transform* dockTutorial = nullptr;
  // Loads the battle scene; by default through the scene controller.
  std::function<void()> playGame;
  // Shows the tutorial's line for its current step (empty: none); by default the home
  // screen's caption.
  std::function<void(const std::string&)> tutorialCaption;
  // Finds a picture by bundle key ("" = main atlas) and name; none: pictures stay empty.
  std::function<std::shared_ptr<qv::Sprite>(const std::string& bundle, const std::string& name)>
      spriteLoader;
  // Reads pictures from a loaded asset library: the main atlas by frame, else textures by name.
  static std::function<std::shared_ptr<qv::Sprite>(const std::string&, const std::string&)>
  SpritesFrom(std::shared_ptr<const qv::AssetLibrary> library);
  // Copies boss figures out of their bundles for the nodes.
  TemplatePoolFactory& bossTemplates();
  // Copies them with this factory instead (one that knows the figures' components and art).
  void setBossTemplates(std::shared_ptr<TemplatePoolFactory> factory) {
    bossTemplates_ = std::move(factory);
  }
  // A badge object placed by the home scene (shown and hidden instead of the built one).
  qv::GameObject* objLockChapter = nullptr;
  // Another overlay that blocks the tabs while it exists (set by the home screen).
  qv::ObjRef<qv::GameObject> objTutorial;
  // Name of the badge picture chosen last.
  std::string iconBlockSpriteName;

  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override;

  // Shows and hides the map view (tabs).
  void Show();
  void Hide();
  void HideLockChapter() { HideIconBlock(); }

  void OnClickNode(int32_t node);
  void HidePopupNode();
  void OnPlayGame(int32_t node, const std::vector<int32_t>& listNode, int32_t turnOfGame);
  void ReloadCampaign();
  void HideIconBlock();
  void ReloadMapByEdit();
  bool CheckBlockClickByTutorial() const;
  qv::Vec2 GetLocalPositionMap() const;
  void InitBlock(float posY, float scaleY) {
    (void)posY;
    (void)scaleY;
  }

  // Pointer input on the map (nodes pass their presses on too).
  void onPointerDown(const qv::PointerEventData& data) override;
  void onPointerUp(const qv::PointerEventData& data) override;
  void onBeginDrag(const qv::PointerEventData& data) override;
  void onDrag(const qv::PointerEventData& data) override;
  void onEndDrag(const qv::PointerEventData& data) override;
  void mapPointerDown(qv::Vec2 screen);
  void mapDrag(qv::Vec2 screen);
  void mapPointerUp();

  // The node popup's side of the link.
  void initPopup(int32_t node);
  bool isClickPopup() const;
  void clearClickPopup();
  // The popup's object, or null.
  qv::GameObject* popupObject() const;
  // Node number the popup was last filled for (0: never).
  int32_t popupNodeFilled = 0;

  // The map's steps, run by the routines above and callable one by one from tests: the scroll
  // range of the current page, the nodes of every page, scrolling to the present node, turning
  // the page, the locked-chapter badge, centring a node, and opening a node's popup.
  void setRange();
  void initMap();
  // Lays each page's road through its map points (initMap does, after the nodes).
  void layRoads();
  // Shows the current page's road (all: every page's, while a page turns).
  void showRoads(bool all);
  void moveToPresent(bool force);
  void showChangePage(bool force, std::function<void()> onComplete, float time);
  void showIconBlock();
  void showNodeToCenter();
  void showPopupNode(int32_t node);

  // World position of the tutorial dock.
  qv::Vec3 dockTutorialPosition() const;
  qv::GameObject* iconBlockParent() const;
  std::shared_ptr<qv::Sprite> loadSprite(const std::string& bundle, const std::string& name) const;

 private:
  void buildDefaultMap();
  void placeTutorial();
  // The content's line for a tutorial step (GameTexts key), through tutorialCaption.
  void showTutorialCaption(const char* key);
  MaskHandleEvent* homeMask() const;
  void placeContainer();
  // Widens the page pictures and lock shades so that they cover what the screen shows over the
  // whole scroll range (`visible`: the screen's width in the map's units).
  void fitBackgrounds(float visible);
  float percentOfRange() const;
  MapView* currentView() const;
  void orderBackgrounds();
  qv::GameObject* badge_ = nullptr;
  std::vector<qv::SpriteRenderer*> backPictures_;
  std::shared_ptr<TemplatePoolFactory> bossTemplates_;
};
