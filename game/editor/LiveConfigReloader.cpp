/*
 * Watches the client's configuration counter at the end of each frame and refreshes the campaign
 * map and the open node form when it moves.
 */
#include "game/editor/LiveConfigReloader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/editor/EditorHelper.h"
#include "game/editor/NodeEditor.h"
#include "game/screens/CampaignController.h"
#include "game/services/GameServerClient.h"

LiveConfigReloader* LiveConfigReloader::Create() {
  qv::GameObject* object = qv::GameObject::create("LiveConfigReloader");
  return object->addComponent<LiveConfigReloader>();
}

void LiveConfigReloader::lateUpdate() {
  GameServerClient* client = GameServerClient::Instance();
  if (!client) return;
  const int count = client->CountConfig;
  // The lists of the login come before anything shows them.
  if (seen_ < 0 || !client->IsReconnect) {
    seen_ = count;
    return;
  }
  if (count == seen_) return;
  seen_ = count;
  ++refreshes_;
  qv::Log::info("configuration refreshed by the server");
  if (CampaignController* map = CampaignController::Instance()) map->ReloadMapByEdit();
  EditorHelper* editor = EditorHelper::Instance();
  NodeEditor* form = editor ? editor->NodeEditor : nullptr;
  // A hidden form is left alone, because EditNode would activate it. The node and boss on show are
  // kept.
  if (form && form->gameObject()->activeInHierarchy() && form->currentNode > 0) {
    form->EditNode(form->currentNode, form->currentIndexBoss);
  }
}
