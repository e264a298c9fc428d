/*
 * Assembles one template object as a JSON tree held in node_. The constructor or nested() starts
 * it with a name, the chained setters write single keys, component() and child() append to arrays,
 * and file() wraps the finished tree as a template file.
 */
#include "tools/content/TemplateJson.h"

namespace qv::content {

TemplateJson::TemplateJson(std::string name) {
  node_ = {{"name", std::move(name)}};
}

TemplateJson TemplateJson::nested(const std::string& templateName, const std::string& name) {
  TemplateJson t(name.empty() ? templateName : name);
  t.node_["template"] = templateName;
  return t;
}

TemplateJson& TemplateJson::at(double x, double y, double z) {
  node_["position"] = {x, y, z};
  return *this;
}

TemplateJson& TemplateJson::rotate(double zDegrees) {
  node_["rotation"] = {0, 0, zDegrees};
  return *this;
}

TemplateJson& TemplateJson::scale(double x, double y, double z) {
  node_["scale"] = {x, y, z};
  return *this;
}

TemplateJson& TemplateJson::inactive() {
  node_["active"] = false;
  return *this;
}

TemplateJson& TemplateJson::tag(const std::string& tag) {
  node_["tag"] = tag;
  return *this;
}

TemplateJson& TemplateJson::component(const std::string& type, nlohmann::json fields) {
  // The first push_back turns the absent entry from null into an array, so an object without
  // components has no such key.
  node_["components"].push_back({{"type", type}, {"fields", std::move(fields)}});
  return *this;
}

TemplateJson& TemplateJson::sprite(const std::string& atlasSprite, const std::string& layer,
                                   int order, const std::string& color) {
  nlohmann::json fields = {
      {"sprite", atlasSprite}, {"sortingLayer", layer}, {"sortingOrder", order}};
  if (!color.empty()) fields["color"] = color;
  return component("SpriteRenderer", fields);
}

TemplateJson& TemplateJson::child(const TemplateJson& child) {
  // Stores a copy: finish the child first, as later changes to it do not reach the parent.
  node_["children"].push_back(child.node_);
  return *this;
}

nlohmann::json TemplateJson::file() const {
  return {{"name", node_["name"]}, {"root", node_}};
}

}  // namespace qv::content
