#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/ServerApp.h"
#include "server/ServerSettings.h"
#include "server/Store.h"

namespace qv::server::test {

// A temporary folder holding a small content directory in the game's data formats.
class TempContent {
 public:
  TempContent();
  ~TempContent();
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path content() const { return root_ / "content"; }
  std::filesystem::path db() const { return root_ / "data" / "server.db"; }
  void write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path root_;
};

// The store of files.db() with files.content() imported, as the server opens it; nullptr with
// `error` set when either fails.
std::unique_ptr<Store> openStore(const TempContent& files, std::string& error);

// SQL on a database file through a connection of its own.
void sqlExec(const std::filesystem::path& db, const std::string& statement);
std::int64_t sqlInt(const std::filesystem::path& db, const std::string& query);
// The first column of the first row as text ("" when there is none).
std::string sqlText(const std::filesystem::path& db, const std::string& query);

// The real server in this process, on free ports, with a temporary database and a clock the
// test moves by hand.
class TestServer {
 public:
  explicit TestServer(std::function<void(ServerSettings&)> tweak = {});
  ~TestServer();

  bool start();  // (re)starts on the same content and database
  void stop();
  std::uint16_t port() const { return gamePort_; }
  std::uint16_t httpPort() const { return httpPort_; }
  ServerApp::Counters counters() { return app_ ? app_->counters() : ServerApp::Counters(); }
  const TempContent& files() const { return files_; }

  void advance(std::int64_t seconds) { now_ += seconds; }
  // Runs SQL on the database file through a connection of its own (the server keeps none cached).
  void sql(const std::string& statement) const { sqlExec(files_.db(), statement); }
  std::int64_t sqlInt(const std::string& query) const { return test::sqlInt(files_.db(), query); }
  std::string sqlText(const std::string& query) const { return test::sqlText(files_.db(), query); }

  static constexpr std::int64_t kStartTime = 1'700'000'000;

 private:
  TempContent files_;
  std::function<void(ServerSettings&)> tweak_;
  std::shared_ptr<std::atomic<std::int64_t>> nowShared_;
  std::atomic<std::int64_t>& now_;
  std::unique_ptr<ServerApp> app_;
  std::uint16_t gamePort_ = 0;
  std::uint16_t httpPort_ = 0;
};

}  // namespace qv::server::test
