#pragma once

// Small battle figures for the end-to-end battles, in place of the content's templates: a boss or
// pet on the figure tests' skeleton (figuretest::skeletonJson), with its sorting group and the
// start points of its projectiles.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SortingGroup.h"
#include "game/battle/BossController.h"
#include "game/battle/HeroController.h"
#include "game/battle/PetController.h"

namespace qv::e2e {

inline HeroController* makeTestFigure(const std::string& name, bool boss, Transform* parent,
                                      const std::shared_ptr<const SkeletonData>& skeleton) {
  GameObject* go = GameObject::create(name, parent);
  go->addComponent<SortingGroup>();
  auto* anim = GameObject::create("Spine", &go->transform())->addComponent<SkeletonAnimation>();
  anim->setSkeletonData(skeleton);
  HeroController* figure = boss ? static_cast<HeroController*>(go->addComponent<BossController>())
                                : go->addComponent<PetController>();
  figure->skeletonAnimation = anim;
  figure->heroSortingGroup = go->getComponent<SortingGroup>();
  figure->sourceProject = &GameObject::create("SourceProject", &go->transform())->transform();
  figure->sourceProjectSkill =
      &GameObject::create("SourceProjectSkill", &go->transform())->transform();
  return figure;
}

// For GameManager::figureMaker: every figure of the battle made as above.
inline auto testFigureMaker(std::shared_ptr<const SkeletonData> skeleton) {
  return [skeleton = std::move(skeleton)](const std::string& name, int32_t, bool boss,
                                          Transform* parent) {
    return makeTestFigure(name, boss, parent, skeleton);
  };
}

}  // namespace qv::e2e
