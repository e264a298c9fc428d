/*
 * Tests how designers' edits to the game configuration are accepted, stored, spread to clients and
 * kept when content is imported. The EditorTest fixture sends saves over real connections and
 * compares the answers with the records in the database. The tests after it start and stop servers
 * themselves: some run the binary through runServer to see its exit code and output, others open a
 * ServerApp inside the test process. Those steps share one database, so a server must be stopped
 * before the next one opens it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "TestClient.h"
#include "TestServer.h"
#include "server/EditorRules.h"
#include "server/ServerLog.h"
#include "server/Sha256.h"

#ifndef QV_SERVER_BINARY
#error "QV_SERVER_BINARY must name the quorvent-server binary"
#endif

namespace qv::server::test {
namespace {

using nlohmann::json;
using proto::Object;

// The fixture lists the first name among the editors as plain text and the second as its SHA-256
// hash; the third has no role.
constexpr const char* kEditor = "device-editor_Android";
constexpr const char* kHashedEditor = "device-hashed_Android";
constexpr const char* kPlayer = "device-player_Android";

// Every configuration record as the store holds it, to show that a refusal changed nothing.
std::string storedConfig(const TestServer& server) {
  // The inner query fixes the order, so two texts are equal exactly when the records are. The
  // edited mark is included, so a refused save that merely marked a record would show up as well.
  return server.sqlText(
      "SELECT group_concat(kind || ':' || position || ':' || edited || ':' || record, '|') "
      "FROM (SELECT * FROM config_records ORDER BY kind, position)");
}

// Parses without exceptions: a record that is missing or not JSON gives a discarded value, and the
// comparison in the test fails instead of throwing.
json record(const TestServer& server, const std::string& kind, int position) {
  return json::parse(server.sqlText("SELECT record FROM config_records WHERE kind='" + kind +
                                    "' AND position=" + std::to_string(position)),
                     nullptr, false);
}

// A complete, valid save for a node. Tests spoil one field of it at a time, so it has to stay
// acceptable as it stands. Its gift leaves out gold on purpose, which lets a test show that the
// stored gold survives.
Object nodeSave(int node = 1) {
  Object o;
  o.putInt("node", node).putInt("max_turn", 22).putInt("power_cost", 6).putInt("boss_key_id", 2);
  o.putString("list_boss_id", "1,2");
  o.putString("override_config", R"({"boss1":{"level":3,"scale":1.5},"boss2":{"level":1,)"
                                 R"("scale":1,"hp":700,"skill":[{"percent":40}]}})");
  o.putString("gift", R"({"exp":41,"exp_storage":11})");
  return o;
}

// A valid save for boss 1. Its damage is a float, so storing it involves a conversion to a JSON
// number.
Object bossSave() {
  Object o;
  o.putString("name", "Cinder").putString("skill_id", "1").putInt("branch", 3).putInt("diff", 4);
  o.putInt("hp", 350).putInt("id", 1).putFloat("damage", 13.7f);
  return o;
}

// A valid save for skill 1. The parameter values are text inside a JSON text, as in "60", while
// the store is expected to hold them as numbers.
Object skillSave(const std::string& config = R"({"percent":"60"})") {
  Object o;
  o.putInt("skill_id", 1).putString("config", config);
  return o;
}

// An editor, an editor named by the stored form of its name, and a player, all logged in and
// holding the configuration.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(editor.connect(server.port()));
    ASSERT_TRUE(findLoginOk(editor.login(kEditor, true)));
    ASSERT_TRUE(hashed.connect(server.port()));
    ASSERT_TRUE(findLoginOk(hashed.login(kHashedEditor, true)));
    ASSERT_TRUE(player.connect(server.port()));
    ASSERT_TRUE(findLoginOk(player.login(kPlayer, true)));
  }

  // Sends a save and collects what comes back up to its answer.
  std::vector<proto::ExtensionResponse> save(TestClient& client, const std::string& cmd,
                                             const Object& params) {
    // The messages before the answer are kept too, because the refreshed configuration arrives
    // ahead of it and tests check that order. Without an answer the loop ends at the first receive
    // that yields nothing.
    std::vector<proto::ExtensionResponse> out;
    EXPECT_TRUE(client.sendCommand(cmd, params));
    while (auto m = client.receive()) {
      auto* ext = std::get_if<proto::ExtensionResponse>(&*m);
      if (!ext) continue;
      out.push_back(*ext);
      if (ext->cmd == cmd) break;
    }
    return out;
  }
  // The answer of a save (the last message), or an empty object.
  Object answerOf(const std::vector<proto::ExtensionResponse>& messages, const std::string& cmd) {
    // ADD_FAILURE is used because the ASSERT macros return without a value and so cannot be used
    // in a function that returns one.
    if (messages.empty() || messages.back().cmd != cmd) {
      ADD_FAILURE() << "no answer to " << cmd;
      return Object();
    }
    return messages.back().params;
  }

  TestServer server{[](ServerSettings& s) { s.editors = {kEditor, Sha256::hex(kHashedEditor)}; }};
  TestClient editor, hashed, player;
};

TEST_F(EditorTest, ASaveFromAnAccountWithoutTheRoleIsRefusedLoggedAndChangesNothing) {
  // The sink is called from the server's threads while the test reads the list, so both sides take
  // the lock.
  std::mutex mutex;
  std::vector<std::string> warnings;
  auto previous = ServerLog::setSink([&](ServerLog::Level level, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex);
    if (level == ServerLog::Level::Warning) warnings.emplace_back(text);
  });
  const std::string before = storedConfig(server);
  auto messages = save(player, "UpdateConfigNode", nodeSave());
  // Restored before the assertions: a failing ASSERT leaves the test at once, and the sink would
  // go on writing to a list that no longer exists.
  ServerLog::setSink(previous);
  ASSERT_EQ(messages.size(), 1u);  // no refreshed configuration either
  Object answer = answerOf(messages, "UpdateConfigNode");
  EXPECT_EQ(answer.getInt("stts", -1), 0);
  EXPECT_NE(answer.getString("error").find("may not edit"), std::string::npos);
  EXPECT_EQ(storedConfig(server), before);
  std::lock_guard<std::mutex> lock(mutex);
  // The warning names the account by the beginning of its hash, so the test looks for the first 12
  // hex digits and not for the device name.
  const std::string stored = Sha256::hex(kPlayer).substr(0, 12);
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
    return w.find("no editor role") != std::string::npos && w.find(stored) != std::string::npos;
  }));
}

// Starts from a valid save in each case and damages one thing, so the reason in the answer can be
// traced to that change. The fragment of the message shows that the intended check refused it and
// not some other one.
TEST_F(EditorTest, ABadSaveIsRefusedWithItsReasonAndChangesNothing) {
  struct Case {
    const char* cmd;
    std::function<void(Object&)> spoil;
    const char* reason;
  };
  const Case cases[] = {
      {"UpdateConfigNode", [](Object& o) { o.putInt("node", 9); }, "no node 9"},
      {"UpdateConfigNode", [](Object& o) { o.remove("gift"); }, "\"gift\" is missing"},
      {"UpdateConfigNode", [](Object& o) { o.putString("max_turn", "20"); }, "must be an int"},
      {"UpdateConfigNode", [](Object& o) { o.putInt("max_turn", 0); }, "\"max_turn\""},
      {"UpdateConfigNode", [](Object& o) { o.putInt("power_cost", -1); }, "\"power_cost\""},
      {"UpdateConfigNode", [](Object& o) { o.putInt("boss_key_id", 77); }, "no boss 77"},
      {"UpdateConfigNode", [](Object& o) { o.putString("list_boss_id", "1,2,1,2"); }, "1 to 3"},
      {"UpdateConfigNode", [](Object& o) { o.putString("list_boss_id", ""); }, "ids joined"},
      {"UpdateConfigNode", [](Object& o) { o.putString("list_boss_id", "1,,2"); }, "ids joined"},
      {"UpdateConfigNode", [](Object& o) { o.putString("list_boss_id", "1,5"); }, "id 5"},
      {"UpdateConfigNode", [](Object& o) { o.putString("override_config", "[]"); }, "an object"},
      {"UpdateConfigNode", [](Object& o) { o.putString("override_config", "{\"boss1\":3}"); },
       "boss1 must be an object"},
      {"UpdateConfigNode",
       [](Object& o) { o.putString("override_config", "{\"boss1\":{\"hp\":-5}}"); }, "\"hp\""},
      {"UpdateConfigNode",
       [](Object& o) { o.putString("override_config", "{\"boss1\":{\"scale\":0}}"); }, "scale"},
      {"UpdateConfigNode",
       [](Object& o) { o.putString("override_config", "{\"boss2\":{\"level\":0}}"); }, "level"},
      {"UpdateConfigNode",
       [](Object& o) {
         // The value sits three levels deep in a JSON text that is itself a string field, so the
         // check has to parse the field and descend into the skill list.
         o.putString("override_config", "{\"boss1\":{\"skill\":[{\"percent\":150}]}}");
       },
       "percent"},
      {"UpdateConfigNode", [](Object& o) { o.putString("gift", "{\"exp\":"); }, "\"gift\""},
      {"UpdateConfigNode", [](Object& o) { o.putString("gift", "{\"exp\":-1}"); }, "\"exp\""},
      {"UpdateConfigBoss", [](Object& o) { o.putInt("id", 3); }, "no boss 3"},
      {"UpdateConfigBoss", [](Object& o) { o.putString("name", ""); }, "\"name\""},
      {"UpdateConfigBoss", [](Object& o) { o.putInt("hp", -1); }, "\"hp\""},
      {"UpdateConfigBoss", [](Object& o) { o.putInt("branch", 9); }, "\"branch\""},
      {"UpdateConfigBoss", [](Object& o) { o.putString("skill_id", "1_4"); }, "id 4"},
      {"UpdateConfigBoss", [](Object& o) { o.putFloat("damage", -2.0f); }, "\"damage\""},
      {"UpdateConfigSkill", [](Object& o) { o.putInt("skill_id", 2); }, "no skill 2"},
      {"UpdateConfigSkill", [](Object& o) { o.putString("config", "{\"turn\":\"2.5\"}"); },
       "whole number"},
      {"UpdateConfigSkill",
       [](Object& o) {
         o.putString("config", "{\"a\":\"1\",\"b\":\"1\",\"c\":\"1\",\"d\":\"1\"}");
       },
       "at most 4"},
  };
  const std::string before = storedConfig(server);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " " + c.reason);
    // Built afresh for each case, so one case's damage does not carry over to the next. The
    // command is turned into a string because comparing two char pointers would compare addresses.
    Object params = std::string(c.cmd) == "UpdateConfigNode"   ? nodeSave()
                    : std::string(c.cmd) == "UpdateConfigBoss" ? bossSave()
                                                               : skillSave();
    c.spoil(params);
    auto messages = save(editor, c.cmd, params);
    // One message means that no configuration was sent out again for a refused save.
    ASSERT_EQ(messages.size(), 1u);
    Object answer = answerOf(messages, c.cmd);
    EXPECT_EQ(answer.getInt("stts", -1), 0);
    EXPECT_NE(answer.getString("error").find(c.reason), std::string::npos)
        << answer.getString("error");
    // Compared after each case and not once at the end, so a stored change is reported under the
    // case that caused it.
    EXPECT_EQ(storedConfig(server), before);
  }
}

TEST_F(EditorTest, ANodeSaveIsStoredKeepsTheGoldAndRefreshesEveryLoggedInClient) {
  auto messages = save(editor, "UpdateConfigNode", nodeSave());
  // Four refreshed configuration answers, followed by the answer to the save itself.
  ASSERT_EQ(messages.size(), 5u);
  // The map's records first, so the form's one-shot handler refills from the new node.
  EXPECT_EQ(messages[0].cmd, "GetConfigMap");
  EXPECT_EQ(answerOf(messages, "UpdateConfigNode").getInt("stts"), 1);
  const auto& nodes = messages[0].params.getObjectArray("lcm");
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes[0].getInt("max_turn"), 22);

  json stored = record(server, "mapconfig", 0);
  EXPECT_EQ(stored["max_turn"], 22);
  EXPECT_EQ(stored["list_boss_id"], "1,2");
  EXPECT_EQ(stored["map_id"], 1);  // fields the save does not carry stay
  // The save carried exp and exp_storage; the gold of 50 comes from the record that was there
  // before. Both sides are parsed so that the order of the keys does not matter.
  EXPECT_EQ(json::parse(stored["gift"].get<std::string>()),
            json::parse(R"({"exp":41,"exp_storage":11,"gold":50})"));
  EXPECT_EQ(json::parse(stored["override_config"].get<std::string>())["boss1"]["scale"], 1.5);
  // The mark is what later protects the record when newer content is imported.
  EXPECT_EQ(server.sqlInt("SELECT edited FROM config_records WHERE kind='mapconfig' AND "
                          "position=0"),
            1);

  // The others get the four answers without having asked.
  for (TestClient* other : {&player, &hashed}) {
    std::vector<std::string> seen;
    while (seen.size() < 4) {
      auto m = other->receive();
      ASSERT_TRUE(m);
      if (auto* ext = std::get_if<proto::ExtensionResponse>(&*m)) seen.push_back(ext->cmd);
    }
    // The order counts as well as the set: the changed kind, here the map, comes first.
    EXPECT_EQ(seen, (std::vector<std::string>{"GetConfigMap", "GetConfigBoss", "GetConfigSkill",
                                              "GetConfigMonster"}));
  }
  // A later login gets the new records too.
  TestClient late;
  ASSERT_TRUE(late.connect(server.port()));
  for (const auto& m : late.login("device-late_Android", true)) {
    auto* ext = std::get_if<proto::ExtensionResponse>(&m);
    if (ext && ext->cmd == "GetConfigMap") {
      EXPECT_EQ(ext->params.getObjectArray("lcm")[0].getInt("max_turn"), 22);
    }
  }
}

// Saves a boss from one editor and a skill from the other, so the second save also has to work on
// a connection that was sent a refresh it did not ask for.
TEST_F(EditorTest, BossAndSkillSavesStoreTheirFieldsAndKeepUnsentParameters) {
  // The account named by its stored form may save too.
  auto boss = save(hashed, "UpdateConfigBoss", bossSave());
  ASSERT_FALSE(boss.empty());
  EXPECT_EQ(boss[0].cmd, "GetConfigBoss");
  EXPECT_EQ(answerOf(boss, "UpdateConfigBoss").getInt("stts"), 1);
  json stored = record(server, "bossconfig", 0);
  EXPECT_EQ(stored["name"], "Cinder");
  EXPECT_EQ(stored["branch"], 3);
  EXPECT_EQ(stored["diff"], 4);
  EXPECT_EQ(stored["hp"], 350);
  // 13.7f widened to double is about 13.6999998 and would not equal 13.7, so this holds only if
  // the float is stored by its short decimal form.
  EXPECT_EQ(stored["damage"], 13.7);

  // The other editor was sent the new bosses; those come first.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(editor.receive());
  // Gives the stored skill a parameter, turn_remain, that the save below does not send.
  server.sql(
      "UPDATE config_records SET record = json_set(record, '$.config', "
      "'{\"percent\":50,\"turn_remain\":2}') WHERE kind='skillconfig'");
  auto skill = save(editor, "UpdateConfigSkill", skillSave(R"({"percent":"60","turn":"3"})"));
  ASSERT_FALSE(skill.empty());
  EXPECT_EQ(skill[0].cmd, "GetConfigSkill");
  EXPECT_EQ(answerOf(skill, "UpdateConfigSkill").getInt("stts"), 1);
  // The texts "60" and "3" are stored as numbers: percent goes from 50 to 60, turn is added, and
  // the unsent turn_remain keeps its 2.
  EXPECT_EQ(json::parse(record(server, "skillconfig", 0)["config"].get<std::string>()),
            json::parse(R"({"percent":60,"turn":3,"turn_remain":2})"));
}

// The binary as an operator runs it: exit code and what it printed.
struct ServerRun {
  // Stays -1 if the process did not end by a normal exit, for example when a signal killed it.
  int code = -1;
  std::string out, err;
};

// Runs the binary to its end with both outputs sent to files in the folder, then reads them back.
// Files cannot fill up and block the child as an unread pipe could. The call waits without a time
// limit, so it suits arguments that make the server stop by itself.
ServerRun runServer(const std::vector<std::string>& args, const std::filesystem::path& folder) {
  const auto outPath = folder / "run.out";
  const auto errPath = folder / "run.err";
  // Everything the child needs is made before the fork: the test's server threads may hold
  // the allocator's lock at that moment.
  std::vector<char*> argv{const_cast<char*>(QV_SERVER_BINARY)};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  // O_CLOEXEC closes these descriptors when the new program starts, while the copies made by dup2
  // do not inherit the flag and stay open as its output.
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(QV_SERVER_BINARY, argv.data());
    _exit(127);
  }
  ::close(out);
  ::close(err);
  ServerRun run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  return run;
}

TEST(ServerStartTest, AWrongContentFolderIsRefusedWithExitCodeTwo) {
  TempContent files;
  ServerRun run = runServer({"--content", (files.root() / "nowhere").string(), "--db",
                             files.db().string(), "--port", "0", "--http-port", "0"},
                            files.root());
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("nowhere does not exist"), std::string::npos) << run.err;
  // The content folder has to be checked before the database is opened, or a mistyped path would
  // leave an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(files.db()));
}

// The database admits one server at a time, whether the rival is another process or another
// ServerApp in the same one.
TEST(ServerStartTest, ASecondServerOnTheSameDatabaseIsRefused) {
  TestServer first;
  ASSERT_TRUE(first.start());
  ServerRun run = runServer({"--content", first.files().content().string(), "--db",
                             first.files().db().string(), "--port", "0", "--http-port", "0"},
                            first.files().root());
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.err.find("another quorvent-server is already serving the database"),
            std::string::npos)
      << run.err;
  // The first server runs inside the test, so the process named in the message is the test's own.
  EXPECT_NE(run.err.find("process " + std::to_string(::getpid())), std::string::npos) << run.err;
  // Nothing on standard output, so the refused server never announced its ports.
  EXPECT_TRUE(run.out.empty());
  // In one process as well; once the first has stopped the database is free again.
  ServerSettings settings;
  settings.port = settings.httpPort = 0;
  settings.contentDir = first.files().content().string();
  settings.dbPath = first.files().db().string();
  {
    ServerApp second(settings);
    // The second server goes out of scope before the first is stopped, so the third finds the
    // database released by both.
    EXPECT_NE(second.open().find("already serving"), std::string::npos);
  }
  first.stop();
  ServerApp third(settings);
  EXPECT_EQ(third.open(), "");
}

// An operator can put the printed hash in the list of editors instead of the name itself.
TEST(ServerStartTest, HashNamePrintsTheStoredFormOfAUserName) {
  TempContent files;
  ServerRun run = runServer({"--hash-name", "abc"}, files.root());
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, Sha256::hex("abc") + "\n");
  // A name that is already in its stored form must come back unchanged; hashing it a second time
  // would match no account.
  EXPECT_EQ(EditorRules::storedNameOf(Sha256::hex("abc")), Sha256::hex("abc"));
}

// A designer's edit survives newer content; --reimport-config replaces it; the export writes
// what the store holds, and content that caught up with an edit clears its mark.
TEST(ContentImportTest, NewContentKeepsEditedRecordsUntilReimported) {
  TestServer server([](ServerSettings& s) { s.editors = {kEditor}; });
  ASSERT_TRUE(server.start());
  {
    TestClient editor;
    ASSERT_TRUE(editor.connect(server.port()));
    ASSERT_TRUE(findLoginOk(editor.login(kEditor)));
    auto answer = editor.request("UpdateConfigSkill", skillSave(R"({"percent":"60"})"));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->getInt("stts"), 1);
  }
  // Stopped so that the content can be replaced and imported by the next start. The client has
  // already gone with its block.
  server.stop();
  std::mutex mutex;
  std::vector<std::string> warnings;
  auto previous = ServerLog::setSink([&](ServerLog::Level level, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex);
    if (level == ServerLog::Level::Warning) warnings.emplace_back(text);
  });
  // Skill 1 now differs from the edited record in its detail and its percent (70 against 60), and
  // skill 2 is new. One import therefore meets both cases: a record to keep and a record to add.
  server.files().write("configs/skillconfig",
                       R"([{"skill_id":1,"detail":"newer","config":"{\"percent\":70}"},
                           {"skill_id":2,"detail":"added","config":"{}"}])");
  // The result is held back until the sink is restored; asserting at once could leave the test
  // with the sink still pointing at its local list.
  const bool started = server.start();
  ServerLog::setSink(previous);
  ASSERT_TRUE(started);
  server.stop();
  // The whole record is kept, not just the edited field: the detail was never edited, yet the
  // newer text does not replace it.
  EXPECT_EQ(record(server, "skillconfig", 0)["detail"], "freeze");  // the edited one stays
  EXPECT_EQ(record(server, "skillconfig", 1)["detail"], "added");
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.find("kept 1 record") != std::string::npos &&
           w.find("skillconfig skill_id 1") != std::string::npos;
  }));

  // Exported, the store's records read back as they are stored.
  const auto exported = server.files().root() / "exported";
  ServerRun run =
      runServer({"--db", server.files().db().string(), "--export-config", exported.string()},
                server.files().root());
  ASSERT_EQ(run.code, 0) << run.err;
  std::ifstream in(exported / "skillconfig");
  json skills = json::parse(in, nullptr, false);
  ASSERT_TRUE(skills.is_array());
  ASSERT_EQ(skills.size(), 2u);
  // 60 is the designer's value; 70 would mean that the import had overwritten the edit.
  EXPECT_EQ(json::parse(skills[0]["config"].get<std::string>()), json::parse(R"({"percent":60})"));
  for (const char* kind : {"mapconfig", "bossconfig", "monsterconfig"})
    EXPECT_TRUE(std::filesystem::exists(exported / kind)) << kind;

  // The export put back into the content: the edit is the content now and loses its mark.
  std::filesystem::copy_file(exported / "skillconfig",
                             server.files().content() / "configs" / "skillconfig",
                             std::filesystem::copy_options::overwrite_existing);
  // The content now equals the edited record, so this start finds nothing left to protect and
  // clears the mark.
  ASSERT_TRUE(server.start());
  server.stop();
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM config_records WHERE edited = 1"), 0);

  // An edit again, then the operator's re-import replaces it with the content's record.
  server.sql(
      "UPDATE config_records SET edited = 1, record = json_set(record, '$.detail', 'mine') "
      "WHERE kind = 'skillconfig' AND position = 0");
  ServerSettings settings;
  settings.port = settings.httpPort = 0;
  settings.contentDir = server.files().content().string();
  settings.dbPath = server.files().db().string();
  // Opening with this flag is enough to replace the records; the server does not have to run.
  settings.reimportConfig = true;
  {
    ServerApp app(settings);
    ASSERT_EQ(app.open(), "");
  }
  // The content folder still holds the exported records, whose detail is "freeze", so the "mine"
  // written above must be gone.
  EXPECT_EQ(record(server, "skillconfig", 0)["detail"], "freeze");
  EXPECT_EQ(server.sqlInt("SELECT COUNT(*) FROM config_records WHERE edited = 1"), 0);
}

}  // namespace
}  // namespace qv::server::test
