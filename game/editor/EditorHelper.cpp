/*
 * Builds the hidden editor canvas, places the node form and the boss view on it, and connects them
 * to the start-up controller. The controller receives callbacks that open the form for a node or
 * show the canvas, and the form's close request comes back through HandleClose to HideGUI. Two
 * switches decide visibility: the root follows ShowEditor, and the canvas follows ShowGUI and
 * HideGUI.
 */
#include "game/editor/EditorHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/WorldView.h"
#include "game/editor/LiveConfigReloader.h"
#include "game/editor/NodeEditor.h"
#include "game/services/MainGameController.h"

namespace {

qv::RectTransform* rectOf(qv::GameObject* object) {
  auto* rect = object->getComponent<qv::RectTransform>();
  return rect ? rect : object->addComponent<qv::RectTransform>();
}

}  // namespace

EditorHelper* EditorHelper::Create() {
  qv::GameObject* root = qv::GameObject::create("Editor");
  // awake wires HandleClose only if NodeEditor is set, and that happens after addComponent below.
  // The root is therefore inactive while the parts are put together.
  root->setActive(false);
  qv::GameObject* canvasObject = qv::GameObject::create("CanvasEditor", &root->transform());
  canvasObject->addComponent<qv::Canvas>()->sortingOrder = kSortingOrder;
  rectOf(canvasObject)->setStretch();
  auto* helper = canvasObject->addComponent<EditorHelper>();
  helper->NodeEditor = NodeEditor::Build(canvasObject->transform());

  // The boss stands in the form's upper right, drawn after (above) the form's panel.
  qv::GameObject* view = qv::GameObject::create("CameraEditor", &canvasObject->transform());
  qv::RectTransform* area = rectOf(view);
  area->setFixed({0, 1}, {480, 480}, {1260, -840});
  area->pivot = {0.5f, 0.5f};
  view->addComponent<qv::WorldView>();
  qv::GameObject* holder = qv::GameObject::create("BossTransform", &view->transform());
  holder->transform().setLocalPosition({0, -180, 0});
  helper->CameraEditor = view;
  helper->NodeEditor->BossTransform = &holder->transform();

  // Open maps and forms refill when the server sends new records (an editor's save).
  if (!LiveConfigReloader::Instance()) LiveConfigReloader::Create();

  MainGameController* main = MainGameController::Instance();
  canvasObject->setActive(false);
  if (main) {
    main->canvasEditor = canvasObject;
    // The controller may hold these callbacks longer than the editor lives, so they go through an
    // ObjRef and do nothing once it yields null.
    qv::ObjRef<EditorHelper> self(helper);
    // EditNode activates the form's own object but not the canvas around it; that takes ShowGUI.
    main->EditNode = [self](int32_t node, int32_t boss) {
      if (EditorHelper* h = self.get(); h && h->NodeEditor) h->NodeEditor->EditNode(node, boss);
    };
    main->ShowEditorGUI = [self] {
      if (EditorHelper* h = self.get()) h->ShowGUI();
    };
  }
  helper->HideGUI();
  // Without a controller the root stays inactive and no callbacks are installed.
  root->setActive(main && main->ShowEditor);
  qv::dontDestroyOnLoad(root);
  return helper;
}

void EditorHelper::awake() {
  qv::Singleton<EditorHelper>::awake();
  qv::ObjRef<EditorHelper> self(this);
  if (NodeEditor) {
    NodeEditor->HandleClose = [self] {
      if (EditorHelper* h = self.get()) h->HideGUI();
    };
  }
}

void EditorHelper::ShowGUI() {
  gameObject()->setActive(true);
  if (CameraEditor) CameraEditor->setActive(true);
}

void EditorHelper::HideGUI() {
  gameObject()->setActive(false);
  if (CameraEditor) CameraEditor->setActive(false);
}
