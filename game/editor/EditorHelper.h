#pragma once

#include "engine/core/Singleton.h"

namespace qv {
class GameObject;
}
class NodeEditor;

// The node editor's canvas: the form and the editor's own view of world figures (the camera
// that draws the boss on the "Editor" layer inside the form). Kept across scene changes; its
// parent object is active only when the build offers the editor.
class EditorHelper : public qv::Singleton<EditorHelper> {
 public:
  // Builds the editor (hidden) and hands it to the start-up controller: its canvas, the form's
  // entry point and ShowGUI. The parent is activated when the controller's ShowEditor is set.
  static EditorHelper* Create();

  // The editor's view of world figures (a WorldView element over the form's boss area).
  qv::GameObject* CameraEditor = nullptr;
  ::NodeEditor* NodeEditor = nullptr;

  void ShowGUI();
  void HideGUI();

  static constexpr int kSortingOrder = 900;  // above the screens, below loading and alerts

  // The editor's root object (not its canvas) is the one kept across scene changes.
  EditorHelper() { isDontDestroyOnLoad = false; }

 protected:
  void awake() override;
};
