// The client's command line as a player or a script uses it: the real binary, run as a child.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#ifndef QV_APP_BINARY
#error "QV_APP_BINARY must name the quorvent binary"
#endif

namespace fs = std::filesystem;

namespace {

struct ClientRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

ClientRun runClient(const std::string& args, const fs::path& scratch) {
  const fs::path out = scratch / "client.out";
  // The dummy SDL drivers let the client start on a machine without display or sound. Single
  // quotes keep the paths whole for the shell, and args goes in as it stands, so callers quote
  // their own paths. The order of the redirections matters: 2>&1 after the file sends stderr into
  // the same file.
  const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                              std::string(QV_APP_BINARY) + "' " + args + " >'" + out.string() +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  ClientRun run;
  // std::system gives a wait status, not an exit code. A client ended by a signal has no exit code
  // and is reported as -1, which matches neither the 0 nor the 1 the tests expect.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

class DataFolderFlag : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("qv_app_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A data folder that is a file would give a new identity, so a new account, on every start.
TEST_F(DataFolderFlag, AFileIsRefusedWithAMessageAndNothingRuns) {
  const fs::path file = dir_ / "device.txt";
  std::ofstream(file) << "a file";
  ClientRun run = runClient(
      "--null-renderer --scene Sample --frames 1 --data-dir '" + file.string() + "'", dir_);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("cannot use " + file.string() + " as the data folder: not a folder"),
            std::string::npos)
      << run.output;
  // The frame count would be in the output had the scene run, so its absence shows that the
  // refusal came first.
  EXPECT_EQ(run.output.find("ran 1 frames"), std::string::npos) << "the app must not start";

  // A path below a regular file cannot be created as a folder, which is a different failure from
  // naming the file itself and has its own message.
  ClientRun below = runClient(
      "--null-renderer --scene Sample --frames 1 --data-dir '" + (file / "sub").string() + "'",
      dir_);
  EXPECT_EQ(below.exitCode, 1) << below.output;
  EXPECT_NE(below.output.find("--data-dir wants a folder"), std::string::npos) << below.output;
}

TEST_F(DataFolderFlag, AMissingFolderIsMadeAndKeepsTheDevice) {
  // Neither "devices" nor "one" exists yet, so the client has to create both levels.
  const fs::path folder = dir_ / "devices" / "one";
  ClientRun run = runClient(
      "--null-renderer --scene Sample --frames 1 --data-dir '" + folder.string() + "'", dir_);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::is_empty(folder)) << "the device's identity is kept there";
}

}  // namespace
