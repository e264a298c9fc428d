#pragma once

namespace qv {
class ComponentRegistry;
}

// Registers the components of the scene loader, the pool, the alert, the mask, advertising and
// analytics with their template fields, so scene descriptions and templates can hold them.
// References (texts, buttons, the bar's fill) point inside the template that declares the
// component.
class ServiceComponents {
 public:
  ServiceComponents() = delete;
  static void Register(qv::ComponentRegistry& registry);
};
