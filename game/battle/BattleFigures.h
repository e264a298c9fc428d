#pragma once

#include <string>

namespace qv {
class ComponentRegistry;
class ObjectTemplate;
class TemplateStore;
class Transform;
}  // namespace qv
class HeroController;

// Making battle figures from their templates, and the figure components templates may name.
class BattleFigures {
 public:
  BattleFigures() = delete;

  // The figure made from tmpl under parent, or null with an error logged when the template is
  // missing, does not build, or carries no figure: the battle then goes on without it.
  static HeroController* CreateFigure(const qv::TemplateStore& store,
                                      const qv::ObjectTemplate* tmpl, const std::string& name,
                                      qv::Transform* parent);

  // Readies a figure for the rewards popup's row: its skeleton (drawn for the battlefield) at
  // `skeletonScale`, everything on the popup's sorting layer. Null stays null.
  static HeroController* ForPopup(HeroController* figure, float skeletonScale);

  // "PetController", "BossController" and "TargetPoint" with their editor fields.
  static void RegisterComponents(qv::ComponentRegistry& registry);
};
