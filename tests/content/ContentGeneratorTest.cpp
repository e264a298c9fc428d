/*
 * Runs the content generator into temporary folders and checks what it wrote. One fixture
 * generates once for its suite and its tests only read that output, while a separate test
 * generates twice and compares the results byte for byte. The checks go from the configuration
 * records through asset names and the references between assets to instantiating templates and
 * looking at decoded pixels. The fixture's loading helpers report a failure and return an empty
 * value, so a test that dereferences the result must check it first. The parsed configuration
 * lands in the GameStatic globals.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/assets/ContentBundle.h"
#include "engine/assets/EngineComponents.h"
#include "engine/assets/Md5.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneDescription.h"
#include "engine/assets/TemplateStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Fader.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/shared/GameConstant.h"
#include "game/shared/GameStatic.h"
#include "game/shared/GameUtilities.h"
#include "game/shared/NamePrefabConfig.h"
#include "tests/engine/assets/TempDir.h"
#include "tools/content/ContentGenerator.h"
#include "tools/content/InterfaceArt.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One full generation shared by the tests that only read its output.
class GeneratedContent : public ::testing::Test {
 protected:
  // The host and port are given values here that ConfigurationFileNamesEveryBundleWithItsHash
  // looks for in the written gameconfig, so the two places must change together. A failed run is
  // kept in status_ and stops each test in SetUp.
  static void SetUpTestSuite() {
    dir_ = new qvtest::TempDir();
    qv::content::ContentOptions options;
    options.out = dir_->str();
    options.serverHost = "10.1.2.3";
    options.serverPort = 4567;
    auto generator = std::make_unique<qv::content::ContentGenerator>(options);
    status_ = new qv::Status(generator->run());
    generator_ = generator.release();
  }
  static void TearDownTestSuite() {
    delete generator_;
    delete status_;
    delete dir_;
  }
  void SetUp() override { ASSERT_TRUE(*status_) << status_->error(); }

  // Parsing is told not to throw: malformed text gives a discarded value, which then fails the
  // caller's checks instead of ending the test with an exception. An unreadable file is reported
  // and gives null.
  static json readJson(const std::string& rel) {
    auto bytes = qv::readFileBytes((*dir_) / rel);
    EXPECT_TRUE(bytes) << rel;
    if (!bytes) return json();
    return json::parse(bytes->begin(), bytes->end(), nullptr, false);
  }
  // Loads from the folder of the platform the tests run on; the other platforms' copies are only
  // compared with their hashes. The result is null after a failure, so callers assert on it before
  // use.
  static std::shared_ptr<qv::ContentBundle> bundle(const std::string& name) {
    auto b = qv::ContentBundle::fromFile(
        (*dir_) / ("AssetBundlesExport/" + GameUtilities::GetPlatformAssetBundle() + "/" + name));
    EXPECT_TRUE(b) << name << ": " << b.error();
    return b ? *b : nullptr;
  }
  static json bundleJson(const qv::ContentBundle& b, const std::string& name, qv::AssetType t) {
    auto a = b.load(name, t);
    EXPECT_TRUE(a) << a.error();
    if (!a) return json();
    return json::parse(a->text(), nullptr, false);
  }
  static std::set<std::string> frameNames(const json& atlas) {
    std::set<std::string> names;
    for (const auto& f : atlas["frames"])
      names.insert(f["name"].get<std::string>());
    return names;
  }

  static qvtest::TempDir* dir_;
  static qv::Status* status_;
  static qv::content::ContentGenerator* generator_;
};

qvtest::TempDir* GeneratedContent::dir_ = nullptr;
qv::Status* GeneratedContent::status_ = nullptr;
qv::content::ContentGenerator* GeneratedContent::generator_ = nullptr;

// Keys are paths relative to root, so trees in two different folders can be compared key by key. A
// file that cannot be read is entered with empty content rather than left out, which keeps the
// file counts honest.
std::map<std::string, std::string> readTree(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    auto bytes = qv::readFileBytes(e.path().string());
    files[fs::relative(e.path(), root).string()] =
        bytes ? std::string(bytes->begin(), bytes->end()) : "";
  }
  return files;
}

}  // namespace

TEST(ContentGenerator, TwoRunsWriteIdenticalBytes) {
  qvtest::TempDir a, b;
  qv::content::ContentOptions options;
  options.bossLimit = 2;  // same code, fewer boss bundles
  options.out = a.str();
  // The contact sheet is put inside each run's own output folder, so readTree() picks it up and it
  // is compared like the other files.
  options.contactSheet = a / "sheet.png";
  ASSERT_TRUE(qv::content::ContentGenerator(options).run());
  options.out = b.str();
  options.contactSheet = b / "sheet.png";
  ASSERT_TRUE(qv::content::ContentGenerator(options).run());
  auto first = readTree(a.str()), second = readTree(b.str());
  // A floor on the file count keeps two runs that wrote next to nothing from passing as identical.
  ASSERT_GT(first.size(), 100u);
  // With equal counts, finding each path of the first tree in the second proves that both hold the
  // same set of names, so no search in the other direction is needed.
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [path, bytes] : first) {
    ASSERT_TRUE(second.count(path)) << path;
    // The contents are compared inside EXPECT_TRUE because EXPECT_EQ would print both files,
    // binary ones included, when they differ.
    EXPECT_TRUE(second[path] == bytes) << path << " differs between runs";
  }
}

TEST_F(GeneratedContent, ConfigurationFileNamesEveryBundleWithItsHash) {
  json config = readJson("configs/gameconfig");
  ASSERT_TRUE(config.is_object());
  for (const char* platform : {"android", "ios", "linux"}) {
    EXPECT_TRUE(config["version_build"].contains(platform)) << platform;
  }
  EXPECT_EQ(config["server"]["ip"], "10.1.2.3");
  EXPECT_EQ(config["server"]["port"], 4567);
  EXPECT_TRUE(config["server"]["port_web"].is_number_integer());
  EXPECT_TRUE(config["server"]["zone"].is_string());

  // Five fixed bundles and one for each of the 16 bosses make 21 names. The sets are compared for
  // equality, so a bundle that is listed but not expected fails just like a missing one.
  std::set<std::string> expected = {"main", "materialandshader", "homescene", "gameplayscene",
                                    "arenascene"};
  for (int id = 1; id <= 16; ++id)
    expected.insert("boss" + std::to_string(id));
  std::set<std::string> listed;
  for (const auto& [name, hashes] : config["version"].items())
    listed.insert(name);
  EXPECT_EQ(listed, expected);
  for (const auto& name : expected) {
    // Each platform has its own folder and its own hash entry, the platform's key after "h_". The
    // hash is worked out again from the bytes on disk, so an entry written before the bundle's
    // last change would be caught here.
    for (const auto& [folder, key] : qv::content::ContentGenerator::platforms()) {
      std::string hash = config["version"][name]["h_" + key].get<std::string>();
      ASSERT_TRUE(qv::Md5::isHash(hash)) << name;
      auto bytes = qv::readFileBytes((*dir_) / ("AssetBundlesExport/" + folder + "/" + name));
      ASSERT_TRUE(bytes) << name;
      EXPECT_EQ(qv::Md5::hex(bytes->data(), bytes->size()), hash) << folder << "/" << name;
    }
  }

  // The game data is put in place before the level lookups. Level 1 is left out; levels 2 to 16
  // must each give a requirement above zero.
  GameStatic::GameConfig = config["game_data"];
  for (int level = 2; level <= 16; ++level) {
    EXPECT_GT(GameUtilities::GetRequireUpgradeByLevel(level), 0) << level;
  }
}

TEST_F(GeneratedContent, DataFilesParseIntoTheRecordsTheGameNeeds) {
  // These calls fill the GameStatic tables that the lookups by id further down depend on, so they
  // come first, and the assertion after them guards the dereferences.
  GameUtilities::ParseToConfigMap(readJson("configs/mapconfig"));
  GameUtilities::ParseToConfigBoss(readJson("configs/bossconfig"));
  GameUtilities::ParseToConfigMonster(readJson("configs/monsterconfig"));
  GameUtilities::ParseToConfigSkill(readJson("configs/skillconfig"));
  ASSERT_TRUE(GameStatic::ConfigMap && GameStatic::ConfigBoss && GameStatic::ConfigMonster &&
              GameStatic::ConfigSkill);

  // Campaign: 24 nodes, two pages of twelve, 1-3 known bosses each.
  ASSERT_EQ(GameStatic::ConfigMap->size(), 24u);
  int overridesWithEverything = 0;
  for (int node = 1; node <= 24; ++node) {
    auto record = GameUtilities::GetInfoNode(node);
    ASSERT_TRUE(record) << node;
    // The page changes after the twelfth node: 12 gives map 1 and 13 gives map 2.
    EXPECT_EQ(record->MapId, node <= 12 ? 1 : 2) << node;
    auto bosses = record->GetListBossId();
    EXPECT_GE(bosses.size(), 1u) << node;
    EXPECT_LE(bosses.size(), 3u) << node;
    for (int id : bosses)
      EXPECT_TRUE(GameUtilities::GetBossById(id)) << node << " boss " << id;
    EXPECT_GT(record->MaxTurn, 0) << node;
    EXPECT_GE(record->PowerCost, 0) << node;
    for (const char* key : {"exp", "exp_storage", "gold"}) {
      EXPECT_GT(record->GetGiftValue(key), 0) << node << " " << key;
    }
    json override = record->GetOverrideObject();
    EXPECT_TRUE(override.is_object());
    // Overrides are asked for by the boss's place in the node's list, counted from 1, not by its
    // id. In a node with bosses 3 and 4, place 2 is boss 4.
    for (size_t i = 1; i <= bosses.size(); ++i) {
      json entry = record->GetOverrideBoss(static_cast<int>(i));
      if (entry.contains("hp") && entry.contains("damage") && entry.contains("level") &&
          entry.contains("scale") && entry.contains("skill") && entry["skill"].is_array() &&
          !entry["skill"].empty()) {
        ++overridesWithEverything;
      }
    }
  }
  // Single entries may leave fields out, but at least one in the whole campaign has to carry them
  // all, with a skill list that is not empty.
  EXPECT_GT(overridesWithEverything, 0);
  // The tutorial node: one boss that cannot beat a new player.
  auto tutorial = GameUtilities::GetInfoNode(1);
  EXPECT_EQ(tutorial->GetListBossId().size(), 1u);

  ASSERT_GE(GameStatic::ConfigBoss->size(), 16u);
  std::set<int> bossColours;
  std::set<int> castSkills;
  for (const auto& boss : *GameStatic::ConfigBoss) {
    bossColours.insert(boss.Branch);
    castSkills.insert(boss.GetCastSkillId());
    EXPECT_GT(boss.Hp, 0);
    EXPECT_GT(boss.Damage, 0.0f);
  }
  // Comparing whole sets checks both ways: each of the eight colours is used by some boss, and no
  // boss has a colour outside 1 to 8. The cast skills are held to their list in the same manner.
  EXPECT_EQ(bossColours, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(castSkills, (std::set<int>{1, 2, 3, 4, 10000}));

  std::set<int> monsterColours;
  for (int id = 1; id <= 6; ++id) {
    auto monster = GameUtilities::GetMonsterById(id);
    ASSERT_TRUE(monster) << id;
    EXPECT_GE(monster->Branch, 1);
    EXPECT_LE(monster->Branch, 5);
    monsterColours.insert(monster->Branch);
  }
  // Six monsters with branches from 1 to 5 and five different values among them: each branch is
  // covered, and exactly one is shared by two monsters.
  EXPECT_EQ(monsterColours.size(), 5u);

  for (int id : {1, 2, 3, 4, 10000}) {
    auto skill = GameUtilities::GetSkillById(id);
    ASSERT_TRUE(skill) << id;
    json cfg = skill->GetConfigObject();
    // Each skill must carry all four keys, even those that its own effect may not need.
    for (const char* key : {"percent", "damage", "turn", "turn_remain"}) {
      EXPECT_TRUE(cfg.contains(key)) << id << " " << key;
    }
  }
}

// Every name the game's code forms must find its asset.
TEST_F(GeneratedContent, EveryAssetNameTheGameAsksForExists) {
  qv::ResourceFolder resources((*dir_) / "resources");
  // Templates are collected under the name written inside them, not under their asset name, so a
  // file whose inner name is wrong does not satisfy the list below.
  std::set<std::string> templates;
  auto gamePlay = resources.loadAll("Prefabs/GamePlay", qv::AssetType::Template);
  ASSERT_TRUE(gamePlay);
  for (const auto& asset : *gamePlay) {
    auto t = qv::ObjectTemplate::parse(asset.text(), asset.name);
    ASSERT_TRUE(t) << t.error();
    templates.insert((*t)->name());
  }
  using N = NamePrefabConfig;
  std::vector<std::string> wanted = {N::Hexa,
                                     N::HexBlocker,
                                     N::LightningLinked,
                                     N::LightningLinked1,
                                     N::BlueLightJump,
                                     N::AppearImagePrefab,
                                     N::SpineIce,
                                     N::SpineMud,
                                     N::EffectAppearIce,
                                     N::EffectAppearMud,
                                     N::IceBall,
                                     N::MudFly,
                                     N::TargetPoint,
                                     N::PrefabEffectHitText,
                                     N::EffectAppearBoss,
                                     N::ExplosionBossDie,
                                     N::ExplosionBossGift,
                                     N::EffectExpGain,
                                     N::EffectGoldGain,
                                     N::MonsterIcon,
                                     N::SpinScrollMonster,
                                     N::EffectBlocker,
                                     N::EffectMerge,
                                     N::EffectMerge1,
                                     N::EffectMerge2,
                                     N::EffectMerge3,
                                     N::EffectMerge4,
                                     N::EffectMerge5,
                                     N::EffectMerge6,
                                     N::EffectMerge7,
                                     N::EffectMerge8,
                                     N::Tile,
                                     N::ExplosionQuick,
                                     N::FireBall,
                                     N::LightBall,
                                     N::LifeProjectileSmall,
                                     N::ExplosionHitSmall,
                                     N::ExplosionHitBig,
                                     N::EffectChanneling,
                                     N::BossIcon,
                                     N::FocusNode,
                                     N::MapView1,
                                     N::ConfettiBlastRainbow};
  // Each colour adds four effect names and, for four levels, a projectile and an impact: 4 + 4 * 2
  // = 12, so 96 names for the eight colours.
  for (int colour = 1; colour <= 8; ++colour) {
    wanted.push_back(N::EffectActiveOf(colour));
    wanted.push_back(N::EffectExploActiveOf(colour));
    wanted.push_back(N::EffectAbsorbAttackOf(colour));
    wanted.push_back(N::HexagonZoneOf(colour));
    for (int level = 1; level <= 4; ++level) {
      wanted.push_back("Projectile_" + std::to_string(colour) + "_" + std::to_string(level));
      wanted.push_back("Impact_" + std::to_string(colour) + "_" + std::to_string(level));
    }
  }
  for (const auto& name : wanted)
    EXPECT_TRUE(templates.count(name)) << "template " << name;
  // This template was already required among those in Prefabs/GamePlay; here it must also load
  // from the Campaign folder.
  EXPECT_TRUE(resources.load("Prefabs/Campaign/" + N::SpinScrollMonster, qv::AssetType::Template));
  for (int id = 1; id <= 6; ++id) {
    EXPECT_TRUE(resources.load("Prefabs/GamePlay/" + N::HexagonZone + std::to_string(id)));
  }

  for (const auto& sound :
       {GameConstant::SOUND_HOME, GameConstant::SOUND_GAMEPLAY, GameConstant::SFX_EAT_HEX,
        GameConstant::SFX_ATTACK_BOSS, GameConstant::SFX_BOSS_ATTACK, GameConstant::SFX_BOSS_SKILL,
        GameConstant::SFX_VICTORY_BOSS, GameConstant::SFX_DEFEAT_BOSS}) {
    EXPECT_TRUE(resources.load("Sounds/" + sound, qv::AssetType::AudioClip)) << sound;
  }
  for (const auto& scene : {GameConstant::SCENE_INIT, GameConstant::SCENE_EMPTY}) {
    EXPECT_TRUE(resources.load("Scenes/" + scene, qv::AssetType::Scene)) << scene;
  }

  auto battleAtlas = resources.load("Sprites/GamePlayAtlas", qv::AssetType::Atlas);
  ASSERT_TRUE(battleAtlas);
  auto battle = frameNames(json::parse(battleAtlas->text()));
  std::vector<std::string> sprites = {"text_7-9",   "text_10-12",  "text_13-15",
                                      "text_16-20", "text_21",     "word_no_more_move",
                                      "playerHp",   "playerHpWeak"};
  // The empty form is the plain tile, so colour 3 asks for "3", "3_1" and "3_2", and the eight
  // colours ask for 24 sprites.
  for (int c = 1; c <= 8; ++c) {
    for (const char* form : {"", "_1", "_2"})
      sprites.push_back(std::to_string(c) + form);
  }
  for (int s = 1; s <= 3; ++s) {
    for (const char* bar : {"hpBarBoss", "hpBossEmpty", "hpBarBossLayer"}) {
      sprites.push_back(bar + std::to_string(s));
    }
    sprites.push_back("number" + std::to_string(s));
  }
  for (int f = 10001; f <= 10011; ++f)
    sprites.push_back(std::to_string(f));
  for (const auto& s : sprites)
    EXPECT_TRUE(battle.count(s)) << "battle sprite " << s;

  auto main = bundle("main");
  ASSERT_TRUE(main);
  auto digits = frameNames(bundleJson(*main, "MainSpriteAtlas", qv::AssetType::Atlas));
  // The empty prefix gives names that begin with the underscore, such as "_7". Four prefixes with
  // ten digits and the minus sign make 44 frames.
  for (const std::string prefix : {"blue", "red", "icon", ""}) {
    for (char ch : std::string("0123456789-")) {
      EXPECT_TRUE(digits.count(prefix + "_" + ch)) << "digit " << prefix << "_" << ch;
    }
  }
  for (const char* plate : {"nodeVer60001", "nodeVer60002", "nodeVer60003"}) {
    EXPECT_TRUE(digits.count(plate)) << plate;
  }
  EXPECT_TRUE(main->contains("FocusBoss", qv::AssetType::Template));
  EXPECT_TRUE(main->contains("Campaign1_Gameplay", qv::AssetType::Texture));
  for (int id = 1; id <= 6; ++id) {
    std::string hero = GameConstant::PREFAB_HERO + std::to_string(id);
    EXPECT_TRUE(main->contains(hero, qv::AssetType::Template)) << hero;
    EXPECT_TRUE(
        main->contains("avatar_pet" + std::to_string(id) + "-lvl1", qv::AssetType::Texture));
    json skeleton = bundleJson(*main, hero, qv::AssetType::Skeleton);
    // A level names its skin through the game's own function, so a change to that naming without
    // matching skins in the generator fails here.
    for (int level = 1; level <= 25; ++level) {
      EXPECT_TRUE(skeleton["skins"].contains(GameUtilities::GetNameSkinByLevel(level)))
          << hero << " level " << level;
    }
    for (const char* anim :
         {"happy", "normal", "beaten", "attack", "ready", "upgrade", "attack2", "die", "idle"}) {
      EXPECT_TRUE(skeleton["animations"].contains(anim)) << hero << " " << anim;
    }
  }

  json map = readJson("configs/mapconfig");
  // The ids come from the generated boss records rather than from a fixed range, so a boss added
  // to the records without a bundle of its own is noticed.
  std::set<int> bossIds;
  for (const auto& b : readJson("configs/bossconfig"))
    bossIds.insert(b["id"].get<int>());
  for (int id : bossIds) {
    std::string n = std::to_string(id);
    auto boss = bundle("boss" + n);
    ASSERT_TRUE(boss) << id;
    for (const auto& name : {GameConstant::PREFAB_BOSS + n, GameConstant::PREFAB_BULLET + n,
                             GameConstant::PREFAB_IMPACT + n}) {
      EXPECT_TRUE(boss->contains(name, qv::AssetType::Template)) << name;
    }
    EXPECT_TRUE(boss->contains("BossImage_" + n, qv::AssetType::Texture));
    qv::TemplateStore bossTemplates;
    ASSERT_TRUE(bossTemplates.addBundle(*boss));
    // The three templates are the figure, its bullet and its impact. The exact count also fails on
    // a stray extra template in the bundle.
    EXPECT_EQ(bossTemplates.names().size(), 3u) << id;
    EXPECT_TRUE(boss->contains("boss_" + n, qv::AssetType::Texture));
    json figure = bundleJson(*boss, GameConstant::PREFAB_BOSS + n, qv::AssetType::Template);
    int landing = 0;
    bool spine = false;
    for (const auto& child : figure["root"]["children"]) {
      // rfind with position 0 can match only at the very start, so this counts children whose
      // names begin with "TargetTransform", whatever follows, such as a number.
      if (child["name"].get<std::string>().rfind("TargetTransform", 0) == 0) ++landing;
      spine = spine || child["name"] == "Spine";
    }
    EXPECT_GE(landing, 3) << id;
    EXPECT_TRUE(spine) << id;
  }
  for (const auto& [bundleName, scene] : {std::pair{"homescene", GameConstant::SCENE_HOME},
                                          std::pair{"gameplayscene", GameConstant::SCENE_CAMPAIGN},
                                          std::pair{"arenascene", GameConstant::SCENE_ARENA}}) {
    auto b = bundle(bundleName);
    ASSERT_TRUE(b);
    auto scenes = qv::SceneDescription::fromBundle(*b);
    ASSERT_TRUE(scenes) << scenes.error();
    // The exact count lets the next line take the first scene without a search.
    ASSERT_EQ(scenes->size(), 1u);
    EXPECT_EQ((*scenes)[0]->name(), scene);
  }
}

// Sprites named by templates and regions named by skeletons must be frames of their atlas.
TEST_F(GeneratedContent, TemplatesAndSkeletonsOnlyNameFramesThatExist) {
  // Atlases of the resource folder and of the bundles share this map under their names. A later
  // atlas of the same name replaces the earlier one, and its frames are then the ones checked.
  std::map<std::string, std::set<std::string>> atlases;
  qv::ResourceFolder resources((*dir_) / "resources");
  auto atlasFiles = resources.loadAll("", qv::AssetType::Atlas);
  ASSERT_TRUE(atlasFiles);
  for (const auto& a : *atlasFiles) {
    json j = json::parse(a.text());
    atlases[j["name"].get<std::string>()] = frameNames(j);
  }
  // The documents are gathered in full before any is checked, because a template in one bundle may
  // name a frame of an atlas that is read later.
  std::vector<std::pair<std::string, json>> documents;
  auto everything = resources.loadAll("", std::nullopt);
  ASSERT_TRUE(everything);
  for (const auto& a : *everything) {
    if (a.type == qv::AssetType::Template || a.type == qv::AssetType::Skeleton ||
        a.type == qv::AssetType::Scene) {
      documents.emplace_back(a.name, json::parse(a.text()));
    }
  }
  for (const auto& name : qv::content::ContentGenerator::bundleNames()) {
    auto b = bundle(name);
    ASSERT_TRUE(b);
    for (const auto& e : b->entries()) {
      if (e.type == qv::AssetType::Atlas) {
        atlases[e.name] = frameNames(bundleJson(*b, e.name, e.type));
      } else if (e.type == qv::AssetType::Template || e.type == qv::AssetType::Skeleton ||
                 e.type == qv::AssetType::Scene) {
        documents.emplace_back(name + "/" + e.name, bundleJson(*b, e.name, e.type));
      }
    }
  }
  int checked = 0;
  for (const auto& [where, doc] : documents) {
    // A region is only a frame name, so its atlas comes from the top of the same document. A
    // sprite names its atlas itself, before the slash.
    std::string atlas = doc.contains("atlas") ? doc["atlas"].get<std::string>() : "";
    // The walk uses its own stack of pointers into the document, which stays unchanged meanwhile.
    // It finds sprites and regions at any depth without knowing the layout of each component.
    std::vector<const json*> todo = {&doc};
    while (!todo.empty()) {
      const json* j = todo.back();
      todo.pop_back();
      if (j->is_object()) {
        for (const auto& [key, value] : j->items()) {
          if (key == "sprite" && value.is_string()) {
            std::string s = value.get<std::string>();
            auto slash = s.find('/');
            ASSERT_NE(slash, std::string::npos) << where << ": " << s;
            // The name is split at the first slash: "MainSpriteAtlas/sound" is frame "sound" of
            // atlas "MainSpriteAtlas". For an unknown atlas, operator[] makes an empty set, so
            // count gives 0 and the check fails with the sprite's name instead of throwing.
            EXPECT_TRUE(atlases[s.substr(0, slash)].count(s.substr(slash + 1)))
                << where << ": sprite " << s;
            ++checked;
          } else if (key == "region" && value.is_string()) {
            EXPECT_TRUE(atlases[atlas].count(value.get<std::string>()))
                << where << ": region " << value;
            ++checked;
          }
          todo.push_back(&value);
        }
      } else if (j->is_array()) {
        for (const auto& v : *j)
          todo.push_back(&v);
      }
    }
  }
  // Guards the walk itself: if the key names changed, nothing would be looked up and the test
  // would pass without having checked anything.
  EXPECT_GT(checked, 100);

  // References in templates point at objects of the same template.
  int references = 0;
  for (const auto& [where, doc] : documents) {
    if (!doc.contains("root")) continue;
    const json& root = doc["root"];
    // Follows a path of child names down from the root, where "." is the root itself. For "A/B",
    // the first round takes "A" and moves start to 2; the second takes "B", finds no further slash
    // and returns true. A name with no matching child ends the walk with false.
    auto resolve = [&](const std::string& path) {
      const json* at = &root;
      if (path == ".") return true;
      size_t start = 0;
      // The bound includes path.size() so that a path ending in a slash still gets a round for its
      // empty last part, which matches only a child without a name.
      while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
        const json* next = nullptr;
        if (at->contains("children")) {
          for (const auto& c : (*at)["children"]) {
            if (c.value("name", "") == part) next = &c;
          }
        }
        if (next == nullptr) return false;
        at = next;
        if (slash == std::string::npos) return true;
        start = slash + 1;
      }
      return true;
    };
    std::vector<const json*> todo = {&root};
    while (!todo.empty()) {
      const json* j = todo.back();
      todo.pop_back();
      // Any object with a string under "object" is taken as a reference, wherever it sits in the
      // tree.
      if (j->is_object() && j->contains("object") && (*j)["object"].is_string()) {
        EXPECT_TRUE(resolve((*j)["object"].get<std::string>())) << where << ": " << *j;
        ++references;
      }
      if (j->is_object() || j->is_array()) {
        for (const auto& v : *j)
          todo.push_back(&v);
      }
    }
  }
  EXPECT_GT(references, 20);
}

// Every generated template and scene root: made only of engine components, it instantiates
// with its real sprites, skeletons and fonts and nothing logged; naming a game component, it is
// refused as "unknown component" until the game registers its own.
TEST_F(GeneratedContent, EngineOnlyTemplatesInstantiateWithTheirArt) {
  qv::Engine engine;
  qv::NullRenderer renderer;
  qv::ResourceFolder resources((*dir_) / "resources");
  qv::AssetLibrary library;
  // The library takes in the art of the folder and of all bundles before any template is
  // instantiated, since the engine components are registered with it and find their sprites,
  // skeletons and fonts there.
  ASSERT_TRUE(library.loadFolder(renderer, resources, ""));
  std::vector<std::shared_ptr<qv::ContentBundle>> bundles;
  for (const auto& name : qv::content::ContentGenerator::bundleNames()) {
    auto b = bundle(name);
    ASSERT_TRUE(b) << name;
    ASSERT_TRUE(library.loadBundle(renderer, *b)) << name;
    bundles.push_back(b);
  }
  // "main" has to be the first of bundleNames(), and this pins that order.
  auto main = bundles.front();
  ASSERT_EQ(main->name(), "main");
  qv::ComponentRegistry registry;
  // Only the engine's components are registered. That is what makes a template with a game
  // component fail as unknown, and it is also the test engineOnly() uses to sort the templates.
  qv::registerEngineComponents(registry, library);
  qv::TemplateStore store(registry);
  ASSERT_TRUE(store.addFolder(resources, ""));
  for (const auto& b : bundles)
    ASSERT_TRUE(store.addBundle(*b)) << b->name();

  // The component types a node uses, through the templates it copies.
  std::function<void(const qv::TemplateNode&, std::set<std::string>&)> typesOf =
      [&](const qv::TemplateNode& node, std::set<std::string>& out) {
        // It is a std::function because a lambda held in auto cannot call itself by name. A copied
        // template's types count as the node's own, so a game component hidden one copy deeper is
        // still found. The walk relies on templates not copying each other in a circle.
        for (const auto& c : node.components)
          out.insert(c.type);
        if (!node.templateName.empty()) {
          if (const auto* t = store.find(node.templateName)) typesOf(t->root(), out);
        }
        for (const auto& child : node.children)
          typesOf(child, out);
      };
  // True when each type found is in the registry, which includes a node that has no components at
  // all.
  auto engineOnly = [&](const qv::TemplateNode& node) {
    std::set<std::string> types;
    typesOf(node, types);
    return std::all_of(types.begin(), types.end(),
                       [&](const std::string& t) { return registry.contains(t); });
  };
  // The refusal must come for the right reason: a template that fails with some other error, such
  // as a bad field, is still reported here.
  auto expectRefusedForGameComponent = [](const qv::Status& status, const std::string& what) {
    EXPECT_FALSE(status) << what;
    if (!status) {
      EXPECT_NE(status.error().find("unknown component"), std::string::npos) << status.error();
    }
  };

  int made = 0;
  std::set<std::string> usedEngineTypes;
  for (const auto& name : store.names()) {
    const qv::TemplateNode& root = store.find(name)->root();
    if (!engineOnly(root)) {
      // Templates with game components are only validated, not instantiated, and then left out of
      // the counts below.
      expectRefusedForGameComponent(store.validate(name), name);
      continue;
    }
    typesOf(root, usedEngineTypes);
    // A new capture for each template means the error count belongs to this one alone, and the
    // message can name it.
    qv::LogCapture logged;
    auto object = store.instantiate(name);
    ASSERT_TRUE(object) << name << ": " << object.error();
    EXPECT_EQ(logged.count(qv::LogLevel::Error), 0)
        << name << ": " << (logged.lines().empty() ? "" : logged.lines().front().text);
    ++made;
  }
  // Most of the work above sits in a loop that may skip entries, so this floor makes sure that
  // plenty of templates really were made.
  EXPECT_GT(made, 100);

  // Scenes: each root on its own.
  std::vector<std::shared_ptr<const qv::SceneDescription>> scenes;
  auto sceneFiles = resources.loadAll("Scenes", qv::AssetType::Scene);
  ASSERT_TRUE(sceneFiles);
  for (const auto& a : *sceneFiles) {
    auto scene = qv::SceneDescription::parse(a.text(), a.name);
    ASSERT_TRUE(scene) << scene.error();
    scenes.push_back(*scene);
  }
  for (const auto& b : bundles) {
    auto inBundle = qv::SceneDescription::fromBundle(*b);
    ASSERT_TRUE(inBundle) << inBundle.error();
    scenes.insert(scenes.end(), inBundle->begin(), inBundle->end());
  }
  // The resource folder brings the start and the empty scene, and the home, gameplay and arena
  // bundles bring one each: 2 + 3 = 5.
  EXPECT_GE(scenes.size(), 5u);
  int roots = 0;
  for (const auto& scene : scenes) {
    for (const auto& root : scene->roots()) {
      std::string what = scene->name() + "/" + root.name;
      if (!engineOnly(root)) {
        // A scene root has no name in the store, so the node itself is passed, along with the
        // scene's file.
        expectRefusedForGameComponent(store.validateNode(root, scene->file()), what);
        continue;
      }
      // Types used by scene roots are added to those from the templates, and the list of interface
      // pieces below is checked against both together.
      typesOf(root, usedEngineTypes);
      qv::LogCapture logged;
      auto object = store.instantiateNode(root, scene->file(), nullptr, nullptr);
      ASSERT_TRUE(object) << what << ": " << object.error();
      EXPECT_EQ(logged.count(qv::LogLevel::Error), 0)
          << what << ": " << (logged.lines().empty() ? "" : logged.lines().front().text);
      ++roots;
    }
  }
  EXPECT_GT(roots, 0);
  // The interface pieces the screens use are among what was made.
  for (const char* type : {"ScrollRect", "HorizontalLayout", "RectMask", "Fader", "CanvasGroup",
                           "Text", "Image", "RawImage"}) {
    EXPECT_TRUE(usedEngineTypes.count(type)) << type;
  }

  auto scroller = store.instantiate(NamePrefabConfig::SpinScrollMonster);
  ASSERT_TRUE(scroller) << scroller.error();
  auto* scroll = (*scroller)->getComponent<qv::ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  // The scroller must move sideways only, so both directions are checked.
  EXPECT_TRUE(scroll->horizontal);
  EXPECT_FALSE(scroll->vertical);
  auto* flash = store.instantiate(NamePrefabConfig::AppearImagePrefab).value();
  ASSERT_NE(flash->getComponent<qv::Fader>(), nullptr);
  EXPECT_EQ(flash->getComponent<qv::Fader>()->ease, qv::Ease::OutBack);

  auto tile = store.instantiate(NamePrefabConfig::Tile);
  ASSERT_TRUE(tile);
  auto* renderer2 = (*tile)->getComponent<qv::SpriteRenderer>();
  ASSERT_NE(renderer2, nullptr);
  ASSERT_NE(renderer2->sprite, nullptr);
  auto ice = store.instantiate(NamePrefabConfig::SpineIce);
  ASSERT_TRUE(ice);
  auto* cover = (*ice)->getComponent<qv::SkeletonAnimation>();
  ASSERT_NE(cover, nullptr);
  EXPECT_TRUE(cover->valid());
  // No frame has been run since the template was instantiated, so "appear" has to be the animation
  // it starts with.
  EXPECT_EQ(cover->currentAnimationName(), "appear");
  auto map = store.instantiate(NamePrefabConfig::MapView1);
  ASSERT_TRUE(map) << map.error();
  auto* image = (*map)->getComponent<qv::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_NE(image->sprite, nullptr);
  EXPECT_EQ((*map)->getComponent<qv::RectTransform>()->sizeDelta.x, 1536.0f);
  // Textures outside the atlases are found through the library by plain name as well.
  EXPECT_NE(library.texture("avatar_pet3-lvl2"), nullptr);
}

namespace {

// Decodes PNG bytes; null when they are not a PNG.
struct Picture {
  // Owned by this object and released in the destructor, so a Picture must not be copied: two
  // copies would destroy the same surface. The atlas cache below holds its pages through
  // unique_ptr for that reason. Call load() once per object, since it overwrites the pointer.
  cairo_surface_t* surface = nullptr;
  ~Picture() {
    if (surface) cairo_surface_destroy(surface);
  }
  bool load(const qv::Bytes& bytes) {
    struct Reader {
      const qv::Bytes* bytes;
      size_t at = 0;
    } reader{&bytes};
    // Cairo pulls the PNG through this callback in pieces of its own choosing, and Reader
    // remembers how far it has got. The bytes need to live only until the call returns, because
    // the pixels are decoded into the surface.
    surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
          auto* r = static_cast<Reader*>(closure);
          // Cairo wants exactly length bytes or an error. Data that ends early therefore becomes a
          // read error, and load() returns false.
          if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
          std::copy_n(r->bytes->data() + r->at, length, data);
          r->at += length;
          return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    // On failure cairo returns a surface in an error state instead of null, so the status has to
    // be asked.
    return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // Whether any pixel of the rectangle is not fully transparent.
  bool inked(int x, int y, int w, int h) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stride bytes apart, which may be more than width * 4, so each row's start is worked
    // out from the stride.
    const int stride = cairo_image_surface_get_stride(surface);
    // The rectangle is cut off at the right and bottom edges, so one that reaches past the picture
    // is not read beyond it. x and y must not be negative. An empty rectangle gives false.
    for (int row = y; row < y + h && row < height(); ++row) {
      const auto* px = reinterpret_cast<const std::uint32_t*>(data + row * stride);
      for (int col = x; col < x + w && col < width(); ++col) {
        // In cairo's 32-bit pixels alpha is the top byte: 0x80000000 >> 24 is 0x80, so a
        // half-transparent black pixel counts as ink, while 0x00000000 does not.
        if ((px[col] >> 24) != 0) return true;
      }
    }
    return false;
  }
};

// A picture the screens look up: in a bundle ("" = the built-in resources), in an atlas of it
// ("" = a loose texture), by name.
struct LookedUp {
  std::string bundle, atlas, name;
};

// A hand-kept list of the names, grouped by screen. A picture that a screen newly looks up has to
// be added here to be covered by the test below.
std::vector<LookedUp> namesTheScreensLookUp() {
  const std::string main = "MainSpriteAtlas", battle = "GamePlayAtlas";
  std::vector<LookedUp> names;
  auto add = [&](const std::string& bundle, const std::string& atlas,
                 std::initializer_list<const char*> list) {
    for (const char* n : list)
      names.push_back({bundle, atlas, n});
  };
  // Home: tabs normal / focused, sound button, bars, counters.
  add("main", main, {"btnMonster0001", "btnMonster0002", "btnCampaign0001", "btnCampaign0002",
                     "btnArena0001",   "btnArena0002",   "sound",           "mute",
                     "bgTabBar",       "bgTopBar",       "bgCounter",       "counterGem",
                     "counterGold",    "counterPower",   "counterExp",      "plate_counter",
                     "bgHome",         "icon_gem",       "icon_gold",       "icon_power"});
  // bgHome is asked for twice, as a frame of the atlas above and as a loose texture here; each is
  // checked on its own.
  add("main", "", {"bgHome"});
  // Map: plates, chapter badge, tutorial, editor button, pages, focus.
  add("main", main,
      {"nodeVer60001", "nodeVer60002", "nodeVer60003", "blockChapter", "blockChapterRelease",
       "mask", "ring", "hand", "button_edit"});
  add("main", "", {"MapPage1", "MapPage2", "focus_ring"});
  add("boss1", "", {"BossImage_1", "boss_1"});
  add("boss16", "", {"BossImage_16", "boss_16"});
  // Node popup and rewards popup.
  add("main", main,
      {"frameMonster1", "bgPopupNode", "popup", "panel", "button_play", "icon_exp", "button_next",
       "button_replay", "ribbonVictory", "ribbonDefeat"});
  // Roster: icon frames, the six button states, abilities, experience.
  add("main", main,
      {"frame0001",           "frame0002",           "btnTransmission", "btnTransmissionOff",
       "btnExpMax",           "btnExpMaxOff",        "btnUpgrade",      "btnUpgradeOff",
       "btnTransmission0001", "btnTransmission0002", "btnExpMax0001",   "btnExpMax0002",
       "btnUpgrade0001",      "btnUpgrade0002",      "bgMonsters",      "icon_hp",
       "icon_damage",         "badge_exp_full",      "bar_exp_empty",   "bar_exp_frame"});
  add("main", "", {"bgMonsters", "bar_exp_fill", "avatar_pet1-lvl1", "avatar_pet6-lvl1"});
  // Battle interface.
  add("", battle,
      {"playerHp", "playerHpWeak", "playerHpEmpty", "playerHpFrame", "number2", "icon_gold",
       "icon_exp", "bgTurn", "bgBossRemain", "hand", "badge_counter", "badge_level"});
  add("main", "", {"Campaign1_Gameplay"});
  // Digit sets of the number displays, in both atlases (the battle hands its own over).
  for (const std::string& atlas : {main, battle}) {
    // Two atlases, four prefixes and twelve characters, the plus sign included, give 96 names. The
    // empty prefix again yields names such as "_5".
    for (const std::string prefix : {"blue", "red", "icon", ""}) {
      for (char ch : std::string("0123456789-+"))
        names.push_back({atlas == main ? "main" : "", atlas, prefix + "_" + ch});
    }
  }
  return names;
}

}  // namespace

TEST_F(GeneratedContent, EveryPictureTheScreensLookUpIsDrawn) {
  qv::ResourceFolder resources((*dir_) / "resources");
  // Hides where a picture comes from: an empty bundle name means the resource folder, where the
  // path needs "Sprites/" in front, and otherwise the name is looked up in the bundle as it is.
  auto entry = [&](const std::string& bundleName, const std::string& name,
                   qv::AssetType type) -> qv::Result<qv::Asset> {
    if (bundleName.empty()) return resources.load("Sprites/" + name, type);
    auto b = bundle(bundleName);
    if (!b) return qv::Result<qv::Asset>::failure("no bundle " + bundleName);
    return b->load(name, type);
  };
  // Keeps each atlas's frame list and decoded page after its first use, so a large page is not
  // decoded again for each of its many names.
  std::map<std::string, std::pair<json, std::unique_ptr<Picture>>> atlases;
  for (const auto& wanted : namesTheScreensLookUp()) {
    SCOPED_TRACE(wanted.bundle + " / " + wanted.atlas + " / " + wanted.name);
    if (wanted.atlas.empty()) {
      auto texture = entry(wanted.bundle, wanted.name, qv::AssetType::Texture);
      ASSERT_TRUE(texture) << texture.error();
      Picture picture;
      ASSERT_TRUE(picture.load(texture->bytes));
      EXPECT_TRUE(picture.inked(0, 0, picture.width(), picture.height()));
      continue;
    }
    // The bundle is part of the key, so atlases of the same name in two bundles would stay apart.
    const std::string key = wanted.bundle + "/" + wanted.atlas;
    if (!atlases.count(key)) {
      auto frames = entry(wanted.bundle, wanted.atlas, qv::AssetType::Atlas);
      // The frame list and the page picture share one name and differ only in their asset type.
      auto page = entry(wanted.bundle, wanted.atlas, qv::AssetType::Texture);
      ASSERT_TRUE(frames && page);
      auto picture = std::make_unique<Picture>();
      ASSERT_TRUE(picture->load(page->bytes));
      atlases[key] = {json::parse(frames->text()), std::move(picture)};
    }
    const auto& [frames, page] = atlases[key];
    // Starts as null and stays so when no frame has the wanted name; the assertion then stops
    // before the frame is read.
    const json* frame = nullptr;
    for (const auto& f : frames["frames"])
      if (f["name"] == wanted.name) frame = &f;
    ASSERT_NE(frame, nullptr) << "missing";
    int x = (*frame)["x"], y = (*frame)["y"], w = (*frame)["w"], h = (*frame)["h"];
    EXPECT_GT(w * h, 0);
    // A frame can be listed with a proper size and still have nothing drawn in it, so the page's
    // pixels inside the frame are looked at too.
    EXPECT_TRUE(page->inked(x, y, w, h)) << "all transparent";
  }
  // The rewards popup's title animation.
  auto title = bundle("main")->load("EndGameTitle", qv::AssetType::Skeleton);
  ASSERT_TRUE(title) << title.error();
  std::string error;
  // The asset's text is copied into a string for the loader, which returns null and fills error
  // when the skeleton cannot be read.
  auto skeleton = qv::SkeletonData::loadFromJson(std::string(title->text()), &error);
  ASSERT_NE(skeleton, nullptr) << error;
  EXPECT_NE(skeleton->findAnimation("victory"), nullptr);
  EXPECT_NE(skeleton->findAnimation("defeat"), nullptr);
}

namespace {

// Every labelled button's words, measured with the font they are drawn in, stay between the
// plate's rounded ends, at a size that still reads (a long word shrinks rather than overflow).
TEST(ContentGeneratorArt, ButtonLabelsFitTheirPlates) {
  using qv::content::InterfaceArt;
  for (const InterfaceArt::LabelledButton& b : InterfaceArt::LabelledButtons()) {
    SCOPED_TRACE(b.name);
    const InterfaceArt::LabelBox box =
        InterfaceArt::buttonLabel(b.width, b.height, b.icon, b.label);
    // The label's measured ends are held to the room between the rounded ends, with half a unit
    // allowed for rounding.
    EXPECT_GE(box.left, box.roomLeft - 0.5);
    EXPECT_LE(box.right, box.roomRight + 0.5);
    // The smallest size accepted grows with the plate: on one 100 high, the words must be at least
    // 24.
    EXPECT_GE(box.size, b.height * 0.24);
  }
  // A word far too long for its button is shrunk into it.
  const InterfaceArt::LabelBox tight =
      InterfaceArt::buttonLabel(200, 100, InterfaceArt::Icon::Upgrade, "UPGRADEUPGRADE");
  // Fourteen letters beside an icon on a 200 wide plate. Only the fit is asked for here and not
  // the least size, because a word this long may have to shrink below it.
  EXPECT_LE(tight.right, tight.roomRight + 0.5);
  EXPECT_GE(tight.left, tight.roomLeft - 0.5);
}

}  // namespace
