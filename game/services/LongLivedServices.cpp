/*
 * Makes each long-lived controller that has no live instance yet, so repeated calls add nothing.
 * The download client and cache go to the scene loader alone; a start-up controller made here gets
 * neither and creates its own on first use.
 */
#include "game/services/LongLivedServices.h"

#include "engine/core/GameObject.h"
#include "game/services/AdvertisingController.h"
#include "game/services/AnalyticsController.h"
#include "game/services/MainGameController.h"
#include "game/services/PopUpController.h"
#include "game/services/SceneController.h"

void LongLivedServices::Create(std::shared_ptr<qv::HttpClient> http,
                               std::shared_ptr<qv::BundleCache> cache) {
  if (!MainGameController::Instance())
    qv::GameObject::create("MainGameController")->addComponent<MainGameController>();
  if (!SceneController::Instance()) SceneController::Create(std::move(http), std::move(cache));
  if (!PopUpController::Instance()) PopUpController::Create();
  if (!AdvertisingController::Instance()) AdvertisingController::Create();
  if (!AnalyticsController::Instance()) AnalyticsController::Create();
}
