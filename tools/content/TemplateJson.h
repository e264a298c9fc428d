#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

namespace qv::content {

// Builds the JSON of one object of a template: name, transform, flags, components, children.
class TemplateJson {
 public:
  explicit TemplateJson(std::string name);
  // A child made from another template.
  static TemplateJson nested(const std::string& templateName, const std::string& name = {});

  TemplateJson& at(double x, double y, double z = 0);
  TemplateJson& rotate(double zDegrees);
  TemplateJson& scale(double x, double y, double z = 1);
  TemplateJson& scale(double s) { return scale(s, s, s); }
  TemplateJson& inactive();
  TemplateJson& tag(const std::string& tag);
  TemplateJson& component(const std::string& type,
                          nlohmann::json fields = nlohmann::json::object());
  TemplateJson& sprite(const std::string& atlasSprite, const std::string& layer, int order,
                       const std::string& color = {});
  TemplateJson& child(const TemplateJson& child);

  const nlohmann::json& json() const { return node_; }
  // The whole template file: {"name": ..., "root": ...}.
  nlohmann::json file() const;

  static nlohmann::json ref(const std::string& path) { return {{"object", path}}; }
  static nlohmann::json ref(const std::string& path, const std::string& component) {
    return {{"object", path}, {"component", component}};
  }

 private:
  nlohmann::json node_;
};

}  // namespace qv::content
