#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "TestServer.h"
#include "protocol/Commands.h"
#include "server/GameRules.h"
#include "server/Store.h"

namespace qv::server::test {
namespace {

// The shared table and the server agree: every request of the table is a command the rules know
// (answered or refused, never "unknown"), except the ping, which the connection answers itself.
TEST(CommandTableTest, TheRulesKnowEveryRequestOfTheTable) {
  TempContent files;
  std::string error;
  auto store = openStore(files, error);
  ASSERT_TRUE(store) << error;
  GameRules rules(
      *store, [] { return TestServer::kStartTime; }, 4096);
  store->begin();
  const std::int64_t user = rules.login("device-table_Android").userId;
  for (std::string_view command : proto::cmd::kRequests) {
    const CommandOutcome outcome = rules.handle(user, std::string(command), proto::Object());
    const bool unknown = outcome.badRequest.find("unknown command") != std::string::npos;
    EXPECT_EQ(unknown, command == proto::cmd::kPingServer) << command << ": " << outcome.badRequest;
  }
  EXPECT_NE(rules.handle(user, "NoSuchCommand", proto::Object()).badRequest.find("unknown"),
            std::string::npos);
  store->rollback();

  // One name per constant: a value listed twice is a copy-and-paste slip in the table.
  EXPECT_EQ(
      std::set<std::string_view>(std::begin(proto::key::kAll), std::end(proto::key::kAll)).size(),
      std::size(proto::key::kAll));
  EXPECT_EQ(
      std::set<std::string_view>(std::begin(proto::cmd::kRequests), std::end(proto::cmd::kRequests))
          .size(),
      std::size(proto::cmd::kRequests));
}

}  // namespace
}  // namespace qv::server::test
