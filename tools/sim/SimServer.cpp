#include "SimServer.h"

#include <chrono>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "engine/net/NetClient.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Platform.h"
#include "game/services/GameServerClient.h"
#include "protocol/Object.h"

namespace {

constexpr std::string_view kRefusedPrefix = "game server refused a request: ";
// What the client logs instead of showing its connection popup when there is no alert layer.
constexpr std::string_view kAlertPrefix = "no alert layer for: ";

nlohmann::json toJson(const qv::proto::Object& object) {
  auto j = nlohmann::json::parse(object.toJson(), nullptr, false);
  return j.is_discarded() ? nlohmann::json::object() : j;
}

}  // namespace

SimServer::SimServer(SimServerOptions options) : options_(std::move(options)) {
  std::random_device rd;
  folder_ = std::filesystem::temp_directory_path() /
            ("qv-sim-device-" + std::to_string(rd()) + "-" + std::to_string(rd()));
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // The device that stands for the user: its identifier is kept where the platform reads it.
  qv::KeyValueStore store(folder_ / "device.json");
  store.setString("device_id", DeviceIdFor(options_.user));
  store.save();
  platform_ = std::make_unique<qv::Platform>(folder_.string());
  logSink_ = qv::Log::addSink([this](qv::LogLevel, std::string_view text) {
    std::lock_guard lock(logMutex_);
    if (text.substr(0, kRefusedPrefix.size()) == kRefusedPrefix)
      serverErrors_.emplace_back(text.substr(kRefusedPrefix.size()));
    if (text.substr(0, kAlertPrefix.size()) == kAlertPrefix)
      alerts_.emplace_back(text.substr(kAlertPrefix.size()));
  });
}

SimServer::~SimServer() {
  if (GameServerClient* c = client_.get()) c->HandleToolCallback = nullptr;
  qv::Log::removeSink(logSink_);
  platform_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::string SimServer::DeviceIdFor(const std::string& user) {
  // Two 64-bit FNV-1a hashes of the name: the same name is always the same account.
  auto fnv = [&](uint64_t h) {
    for (unsigned char c : "quorvent-sim:" + user) {
      h ^= c;
      h *= 0x100000001b3ULL;
    }
    return h;
  };
  const uint64_t parts[2] = {fnv(0xcbf29ce484222325ULL), fnv(0x84222325cbf29ce4ULL)};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (uint64_t p : parts)
    for (int i = 15; i >= 0; --i)
      id.push_back(kHex[(p >> (4 * i)) & 0xF]);
  return id;
}

bool SimServer::ParseAddress(const std::string& text, std::string& host, uint16_t& port,
                             std::string* error) {
  const size_t colon = text.rfind(':');
  auto bad = [&](const std::string& why) {
    if (error) *error = "--server " + text + ": " + why;
    return false;
  };
  if (colon == std::string::npos || colon == 0) return bad("give it as HOST:PORT");
  host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const std::string digits = text.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != digits.npos)
    return bad("the port must be a number from 1 to 65535");
  const long n = std::stol(digits);
  if (n < 1 || n > 65535) return bad("the port must be a number from 1 to 65535");
  port = uint16_t(n);
  return true;
}

std::string SimServer::address() const {
  return options_.host + ":" + std::to_string(options_.port);
}

void SimServer::arm() {
  // The client calls its tool callback once for every answer; it is armed again each time.
  client_->HandleToolCallback = [this](const qv::proto::Object& r) { onResponse(r); };
}

void SimServer::onResponse(const qv::proto::Object& response) {
  arm();
  if (loginAnswer_.is_null()) {
    // The configuration lists come first; "LoginOk" is the answer that logs the client in.
    if (client_->IsReconnect) loginAnswer_ = toJson(response);
    return;
  }
  // The client drops a command's waiting entry when its answer comes: the first command sent
  // whose entry is gone is the one answered.
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    if (client_->hashCallBack.count(it->cmd)) continue;
    auto onAnswer = std::move(it->onAnswer);
    waiting_.erase(it);
    if (onAnswer) onAnswer(toJson(response));
    return;
  }
}

bool SimServer::pump(const std::function<bool()>& done, const std::string& what,
                     std::string* error) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(options_.timeoutSeconds);
  auto fail = [&](const std::string& why) {
    if (error) {
      std::lock_guard lock(logMutex_);
      *error = why;
      for (const std::string& e : serverErrors_)
        *error += "; the server said: " + e;
    }
    return false;
  };
  for (;;) {
    if (!client_) return fail("the game server client is gone");
    if (qv::net::NetClient* net = client_->client()) net->processEvents();
    if (done()) return true;
    std::string alert;
    {
      std::lock_guard lock(logMutex_);
      if (!alerts_.empty()) alert = alerts_.front();
    }
    if (!alert.empty())
      return fail((loginAnswer_.is_null() ? "could not connect to " : "lost the connection to ") +
                  address() + " (the client says \"" + alert + "\") while waiting for " + what);
    if (loginAnswer_.is_object() && !client_->IsConnected())
      return fail("the connection to " + address() + " was lost while waiting for " + what);
    if (Clock::now() >= end)
      return fail("no answer from " + address() + " to " + what + " within " +
                  std::to_string(int(options_.timeoutSeconds)) + " s");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool SimServer::Login(std::string* error) {
  client_ = qv::ObjRef<GameServerClient>(GameServerClient::Create());
  arm();
  client_->ConnectServer(options_.host, options_.port, options_.zone, true);
  if (!pump([this] { return loginAnswer_.is_object() && client_->CountConfig >= 4; },
            "the login of \"" + options_.user + "\" (zone \"" + options_.zone + "\")", error))
    return false;
  // The simulator runs faster than real time: the client's ping every 5 s of game time would
  // flood the server. Every answer has its own time-out here instead.
  client_->stopAllRoutines();
  return true;
}

void SimServer::Sent(const std::string& cmd, std::function<void(const nlohmann::json&)> onAnswer) {
  waiting_.push_back({cmd, std::move(onAnswer)});
}

bool SimServer::Pending() const {
  return !waiting_.empty();
}

bool SimServer::WaitAnswers(std::string* error) {
  if (waiting_.empty()) return true;
  return pump([this] { return waiting_.empty(); }, "\"" + waiting_.front().cmd + "\"", error);
}
