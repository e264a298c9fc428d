/*
 * Answers from one listener thread plus a thread for each accepted connection. The socket is
 * already listening when the constructor returns, so a test may connect at once, and a mutex lets
 * it add paths while requests are being handled. Every waiting loop watches a stop flag, which is
 * how the destructor can join all threads, even those holding a hanging request.
 */
#pragma once

// A tiny HTTP/1.0 file server on 127.0.0.1 for tests: it answers GETs from a table of paths,
// and a path marked as hanging accepts the request but never answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

class TestHttpServer {
 public:
  TestHttpServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below, so servers
    // running side by side do not collide.
    addr.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~TestHttpServer() {
    stop_ = true;
    // The listener is joined first because it alone adds to workers_; after that the list can be
    // walked without a lock. The socket is closed last, since the listener polls it.
    thread_.join();
    for (auto& t : workers_)
      t.join();
    ::close(listen_);
  }

  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void serve(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(body);
  }
  void hang(const std::string& path) {
    std::lock_guard lock(mutex_);
    hanging_.insert(path);
  }

 private:
  void run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      // A bare accept could block forever; the 20 ms limit brings the loop back to check stop_.
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      workers_.emplace_back([this, fd] { handle(fd); });
    }
  }

  void handle(int fd) {
    std::string request;
    char buf[1024];
    // A request may arrive in pieces, so reading goes on until the blank line that ends the
    // headers.
    while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    std::string path;
    if (request.rfind("GET ", 0) == 0) {
      // For "GET /a.png HTTP/1.0" the next space is at 10, so 10 - 4 = 6 characters give "/a.png".
      path = request.substr(4, request.find(' ', 4) - 4);
    }
    bool hangs;
    std::string response;
    {
      // Held only while the response is copied together, so a slow or hanging client does not
      // block serve() or hang().
      std::lock_guard lock(mutex_);
      hangs = hanging_.count(path) > 0;
      auto it = files_.find(path);
      if (it != files_.end()) {
        response = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) +
                   "\r\n\r\n" + it->second;
      } else {
        response = "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
      }
    }
    if (hangs) {
      while (!stop_)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
      size_t sent = 0;
      while (sent < response.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone away into an error instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
    }
    ::close(fd);
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::set<std::string> hanging_;
};

// A loopback port with nothing listening on it.
inline int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace qvtest
