#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestServer.h"
#include "protocol/Commands.h"
#include "server/GameRules.h"
#include "server/ServerLog.h"
#include "server/Store.h"

namespace qv::server::test {
namespace {

// The configuration answers are built from the stored records with the protocol's dropping
// JSON reading: a value with no typed form leaves the record without that key, a record that is
// not JSON is not sent, and both are logged with the kind and the record's place.
TEST(ConfigRecordsTest, UntypedValuesAreLeftOutAndLoggedAndUnreadableRecordsAreNotSent) {
  TempContent files;
  files.write("configs/bossconfig",
              R"([{"id":1,"name":"Ember","hp":300,"note":null,"list":[1,"x"]},
                  {"id":2,"name":"Frost","hp":"400"}])");
  std::vector<std::string> warnings, errors;
  ServerLog::Sink previous = ServerLog::setSink([&](ServerLog::Level level, std::string_view t) {
    if (level == ServerLog::Level::Warning) warnings.emplace_back(t);
    if (level == ServerLog::Level::Error) errors.emplace_back(t);
  });
  std::string error;
  auto store = openStore(files, error);
  ASSERT_TRUE(store) << error;
  sqlExec(
      files.db(),
      "INSERT INTO config_records (kind, position, record) VALUES ('bossconfig', 2, '{\"id\":')");
  GameRules rules(
      *store, [] { return TestServer::kStartTime; }, 4096);
  ServerLog::setSink(previous);

  const proto::Object* bosses = nullptr;
  for (const auto& [command, params] : rules.configAnswers()) {
    if (command == proto::cmd::kGetConfigBoss) bosses = &params;
  }
  ASSERT_NE(bosses, nullptr);
  const auto& list = bosses->getObjectArray(proto::key::kListConfigBoss);
  ASSERT_EQ(list.size(), 2u) << "the unreadable third record is not sent";
  EXPECT_EQ(list[0].toJson(), R"({"hp":300,"id":1,"name":"Ember"})");
  EXPECT_EQ(list[1].getString("hp"), "400") << "a number written as text stays text";

  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("bossconfig record 0"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("note"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("list"), std::string::npos) << warnings[0];
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bossconfig record 2"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace qv::server::test
