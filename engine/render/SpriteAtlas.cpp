/*
 * Turns an atlas description in JSON, plus its page image, into a SpriteAtlas. loadFile() and
 * loadMemory() take the same path: the header is checked first because it names the page, the page
 * is then loaded because its size bounds the frames, and the frames are parsed last into the new
 * atlas. The first fault stops the load; its reason travels up through the why string to fail(),
 * and the caller gets null rather than a partly filled atlas.
 */
#include "engine/render/SpriteAtlas.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace qv {

namespace {

using nlohmann::json;

// Returns null so that a loader can log, report and leave in one statement. The message goes to
// the log even when error is null.
std::shared_ptr<SpriteAtlas> fail(const std::string& source, const std::string& why,
                                  std::string* error) {
  std::string message = "atlas " + source + ": " + why;
  Log::error(message);
  if (error) *error = message;
  return nullptr;
}

// Reads the JSON document and checks the page name; the frames are checked once the page's size
// is known.
bool parseHeader(std::string_view text, json& doc, std::string& page, std::string& why) {
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested next.
  doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    why = "the JSON does not parse";
    return false;
  }
  if (!doc.is_object()) {
    why = "the top level must be an object";
    return false;
  }
  auto p = doc.find("page");
  if (p == doc.end() || !p->is_string() || p->get<std::string>().empty()) {
    why = "\"page\" (the PNG file name) is missing or not a string";
    return false;
  }
  page = p->get<std::string>();
  std::filesystem::path pagePath(page);
  if (pagePath.is_absolute()) {
    why = "\"page\" must be relative to the atlas file: " + page;
    return false;
  }
  // Compared part by part, so "a..b.png" passes while "sub/../b.png" is refused.
  for (const auto& part : pagePath) {
    if (part == "..") {
      why = "\"page\" must stay inside the atlas's folder: " + page;
      return false;
    }
  }
  return true;
}

// When an optional key is absent, out keeps the value it had and the call succeeds; why is set
// only on failure.
bool readInt(const json& frame, const char* key, int minimum, int& out, std::string& why,
             bool required = true) {
  auto it = frame.find(key);
  if (it == frame.end()) {
    if (!required) return true;
    why = std::string("\"") + key + "\" is missing";
    return false;
  }
  // A float is accepted if cutting off its fraction changes nothing: 12.0 passes, 12.5 becomes 12
  // and is refused.
  if (!it->is_number_integer() &&
      !(it->is_number_float() && it->get<double>() == double(int64_t(it->get<double>())))) {
    why = std::string("\"") + key + "\" must be a whole number";
    return false;
  }
  double v = it->get<double>();
  // The ceiling is 16777216, so adding two accepted values, as the bounds checks in parseFrames()
  // do, cannot overflow an int.
  if (v < minimum || v > 1 << 24) {
    why = std::string("\"") + key + "\" is out of range: " + it->dump();
    return false;
  }
  out = int(v);
  return true;
}

// A missing key counts as success and leaves out alone, so callers put the default there first.
bool readPositive(const json& obj, const char* key, float& out, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_number() || it->get<double>() <= 0) {
    why = std::string("\"") + key + "\" must be a number above 0";
    return false;
  }
  out = it->get<float>();
  return true;
}

// Frames go into the atlas as they are read, so after a failure it still holds the earlier ones;
// both loaders then drop it.
bool parseFrames(const json& doc, const std::shared_ptr<Texture>& page, SpriteAtlas& atlas,
                 std::string& why) {
  float defaultPpu = 100;
  if (!readPositive(doc, "pixelsPerUnit", defaultPpu, why)) return false;
  auto frames = doc.find("frames");
  if (frames == doc.end() || !frames->is_array()) {
    why = "\"frames\" is missing or not an array";
    return false;
  }
  for (size_t i = 0; i < frames->size(); ++i) {
    const json& f = (*frames)[i];
    std::string where = "frame " + std::to_string(i);
    // Hides the outer fail() inside the loop. It captures where by reference, so messages after
    // the name is read carry both index and name.
    auto fail = [&](const std::string& what) {
      why = where + ": " + what;
      return false;
    };
    if (!f.is_object()) return fail("must be an object");
    auto n = f.find("name");
    if (n == f.end() || !n->is_string() || n->get<std::string>().empty())
      return fail("\"name\" is missing or empty");
    auto s = std::make_shared<Sprite>();
    s->name = n->get<std::string>();
    where += " \"" + s->name + "\"";
    s->texture = page;
    std::string what;
    // The chain stops at the first bad key, so what describes that one.
    if (!readInt(f, "x", 0, s->x, what) || !readInt(f, "y", 0, s->y, what) ||
        !readInt(f, "w", 1, s->w, what) || !readInt(f, "h", 1, s->h, what))
      return fail(what);
    // A frame may touch the page's edge: on a page 256 wide, x 200 with w 56 fits and w 57 does
    // not.
    if (s->x + s->w > page->width() || s->y + s->h > page->height())
      return fail("lies outside the " + std::to_string(page->width()) + "x" +
                  std::to_string(page->height()) + " page");
    // The page-wide value goes in first; the frame's own, if present, replaces it.
    s->pixelsPerUnit = defaultPpu;
    if (!readPositive(f, "pixelsPerUnit", s->pixelsPerUnit, what)) return fail(what);
    if (auto p = f.find("pivot"); p != f.end()) {
      if (!p->is_object() || !p->contains("x") || !p->contains("y") || !(*p)["x"].is_number() ||
          !(*p)["y"].is_number())
        return fail("\"pivot\" must be {\"x\": number, \"y\": number}");
      s->pivot = {(*p)["x"].get<float>(), (*p)["y"].get<float>()};
    }
    if (auto b = f.find("border"); b != f.end()) {
      if (!b->is_object()) return fail("\"border\" must be an object");
      if (!readInt(*b, "left", 0, s->borderLeft, what, false) ||
          !readInt(*b, "right", 0, s->borderRight, what, false) ||
          !readInt(*b, "top", 0, s->borderTop, what, false) ||
          !readInt(*b, "bottom", 0, s->borderBottom, what, false))
        return fail("border: " + what);
      // Opposite borders may use up the whole frame, leaving no middle: left 4 and right 6 fit a
      // width of 10.
      if (s->borderLeft + s->borderRight > s->w || s->borderTop + s->borderBottom > s->h)
        return fail("the border is larger than the frame");
    }
    if (!atlas.add(s)) return fail("the name is used twice");
  }
  return true;
}

// Folder and last extension are dropped: "ui/icons.json" gives "icons".
std::string atlasName(const std::string& source) {
  return std::filesystem::path(source).stem().string();
}

}  // namespace

SpriteAtlas::SpriteAtlas(std::string name, std::shared_ptr<Texture> page)
    : name_(std::move(name)), page_(std::move(page)) {}

std::shared_ptr<Sprite> SpriteAtlas::getSprite(std::string_view frameName) const {
  auto it = byName_.find(std::string(frameName));
  return it == byName_.end() ? nullptr : sprites_[it->second];
}

bool SpriteAtlas::add(std::shared_ptr<Sprite> sprite) {
  if (!sprite || byName_.count(sprite->name)) return false;
  // The size before the push is the index the sprite is about to get. The key is a copy of the
  // name, so renaming a sprite afterwards does not change how getSprite() finds it.
  byName_.emplace(sprite->name, sprites_.size());
  sprites_.push_back(std::move(sprite));
  return true;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::loadFile(Renderer& renderer, const std::string& jsonPath,
                                                   std::string* error) {
  std::ifstream in(jsonPath, std::ios::binary);
  if (!in) return fail(jsonPath, "cannot open the file", error);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  json doc;
  std::string page, why;
  if (!parseHeader(text, doc, page, why)) return fail(jsonPath, why, error);
  // Resolved against the JSON file's folder, not the working directory.
  auto pagePath = std::filesystem::path(jsonPath).parent_path() / page;
  std::string textureError;
  auto texture = renderer.loadTexture(pagePath.string(), &textureError);
  if (!texture) return fail(jsonPath, "cannot load the page " + pagePath.string(), error);
  auto atlas = std::make_shared<SpriteAtlas>(atlasName(jsonPath), texture);
  if (!parseFrames(doc, texture, *atlas, why)) return fail(jsonPath, why, error);
  return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::loadMemory(Renderer& renderer, std::string_view jsonText,
                                                     const void* png, size_t pngSize,
                                                     const std::string& sourceName,
                                                     std::string* error) {
  json doc;
  std::string page, why;
  if (!parseHeader(jsonText, doc, page, why)) return fail(sourceName, why, error);
  // The image comes from the bytes passed in; the page name from the JSON serves only to label the
  // texture and the error message.
  auto texture = renderer.loadTextureMemory(png, pngSize, sourceName + ":" + page);
  if (!texture) return fail(sourceName, "cannot decode the page " + page, error);
  auto atlas = std::make_shared<SpriteAtlas>(atlasName(sourceName), texture);
  if (!parseFrames(doc, texture, *atlas, why)) return fail(sourceName, why, error);
  return atlas;
}

}  // namespace qv
