/*
 * Checks the path of an analytics event from the static controller through the service to a file
 * with one JSON record per line. The service starts with a dependency check that finishes
 * separately from Create(), so the tests hold it back with a gate or wait for it before they read
 * results. Events sent before a successful check, or after a failed one, must leave no record. The
 * controller's state is static, which is why the fixture shuts it down on both sides of a test.
 */
#include "game/services/AnalyticsController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/shared/GameConstant.h"
#include "tests/engine/assets/TempDir.h"

namespace {

// A missing file gives an empty list, because the stream fails to open and the loop never starts.
// A line that is not complete JSON throws and fails the test, so a record broken over two lines
// cannot pass unnoticed.
std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class AnalyticsControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { AnalyticsController::Shutdown(); }
  void TearDown() override { AnalyticsController::Shutdown(); }

  // A service whose start-up check waits until the test lets it report `status`.
  std::shared_ptr<qv::AnalyticsSdk> gatedSdk(qv::DependencyStatus status) {
    auto sdk = std::make_shared<qv::AnalyticsSdk>(dir / "data");
    // A promise hands out its future once, so this helper can be called once per test. The shared
    // form is used because the checker holds a copy of it.
    std::shared_future<void> open = gate.get_future().share();
    sdk->setChecker([open, status] {
      open.wait();
      return status;
    });
    return sdk;
  }

  qvtest::TempDir dir;
  qv::Engine engine;
  std::promise<void> gate;
};

// The first event is sent while the gate is shut and must vanish, not be queued: the file later
// holds the login record plus the three events sent after start-up, four lines numbered 1 to 4.
TEST_F(AnalyticsControllerTest, EventsFlowOnlyAfterTheServiceIsReady) {
  auto sdk = gatedSdk(qv::DependencyStatus::Available);
  AnalyticsController::SetSdk(sdk);
  qv::LogCapture log;
  AnalyticsController::Create();
  AnalyticsController::LogEvent(GameConstant::NODE_WIN, {"node", int64_t{5}});
  EXPECT_FALSE(AnalyticsController::isComplete);

  gate.set_value();
  sdk->waitForStartup();
  ASSERT_TRUE(AnalyticsController::isComplete);
  EXPECT_TRUE(log.contains("dependencyStatus ne Available"));
  EXPECT_TRUE(log.contains("login ne"));

  // Five billion does not fit in 32 bits, so a narrowed parameter would come back changed.
  AnalyticsController::LogEvent(GameConstant::NODE_WIN, {"node", int64_t{5000000000}});
  // The quotes and the line break must be escaped in the file; a raw line break would split the
  // record in two.
  AnalyticsController::LogEvent(GameConstant::CONNECTION_HOST_ERROR,
                                {"error", std::string("Cannot connect \"host\"\n")});
  AnalyticsController::LogEvent(GameConstant::FIRST_DOWNLOAD_RES);

  auto lines = readLines(sdk->filePath());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["event"], qv::AnalyticsSdk::kEventLogin);
  EXPECT_EQ(lines[1]["event"], "node_win");
  EXPECT_EQ(lines[1]["params"]["node"].get<int64_t>(), 5000000000);
  EXPECT_EQ(lines[2]["event"], "connection_host_error");
  EXPECT_EQ(lines[2]["params"]["error"], "Cannot connect \"host\"\n");
  EXPECT_EQ(lines[3]["event"], "first_download_res");
  EXPECT_TRUE(lines[3]["params"].empty());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i]["seq"].get<int64_t>(), int64_t(i + 1));
}

// Not even the login record is written when the check fails, and the failure is logged as a single
// error.
TEST_F(AnalyticsControllerTest, FailedStartDropsEveryEvent) {
  auto sdk = gatedSdk(qv::DependencyStatus::UnavailableMissing);
  AnalyticsController::SetSdk(sdk);
  qv::LogCapture log;
  AnalyticsController::Create();
  gate.set_value();
  sdk->waitForStartup();
  EXPECT_FALSE(AnalyticsController::isComplete);
  EXPECT_EQ(log.count(qv::LogLevel::Error), 1);
  EXPECT_TRUE(log.contains("UnavailableMissing"));
  AnalyticsController::LogEvent(GameConstant::UPGRADE_MONSTER);
  EXPECT_TRUE(readLines(sdk->filePath()).empty());
}

TEST_F(AnalyticsControllerTest, WritesIntoThePlatformsDataFolder) {
  // No service is set here, so Create() has to make one itself, and its file is expected in the
  // folder of the platform that exists at that moment.
  qv::Platform platform(dir / "device");
  AnalyticsController::Create();
  ASSERT_NE(AnalyticsController::Sdk(), nullptr);
  AnalyticsController::Sdk()->waitForStartup();
  ASSERT_TRUE(AnalyticsController::isComplete);
  AnalyticsController::LogEvent(GameConstant::TRANSMISSION_EXP);
  auto lines = readLines(std::filesystem::path(dir / "device") / qv::AnalyticsSdk::kFileName);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["event"], "transmission_exp");
}

TEST_F(AnalyticsControllerTest, UnusableFolderIsReportedByTheDefaultCheck) {
  // The temporary stream closes at the end of this statement, leaving an ordinary file at the path
  // the service wants as its folder. No checker is installed, so the service's own check has to
  // notice.
  std::ofstream(dir / "blocked") << "a file where the folder should be";
  AnalyticsController::SetSdk(std::make_shared<qv::AnalyticsSdk>(dir / "blocked"));
  qv::LogCapture log;
  AnalyticsController::Create();
  AnalyticsController::Sdk()->waitForStartup();
  EXPECT_FALSE(AnalyticsController::isComplete);
  EXPECT_TRUE(log.contains("Could not resolve all analytics dependencies"));
}

}  // namespace
