#include "tools/content/ContentGenerator.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/Md5.h"
#include "tools/content/AtlasBuilder.h"
#include "tools/content/FigureBuilder.h"
#include "tools/content/FigurePoser.h"
#include "tools/content/GameDataGenerator.h"
#include "tools/content/InterfaceArt.h"
#include "tools/content/SoundSynth.h"
#include "tools/content/SpriteArt.h"
#include "tools/content/TemplateLibrary.h"

namespace qv::content {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::vector<std::string> kSounds = {"MainHome",  "GamePlay",   "piece_Buzz", "Attack_Boss",
                                          "Boss_Beat", "Boss_Skill", "Victory",    "Defeat"};

std::string dump(const json& j) {
  return j.dump(1) + "\n";
}

Status writeText(const fs::path& path, const std::string& text) {
  return writeFileAtomically(path.string(), text.data(), text.size());
}
Status writeBytes(const fs::path& path, const Bytes& bytes) {
  return writeFileAtomically(path.string(), bytes.data(), bytes.size());
}

// A picture waiting to be encoded, and where its PNG goes: a bundle entry or a file.
struct PngJob {
  const Canvas* canvas;
  BundleWriter* bundle;
  std::string name;
  fs::path file;
  Bytes bytes;
};

// Encoding is most of the run time and each picture is independent; the bytes do not depend on
// the thread that made them.
void encodeAll(std::vector<PngJob>& jobs) {
  std::vector<size_t> order(jobs.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // Largest first, so no thread is left with a big page at the end.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return long(jobs[a].canvas->width()) * jobs[a].canvas->height() >
           long(jobs[b].canvas->width()) * jobs[b].canvas->height();
  });
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < order.size(); i = next++)
      jobs[order[i]].bytes = jobs[order[i]].canvas->png();
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t)
    workers.emplace_back(work);
  work();
  for (auto& w : workers)
    w.join();
}

// Everything the contact sheet shows: every sprite of every atlas, and loose textures.
struct SheetItem {
  std::string label;
  const Canvas* canvas;
};

using Icon = InterfaceArt::Icon;

void addDigits(AtlasBuilder& a) {
  for (const std::string prefix : {"blue", "red", "icon", ""}) {
    for (char ch : std::string("0123456789-+")) {
      a.add(prefix + "_" + std::string(1, ch), SpriteArt::digit(prefix, ch));
    }
  }
}

// Counters, plates and bars around the board; in both atlases so either screen can use them.
void addBattleInterface(AtlasBuilder& a) {
  a.add("icon_gold", InterfaceArt::iconPicture(Icon::Gold, 96));
  a.add("icon_exp", InterfaceArt::iconPicture(Icon::Exp, 96));
  a.add("icon_gem", InterfaceArt::iconPicture(Icon::Gem, 96));
  a.add("icon_power", InterfaceArt::iconPicture(Icon::Power, 96));
  a.add("icon_hp", InterfaceArt::iconPicture(Icon::Hp, 96));
  a.add("icon_damage", InterfaceArt::iconPicture(Icon::Damage, 96));
  a.add("bgCounter", InterfaceArt::counterPlate(400, 100, Icon::None));
  a.setBorder("bgCounter", 40, 40, 0, 0);
  a.add("counterGem", InterfaceArt::counterPlate(420, 110, Icon::Gem));
  a.add("counterGold", InterfaceArt::counterPlate(420, 110, Icon::Gold));
  a.add("counterPower", InterfaceArt::counterPlate(420, 110, Icon::Power));
  a.add("counterExp", InterfaceArt::counterPlate(420, 110, Icon::Exp));
  a.add("bgTurn", InterfaceArt::badge(200, hexColor(0x1E88E5), ""));
  a.add("bgBossRemain", InterfaceArt::badge(120, hexColor(0xE53935), ""));
  a.add("playerHpFrame", InterfaceArt::barFrame(520, 56), 0.0f, 0.5f);
  a.add("bar_exp_frame", InterfaceArt::barFrame(320, 44), 0.0f, 0.5f);
}

void buildBattleAtlas(AtlasBuilder& a) {
  using F = SpriteArt::TileForm;
  for (int b = 1; b <= 8; ++b) {
    std::string n = std::to_string(b);
    a.add(n, SpriteArt::tile(b, F::Normal));
    a.add(n + "_1", SpriteArt::tile(b, F::Dimmed));
    a.add(n + "_2", SpriteArt::tile(b, F::Highlighted));
  }
  const std::pair<const char*, std::uint32_t> praise[] = {{"text_7-9", 0x80DEEA},
                                                          {"text_10-12", 0xA5D6A7},
                                                          {"text_13-15", 0xFFF59D},
                                                          {"text_16-20", 0xFFCC80},
                                                          {"text_21", 0xF48FB1}};
  const char* words[] = {"Good!", "Great!", "Super!", "Amazing!", "Legendary!"};
  for (size_t i = 0; i < 5; ++i)
    a.add(praise[i].first, SpriteArt::word(words[i], hexColor(praise[i].second), 96));
  a.add("word_no_more_move", SpriteArt::word("No more moves!", hexColor(0xFFFFFF), 84));
  for (int n = 1; n <= 9; ++n) {
    a.add("number" + std::to_string(n), SpriteArt::digit("", static_cast<char>('0' + n)));
  }
  const int barWidth[] = {240, 300, 360};
  for (int s = 1; s <= 3; ++s) {
    std::string n = std::to_string(s);
    a.add("hpBarBoss" + n, SpriteArt::bar(barWidth[s - 1], 30, hexColor(0xE53935), false, false),
          0.0f, 0.5f);
    a.add("hpBossEmpty" + n, SpriteArt::bar(barWidth[s - 1], 30, Color::black(), true, false), 0.0f,
          0.5f);
    a.add("hpBarBossLayer" + n,
          SpriteArt::bar(barWidth[s - 1], 30, hexColor(0xFFB74D), false, true), 0.0f, 0.5f);
  }
  a.add("playerHp", SpriteArt::bar(500, 36, hexColor(0x43A047), false, false), 0.0f, 0.5f);
  a.add("playerHpWeak", SpriteArt::bar(500, 36, hexColor(0xE53935), false, false), 0.0f, 0.5f);
  a.add("playerHpEmpty", SpriteArt::bar(500, 36, Color::black(), true, false), 0.0f, 0.5f);
  for (int f = 1; f <= 11; ++f)
    a.add(std::to_string(10000 + f), SpriteArt::lightning(f));
  for (int side = 1; side <= 6; ++side)
    a.add("wall_" + std::to_string(side), SpriteArt::wall(side));
  a.add("link_dot", SpriteArt::orb(32, hexColor(0xE1F5FE)));
  a.add("orb", SpriteArt::orb(64, Color::white()));
  a.add("burst", SpriteArt::burst(96, Color::white(), 10));
  a.add("ring", SpriteArt::ring(96, Color::white(), 8));
  a.add("smoke", SpriteArt::smoke(96, Color::white(), 3));
  a.add("coin", SpriteArt::orb(48, hexColor(0xFFD54F)));
  a.add("confetti", SpriteArt::burst(32, hexColor(0xFF80AB), 4));
  a.add("zone", SpriteArt::ring(140, Color::white(), 10));
  a.add("mask", SpriteArt::panel(64, 64, Color::white(), Color::white()));
  a.add("badge_counter", SpriteArt::panel(70, 44, hexColor(0x37474F), hexColor(0xFFCA28)));
  a.add("badge_level", SpriteArt::panel(56, 56, hexColor(0x4527A0), hexColor(0xFFFFFF)));
  a.add("hand", SpriteArt::hand(), 0.3f, 0.9f);
  // Behind the bosses on the first map page; later nodes show "Campaign1_Gameplay" instead.
  a.add("backdrop", InterfaceArt::battleBackdrop(540, 400, 1));
  // The battle's number displays are handed this atlas: the same digit sets as the main one.
  addDigits(a);
  addBattleInterface(a);
}

// One opaque colour all over.
Canvas flat(int width, int height, Color color) {
  Canvas c(width, height);
  cairo_rectangle(c.cr(), 0, 0, width, height);
  c.setColor(color);
  cairo_fill(c.cr());
  return c;
}

// Half the size of the full picture, for the atlas copy of a background.
Canvas halfSize(const Canvas& full) {
  Canvas half(full.width() / 2, full.height() / 2);
  half.paste(full, 0, 0, 0.5);
  return half;
}

void buildMainAtlas(AtlasBuilder& a, const Canvas& home, const Canvas& roster) {
  // The backgrounds also as atlas sprites at half size: the screens stretch them to the design
  // screen and look pictures up in the atlas.
  a.add("bgHome", halfSize(home));
  a.add("bgMonsters", halfSize(roster));
  // The roster picture's edge colour, for the screen to fill around the picture with.
  a.add("bgMonstersEdge", flat(16, 16, InterfaceArt::kRosterEdge));
  addDigits(a);
  addBattleInterface(a);
  // Map: node plates by status (present / past / future), the locked-chapter badge.
  a.add("map_road", InterfaceArt::roadPiece(false));
  a.add("map_road_joint", InterfaceArt::roadPiece(true));
  a.add("nodeVer60001", InterfaceArt::nodePlate(1));
  a.add("nodeVer60002", InterfaceArt::nodePlate(0));
  a.add("nodeVer60003", InterfaceArt::nodePlate(2));
  a.add("blockChapter", InterfaceArt::chapterBadge(false));
  a.add("blockChapterRelease", InterfaceArt::chapterBadge(true));
  a.add("lock", InterfaceArt::iconPicture(Icon::Lock, 96));
  // The map's tutorial looks its shade, cut-outs and hand up here too.
  a.add("mask", SpriteArt::panel(64, 64, Color::white(), Color::white()));
  a.add("ring", SpriteArt::ring(96, Color::white(), 8));
  a.add("hand", SpriteArt::hand(), 0.3f, 0.9f);
  // Portrait frames: roster icons (0001 normal, 0002 selected) and boss icons.
  a.add("frame0001", InterfaceArt::frame(180, hexColor(0x5C6BC0), false));
  a.add("frame0002", InterfaceArt::frame(180, hexColor(0xFFC107), true));
  a.add("frameMonster1", InterfaceArt::frame(180, hexColor(0xC62828), false, true));
  a.add("frame_icon", InterfaceArt::frame(180, hexColor(0x5C6BC0), false));
  a.add("frame_icon_focus", InterfaceArt::frame(180, hexColor(0xFFC107), true));
  // Home: tabs (0001 normal, 0002 focused), sound button, bars behind counters and tabs.
  const std::tuple<const char*, Icon, const char*> tabs[] = {
      {"btnMonster", Icon::Monster, "MONSTERS"},
      {"btnCampaign", Icon::Campaign, "CAMPAIGN"},
      {"btnArena", Icon::Arena, "ARENA"}};
  for (const auto& [name, icon, label] : tabs) {
    a.add(std::string(name) + "0001", InterfaceArt::tabButton(icon, label, false));
    a.add(std::string(name) + "0002", InterfaceArt::tabButton(icon, label, true));
  }
  const std::pair<const char*, const char*> oldTabs[] = {
      {"tab_monsters", "Monsters"}, {"tab_campaign", "Campaign"}, {"tab_arena", "Arena"}};
  for (const auto& [name, label] : oldTabs) {
    a.add(name, SpriteArt::button(300, 120, hexColor(0x3949AB), label));
    a.add(std::string(name) + "_on", SpriteArt::button(300, 120, hexColor(0xFFA000), label));
  }
  a.add("sound", InterfaceArt::roundButton(140, hexColor(0x039BE5), Icon::Sound));
  a.add("mute", InterfaceArt::roundButton(140, hexColor(0x78909C), Icon::Mute));
  a.add("bgTabBar", InterfaceArt::tabBar(1536, 200));
  a.setBorder("bgTabBar", 48, 48, 24, 12);
  a.add("bgTopBar", InterfaceArt::topBar(1536, 170));
  a.setBorder("bgTopBar", 16, 16, 16, 16);
  // Panels and popups (9-sliced).
  a.add("panel", InterfaceArt::panel(256, 256, hexColor(0x283593), hexColor(0xFFD54F), 48));
  a.setBorder("panel", 64, 64, 64, 64);
  a.add("popup", InterfaceArt::panel(512, 384, hexColor(0x1A237E), hexColor(0xFFD54F), 60));
  a.setBorder("popup", 80, 80, 80, 80);
  a.add("bgPopupNode", InterfaceArt::panel(400, 400, hexColor(0x4527A0), hexColor(0xFFCA28), 64));
  a.setBorder("bgPopupNode", 90, 90, 90, 90);
  a.add("map_frame", SpriteArt::panel(128, 128, hexColor(0x000000, 0.0f), hexColor(0x5D4037)));
  a.add("ribbonTitle", InterfaceArt::ribbon(640, 150, hexColor(0xC62828), ""));
  a.add("ribbonVictory", InterfaceArt::ribbon(640, 150, hexColor(0xF9A825), "VICTORY"));
  a.add("ribbonDefeat", InterfaceArt::ribbon(640, 150, hexColor(0x546E7A), "DEFEAT"));
  // Buttons; the roster's (transfer, to-requirement, upgrade) also in an "Off" state.
  for (const InterfaceArt::LabelledButton& b : InterfaceArt::LabelledButtons()) {
    const bool roster = std::string_view(b.name).starts_with("btn");
    for (bool on : {true, false}) {
      if (!on && !roster) continue;
      a.add(std::string(b.name) + (on ? "" : "Off"),
            InterfaceArt::button(b.width, b.height, hexColor(b.rgb), b.icon, b.label, on));
    }
  }
  a.add("button_close", InterfaceArt::roundButton(110, hexColor(0xE53935), Icon::Close));
  for (bool on : {true, false})
    a.add(std::string("btnTransmission") + (on ? "" : "Off"),
          InterfaceArt::roundButton(200, hexColor(0x00897B), Icon::Transfer, on));
  // The roster looks the six states up as 0001 (on) and 0002 (off).
  for (const char* name : {"btnTransmission", "btnExpMax", "btnUpgrade"}) {
    a.alias(std::string(name) + "0001", name);
    a.alias(std::string(name) + "0002", std::string(name) + "Off");
  }
  a.alias("plate_counter", "bgCounter");
  a.add("badge_exp_full", InterfaceArt::badge(120, hexColor(0xE53935), "MAX"));
  a.add("bar_exp_empty", SpriteArt::bar(300, 28, Color::black(), true, false), 0.0f, 0.5f);
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& ContentGenerator::platforms() {
  static const std::vector<std::pair<std::string, std::string>> kPlatforms = {
      {"Android", "android"}, {"iOS", "ios"}, {"Linux", "linux"}};
  return kPlatforms;
}

std::vector<std::string> ContentGenerator::bundleNames(int bossLimit) {
  std::vector<std::string> names = {"main", "materialandshader"};
  int bosses = bossLimit > 0 ? std::min(bossLimit, GameDataGenerator::kBossCount)
                             : GameDataGenerator::kBossCount;
  for (int id = 1; id <= bosses; ++id)
    names.push_back("boss" + std::to_string(id));
  names.insert(names.end(), {"homescene", "gameplayscene", "arenascene"});
  return names;
}

ContentGenerator::ContentGenerator(ContentOptions options) : options_(std::move(options)) {}

Status ContentGenerator::run() {
  const fs::path out(options_.out);
  const fs::path resources =
      options_.resourcesOut.empty() ? out / "resources" : fs::path(options_.resourcesOut);
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) return Status::failure("cannot create " + out.string() + ": " + ec.message());
  hashes_.clear();
  sprites_.clear();
  Canvas::setFontDir(options_.fontDir);

  std::vector<std::unique_ptr<AtlasBuilder>> atlases;  // kept for the contact sheet
  std::vector<std::pair<std::string, std::unique_ptr<Canvas>>> textures;
  struct Figure {
    std::string name;
    json skeleton;
    const AtlasBuilder* atlas;
    std::vector<std::string> skins;
  };
  std::vector<Figure> figures;  // posed on the contact sheet
  // Pictures are encoded to PNG all at once, on several threads, once everything is drawn.
  std::vector<std::unique_ptr<Canvas>> pages;
  std::vector<PngJob> pngs;
  auto atlasBytes = [&](AtlasBuilder& atlas, BundleWriter* bundle,
                        const fs::path* folder) -> Status {
    auto packed = atlas.pack();
    sprites_[atlas.name()] = atlas.spriteNames();
    pages.push_back(std::make_unique<Canvas>(std::move(packed.page)));
    if (bundle != nullptr) {
      bundle->addText(atlas.name(), AssetType::Atlas, dump(packed.frames));
      pngs.push_back({pages.back().get(), bundle, atlas.name(), {}, {}});
    }
    if (folder != nullptr) {
      if (auto s = writeText(*folder / (atlas.name() + ".atlas.json"), dump(packed.frames)); !s)
        return s;
      pngs.push_back({pages.back().get(), nullptr, {}, *folder / (atlas.name() + ".png"), {}});
    }
    return success();
  };
  auto addTexture = [&](BundleWriter& bundle, const std::string& name, Canvas canvas) {
    textures.emplace_back(name, std::make_unique<Canvas>(std::move(canvas)));
    pngs.push_back({textures.back().second.get(), &bundle, name, {}, {}});
  };

  // The built-in resource folder.
  {
    for (const auto& [name, tmpl] : TemplateLibrary::gamePlayTemplates()) {
      if (auto s =
              writeText(resources / "Prefabs/GamePlay" / (name + ".template.json"), dump(tmpl));
          !s)
        return s;
    }
    if (auto s = writeText(resources / "Prefabs/Campaign/SpinScrollMonster.template.json",
                           dump(TemplateLibrary::spinScrollMonster()));
        !s) {
      return s;
    }
    auto battle = std::make_unique<AtlasBuilder>("GamePlayAtlas");
    buildBattleAtlas(*battle);
    fs::path sprites = resources / "Sprites";
    if (auto s = atlasBytes(*battle, nullptr, &sprites); !s) return s;
    atlases.push_back(std::move(battle));
    auto covers = std::make_unique<AtlasBuilder>("Covers");
    for (bool ice : {true, false}) {
      json skel = FigureBuilder::cover(ice, *covers);
      if (auto s =
              writeText(resources / "Skeletons" / (skel["name"].get<std::string>() + ".skel.json"),
                        dump(skel));
          !s)
        return s;
    }
    fs::path skeletons = resources / "Skeletons";
    if (auto s = atlasBytes(*covers, nullptr, &skeletons); !s) return s;
    atlases.push_back(std::move(covers));
    for (const auto& name : kSounds) {
      if (auto s = writeBytes(resources / "Sounds" / (name + ".wav"), SoundSynth::clip(name)); !s)
        return s;
    }
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
      auto bytes = readFileBytes((fs::path(options_.fontDir) / font).string());
      if (!bytes) return Status::failure("font missing: " + bytes.error());
      if (auto s = writeBytes(resources / "Fonts" / font, *bytes); !s) return s;
    }
    for (const char* scene : {"InitScene", "EmptyScene"}) {
      if (auto s = writeText(resources / "Scenes" / (std::string(scene) + ".scene.json"),
                             dump(TemplateLibrary::scene(scene)));
          !s)
        return s;
    }
  }

  // A deque: the PNG jobs keep pointers to the writers while more bundles are added.
  std::deque<std::pair<std::string, BundleWriter>> bundles;
  // main: the monsters' figures, their pictures, the map and the interface atlas.
  {
    BundleWriter& main = bundles.emplace_back("main", BundleWriter("main")).second;
    auto parts = std::make_unique<AtlasBuilder>("HeroParts");
    for (int id = 1; id <= GameDataGenerator::kMonsterCount; ++id) {
      int branch = GameDataGenerator::monsterBranch(id);
      json skel = FigureBuilder::hero(id, branch, *parts);
      std::string name = "Hero" + std::to_string(id);
      figures.push_back({name, skel, parts.get(), {"lvl1", "lvl5"}});
      main.addText(name, AssetType::Skeleton, dump(skel));
      main.addText(name, AssetType::Template, dump(TemplateLibrary::heroTemplate(id)));
      for (int lvl = 1; lvl <= 5; ++lvl) {
        const std::string skin = "lvl" + std::to_string(lvl);
        Canvas figure = FigurePoser::pose(skel, *parts, skin, "normal", 0.0, 160);
        addTexture(main, "avatar_pet" + std::to_string(id) + "-" + skin,
                   SpriteArt::avatar(id, lvl, figure));
      }
    }
    json title = FigureBuilder::endGameTitle(*parts);
    main.addText("EndGameTitle", AssetType::Skeleton, dump(title));
    if (auto s = atlasBytes(*parts, &main, nullptr); !s) return s;
    atlases.push_back(std::move(parts));
    Canvas home = InterfaceArt::homeBackground(1536, 2248);
    Canvas roster = InterfaceArt::rosterBackground(1536, 1400);
    auto ui = std::make_unique<AtlasBuilder>("MainSpriteAtlas");
    buildMainAtlas(*ui, home, roster);
    if (auto s = atlasBytes(*ui, &main, nullptr); !s) return s;
    atlases.push_back(std::move(ui));
    main.addText("FocusBoss", AssetType::Template, dump(TemplateLibrary::focusBoss()));
    main.addText("Texts", AssetType::Text, dump(GameDataGenerator::texts()));
    addTexture(main, "focus_ring", SpriteArt::ring(420, hexColor(0xFFF176, 0.85f), 18));
    addTexture(main, "bar_exp_fill", SpriteArt::bar(300, 28, hexColor(0x26C6DA), false, false));
    addTexture(main, "Campaign1_Gameplay", InterfaceArt::battleBackdrop(540, 400, 2));
    // Wide pages: the map stretches them over 4608 x 3000 map units and scrolls sideways.
    addTexture(main, "MapPage1", SpriteArt::mapPage(1, 1536, 1000));
    addTexture(main, "MapPage2", SpriteArt::mapPage(2, 1536, 1000));
    addTexture(main, "bgHome", std::move(home));
    addTexture(main, "bgMonsters", std::move(roster));
  }
  {
    BundleWriter& mats =
        bundles.emplace_back("materialandshader", BundleWriter("materialandshader")).second;
    for (const char* shader :
         {"Sprites/Default", "Spine/Skeleton", "UI/Default", "Particles/Additive"}) {
      std::string name = shader;
      for (char& c : name)
        c = c == '/' ? '_' : c;
      mats.addText(name, AssetType::Text, dump({{"material", name}, {"shader", shader}}));
    }
  }
  const int bossBundles = options_.bossLimit > 0
                              ? std::min(options_.bossLimit, GameDataGenerator::kBossCount)
                              : GameDataGenerator::kBossCount;
  for (int id = 1; id <= bossBundles; ++id) {
    std::string n = std::to_string(id);
    int branch = GameDataGenerator::bossBranch(id);
    BundleWriter& boss = bundles.emplace_back("boss" + n, BundleWriter("boss" + n)).second;
    auto parts = std::make_unique<AtlasBuilder>("Boss" + n + "Parts");
    json bossSkeleton = FigureBuilder::boss(id, branch, *parts);
    boss.addText("Boss" + n, AssetType::Skeleton, dump(bossSkeleton));
    figures.push_back({"Boss" + n, bossSkeleton, parts.get(), {"default"}});
    Canvas bossFigure = FigurePoser::pose(bossSkeleton, *parts, "default", "normal", 0.0, 256);
    boss.addText("Boss" + n, AssetType::Template, dump(TemplateLibrary::bossTemplate(id)));
    if (auto s = atlasBytes(*parts, &boss, nullptr); !s) return s;
    atlases.push_back(std::move(parts));
    auto fx = std::make_unique<AtlasBuilder>("Boss" + n + "Fx");
    fx->add("bullet", SpriteArt::orb(80, SpriteArt::branchColor(branch)));
    fx->add("impact", SpriteArt::burst(128, SpriteArt::branchColor(branch), 7 + id % 5));
    if (auto s = atlasBytes(*fx, &boss, nullptr); !s) return s;
    atlases.push_back(std::move(fx));
    boss.addText("BulletBoss" + n, AssetType::Template,
                 dump(TemplateLibrary::bossBullet(id, branch)));
    boss.addText("ImpactBoss" + n, AssetType::Template,
                 dump(TemplateLibrary::bossImpact(id, branch)));
    addTexture(boss, "BossImage_" + n, SpriteArt::bossPortrait(id, bossFigure));
    addTexture(boss, "boss_" + n, SpriteArt::bossIcon(branch, *textures.back().second));
  }
  const std::pair<const char*, const char*> scenes[] = {
      {"homescene", "HomeScene"}, {"gameplayscene", "CampaignScene"}, {"arenascene", "ArenaScene"}};
  for (const auto& [bundleName, sceneName] : scenes) {
    BundleWriter scene(bundleName);
    scene.addText(sceneName, AssetType::Scene, dump(TemplateLibrary::scene(sceneName)));
    bundles.emplace_back(bundleName, std::move(scene));
  }

  encodeAll(pngs);
  for (PngJob& job : pngs) {
    if (job.bundle != nullptr) {
      job.bundle->add(job.name, AssetType::Texture, std::move(job.bytes));
    } else if (auto s = writeBytes(job.file, job.bytes); !s) {
      return s;
    }
  }

  // Pack each bundle once; every platform gets the same bytes.
  for (const auto& [name, writer] : bundles) {
    auto bytes = writer.build();
    if (!bytes) return Status::failure(bytes.error());
    hashes_[name] = Md5::hex(bytes->data(), bytes->size());
    for (const auto& [folder, key] : platforms()) {
      if (auto s = writeBytes(out / "AssetBundlesExport" / folder / name, *bytes); !s) return s;
    }
  }

  // Configuration file and data files.
  json version = json::object();
  for (const auto& name : bundleNames(options_.bossLimit)) {
    json hashes = json::object();
    for (const auto& [folder, key] : platforms())
      hashes["h_" + key] = hashes_.at(name);
    version[name] = hashes;
  }
  json config = {{"version_build",
                  {{"android", options_.minVersion},
                   {"ios", options_.minVersion},
                   {"linux", options_.minVersion}}},
                 {"server",
                  {{"ip", options_.serverHost},
                   {"port", options_.serverPort},
                   {"port_web", options_.serverWebPort},
                   {"zone", options_.zone}}},
                 {"version", version},
                 {"game_data", GameDataGenerator::gameData()}};
  const std::pair<const char*, json> files[] = {
      {"gameconfig", config},
      {"mapconfig", GameDataGenerator::mapConfig()},
      {"bossconfig", GameDataGenerator::bossConfig()},
      {"monsterconfig", GameDataGenerator::monsterConfig()},
      {"skillconfig", GameDataGenerator::skillConfig()}};
  for (const auto& [name, data] : files) {
    if (auto s = writeText(out / "configs" / name, dump(data)); !s) return s;
  }

  if (!options_.contactSheet.empty()) {
    std::vector<SheetItem> items;
    for (const auto& atlas : atlases) {
      for (const auto& sprite : atlas->spriteNames()) {
        items.push_back({atlas->name() + "/" + sprite, atlas->find(sprite)});
      }
    }
    for (const auto& [name, canvas] : textures)
      items.push_back({name, canvas.get()});
    std::vector<std::unique_ptr<Canvas>> poses;
    const std::pair<const char*, double> shown[] = {
        {"normal", 0.0}, {"attack", 0.25}, {"attack2", 0.3}, {"beaten", 0.1}, {"happy", 0.4}};
    for (const auto& figure : figures) {
      for (const auto& skin : figure.skins) {
        for (const auto& [animation, time] : shown) {
          poses.push_back(std::make_unique<Canvas>(
              FigurePoser::pose(figure.skeleton, *figure.atlas, skin, animation, time, 128)));
          items.push_back({figure.name + " " + (skin == "default" ? "" : skin + " ") + animation,
                           poses.back().get()});
        }
      }
    }
    const int cell = 128, columns = 16, label = 18;
    int rows = static_cast<int>((items.size() + columns - 1) / columns);
    Canvas sheet(columns * cell, rows * (cell + label));
    sheet.setColor(hexColor(0x455A64));
    cairo_paint(sheet.cr());
    for (size_t i = 0; i < items.size(); ++i) {
      int cx = static_cast<int>(i % columns) * cell,
          cy = static_cast<int>(i / columns) * (cell + label);
      const Canvas& c = *items[i].canvas;
      double scale =
          std::min(1.0, std::min(double(cell - 8) / c.width(), double(cell - 8) / c.height()));
      sheet.paste(c, cx + (cell - c.width() * scale) / 2, cy + (cell - c.height() * scale) / 2,
                  scale);
      sheet.setColor(Color::white());
      std::string text = items[i].label;
      if (text.size() > 22) text = "..." + text.substr(text.size() - 19);
      sheet.text(text, cx + cell / 2.0, cy + cell + label / 2.0, 10, false);
    }
    auto png = sheet.png();
    if (auto s = writeBytes(options_.contactSheet, png); !s) return s;
  }
  return success();
}

}  // namespace qv::content
