// The content server beside nginx on the same generated content: a small file
// (configs/gameconfig) over 64 keep-alive connections, and the main bundle (about 6 MB) over 8.
// Both servers run one process (nginx with one worker) on loopback; the load comes from this
// program's own keep-alive client threads. Prints requests/s, mean and p99 latency, throughput,
// the ratios to nginx and whether the goals are met. Without nginx it prints our figures and
// says that nginx was not found (apt-get install nginx to compare).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerApp.h"
#include "server/ServerLog.h"
#include "tools/content/ContentGenerator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Settings filled from the command line by main(). The defaults are a complete set-up, so the
// program runs without arguments.
struct Options {
  std::string content;  // empty: generate into a temporary folder
  // Measured time of each load() run, without the one-second warm-up; the command line accepts no
  // less than 0.5.
  double seconds = 5;
  int smallConnections = 64;
  int bundleConnections = 8;
  int threads = 4;
  std::string nginx;  // empty: look for it
  bool noNginx = false;
  int port = 0;  // a content server already listening, instead of starting ours
};

void usage() {
  std::printf(
      "usage: bench_http_content [--content DIR] [--seconds S] [--threads N]\n"
      "                          [--small-connections N] [--bundle-connections N]\n"
      "                          [--nginx PATH | --no-nginx] [--port P]\n"
      "  --content DIR   content written by quorvent-content (default: generated afresh)\n"
      "  --seconds S     measuring time of each run (default 5; one more second warms up)\n"
      "  --threads N     load generator threads (default 4)\n"
      "  --nginx PATH    the nginx binary (default: nginx on PATH or /usr/sbin/nginx)\n"
      "  --port P        measure the content server listening on 127.0.0.1:P (serving the\n"
      "                  same --content) instead of starting quorvent-server\n");
}

// One keep-alive client connection: sends a GET, reads the whole answer, sends the next.
struct Conn {
  // Filled in by connectTo(); load() closes it once its thread has left the event loop.
  int fd = -1;
  // Holds response bytes only until the blank line that ends the head, then it is cleared. A head
  // split over several reads is collected here.
  std::string in;
  // False while a head is being collected, true while `need` counts the body down. Both going back
  // to false and the next request follow when `need` reaches 0.
  bool inBody = false;
  std::size_t need = 0;  // body bytes still to come
  Clock::time_point sent;
};

// Result of one load() run. The rates and latencies cover the measured time only and stay 0 if no
// request finished in it.
struct Figures {
  double requestsPerSecond = 0;
  double bytesPerSecond = 0;
  double meanMs = 0;
  double p99Ms = 0;
  // Short or failed sends, connections closed by the server and answers other than 200. Unlike the
  // other figures it also counts during warm-up, so a non-zero value can stem from that second.
  long errors = 0;
};

// Opens a non-blocking loopback connection and returns its descriptor while the connect is still
// in progress. The caller must wait for the socket to become writable before it sends, as load()
// does with EPOLLOUT.
int connectTo(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);  // non-blocking: completes later
  int one = 1;
  // Without this, Nagle's algorithm could hold back a small request and add its delay to the
  // measured latency.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Runs `connections` keep-alive clients on `threads` threads for warm-up + seconds.
Figures load(std::uint16_t port, const std::string& target, int connections, int threads,
             double seconds) {
  // Every connection sends this same text, so it is built once and shared read-only by the
  // threads.
  const std::string request =
      "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: bench\r\n\r\n";
  // The main thread switches this on after the warm-up and off at the end; the workers look at it
  // before they count bytes, requests and latencies.
  std::atomic<bool> measuring{false};
  std::atomic<bool> stop{false};
  struct ThreadFigures {
    long requests = 0;
    double bytes = 0;
    std::vector<double> latencies;
    long errors = 0;
  };
  // Sized before the first thread starts and not resized afterwards, because each thread keeps a
  // reference to its own element. With one writer per element no lock is needed; the totals are
  // read after the joins.
  std::vector<ThreadFigures> perThread(static_cast<std::size_t>(threads));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    // The remainder goes to the first threads: 10 connections on 4 threads give 3, 3, 2 and 2.
    int mine = connections / threads + (t < connections % threads ? 1 : 0);
    // `t` and `mine` are captured by value because they change or end with the loop while the
    // thread runs on.
    pool.emplace_back([&, t, mine] {
      ThreadFigures& f = perThread[static_cast<std::size_t>(t)];
      int ep = epoll_create1(0);
      std::vector<Conn> conns(static_cast<std::size_t>(mine));
      std::vector<char> buffer(1 << 20);
      // Starts the clock before the send, so the latency runs from handing the request to the
      // kernel to the last body byte. There is one request in flight per connection, which is why
      // a single `sent` is enough.
      auto sendRequest = [&](Conn& c) {
        c.sent = Clock::now();
        c.need = 0;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return, which is then
        // counted.
        ssize_t n = ::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL);
        if (n != static_cast<ssize_t>(request.size())) ++f.errors;
      };
      for (std::size_t i = 0; i < conns.size(); ++i) {
        conns[i].fd = connectTo(port);
        epoll_event ev{};
        // Writability reports the end of the connect; the first event then switches the socket to
        // reading.
        ev.events = EPOLLOUT;
        // The index leads an event back to its Conn; `conns` keeps its size for the whole run.
        ev.data.u64 = i;
        epoll_ctl(ep, EPOLL_CTL_ADD, conns[i].fd, &ev);
      }
      std::vector<epoll_event> events(256);
      while (!stop.load(std::memory_order_relaxed)) {
        // The 50 ms limit lets the thread notice `stop` even when no answers arrive.
        int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 50);
        for (int e = 0; e < n; ++e) {
          Conn& c = conns[events[static_cast<std::size_t>(e)].data.u64];
          if (events[static_cast<std::size_t>(e)].events & EPOLLOUT) {
            // Connected: from now on only reads matter.
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = events[static_cast<std::size_t>(e)].data.u64;
            epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &ev);
            sendRequest(c);
            continue;
          }
          // Reads until the socket has nothing more to give. A bundle is larger than the 1 MiB
          // buffer, so one answer takes several passes.
          while (true) {
            ssize_t got = ::recv(c.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got <= 0) {
              if (got == 0) {
                ++f.errors;
                // An end of stream would be reported as readable again and again, so the socket
                // leaves the epoll set. It is not reconnected, and the rest of the run goes on
                // with one connection fewer.
                epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
              }
              break;
            }
            // Bodies are counted, not kept: only the head is parsed.
            std::size_t pos = 0;
            const std::size_t size = static_cast<std::size_t>(got);
            // One read can hold the end of a head, body bytes or both; each pass uses up one such
            // piece and moves `pos`.
            while (pos < size) {
              if (!c.inBody) {
                c.in.append(buffer.data() + pos, size - pos);
                std::size_t end = c.in.find("\r\n\r\n");
                // The head is not complete yet. Its bytes are already in `in`, so the rest of this
                // read is used up and the next one appends to it.
                if (end == std::string::npos) break;
                // The status code starts at offset 9, right after "HTTP/1.1 ".
                if (c.in.compare(9, 3, "200") != 0) ++f.errors;
                std::size_t at = c.in.find("\r\nContent-Length: ");
                if (at == std::string::npos) at = c.in.find("\r\ncontent-length: ");
                // A match beyond `end` would lie in the body and does not count. Without a length
                // the body is taken as empty. The 18 is the length of the searched text, including
                // its CR LF and the space.
                c.need = at == std::string::npos || at > end
                             ? 0
                             : std::strtoul(c.in.c_str() + at + 18, nullptr, 10);
                // What follows the head in `in` came with this read: go back to it.
                pos = size - (c.in.size() - (end + 4));
                c.in.clear();
                c.inBody = true;
              } else {
                // Takes no more than this answer still needs.
                std::size_t take = std::min(size - pos, c.need);
                c.need -= take;
                pos += take;
                if (measuring) f.bytes += static_cast<double>(take);
              }
              // Checked after both branches, so an answer with an empty body finishes right after
              // its head, without waiting for another read.
              if (c.inBody && c.need == 0) {
                c.inBody = false;
                if (measuring) {
                  ++f.requests;
                  // The whole latency is recorded even if the request was sent before measuring
                  // began.
                  f.latencies.push_back(
                      std::chrono::duration<double, std::milli>(Clock::now() - c.sent).count());
                }
                sendRequest(c);
              }
            }
          }
        }
      }
      for (Conn& c : conns)
        ::close(c.fd);
      ::close(ep);
    });
  }
  // Warm-up: connections get established and caches fill before anything but errors is counted.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  measuring = true;
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  measuring = false;
  // The real elapsed time is the divisor for the rates, since a sleep can last longer than asked.
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  for (auto& t : pool)
    t.join();
  Figures out;
  std::vector<double> all;
  long requests = 0;
  double bytes = 0;
  for (auto& f : perThread) {
    requests += f.requests;
    bytes += f.bytes;
    out.errors += f.errors;
    all.insert(all.end(), f.latencies.begin(), f.latencies.end());
  }
  out.requestsPerSecond = static_cast<double>(requests) / elapsed;
  out.bytesPerSecond = bytes / elapsed;
  if (!all.empty()) {
    double sum = 0;
    for (double v : all)
      sum += v;
    out.meanMs = sum / static_cast<double>(all.size());
    // Index of the 99th percentile, rounded down: 200 samples give 0.99 * 199 = 197.01, so element
    // 197 in sorted order.
    std::size_t k = static_cast<std::size_t>(0.99 * static_cast<double>(all.size() - 1));
    // Puts the element that sorting would place at k there without sorting the rest. The mean is
    // already taken, so the changed order does no harm.
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k), all.end());
    out.p99Ms = all[k];
  }
  return out;
}

// Tries a blocking connect up to 200 times with 20 ms between tries, about 4 seconds in all. Each
// probe connection is closed at once.
bool waitForPort(std::uint16_t port) {
  for (int i = 0; i < 200; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (ok) return true;
    usleep(20 * 1000);
  }
  return false;
}

// Binds to port 0 so that the kernel picks an unused port, reads it back and closes the socket,
// which leaves the port free for nginx to bind.
std::uint16_t freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Our server in a child process (so that it has a core of its own like nginx's worker).
pid_t startOurs(const fs::path& content, const fs::path& temp, std::uint16_t& httpPort) {
  // Carries the port number from the child back to the parent, which cannot know it before the
  // server has opened.
  int ports[2];
  if (pipe(ports) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ports[0]);
    // From here to the _exit() calls only the child runs. It must not return into main(), or there
    // would be two benchmarks.
    qv::server::ServerLog::setQuiet(true);
    qv::server::ServerSettings s;
    s.port = 0;
    s.httpPort = 0;
    s.contentDir = content.string();
    s.dbPath = (temp / "server.db").string();
    qv::server::ServerApp app(s);
    std::string error = app.open();
    // 0 tells the parent that opening failed; the message itself goes to stderr below.
    std::uint16_t p = error.empty() ? app.httpPort() : 0;
    if (write(ports[1], &p, sizeof p) != sizeof p) _exit(1);
    close(ports[1]);
    if (!error.empty()) {
      std::fprintf(stderr, "server: %s\n", error.c_str());
      _exit(1);
    }
    app.run(true);
    // _exit() skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise be flushed twice.
    _exit(0);
  }
  // The parent must close its write end before reading. Otherwise a child that dies without
  // writing would leave the read waiting for good instead of ending with 0 bytes.
  close(ports[1]);
  if (read(ports[0], &httpPort, sizeof httpPort) != sizeof httpPort || httpPort == 0) pid = -1;
  close(ports[0]);
  return pid;
}

// Returns the nginx to run, or an empty string for none. --no-nginx wins over everything, and a
// path given with --nginx is returned without a check, so a wrong one shows up when it fails to
// start.
std::string findNginx(const Options& o) {
  if (o.noNginx) return "";
  if (!o.nginx.empty()) return o.nginx;
  if (const char* path = std::getenv("PATH")) {
    std::string p = path;
    std::size_t start = 0;
    // Splits PATH at the colons: "/bin:/usr/bin" gives 0 to 4, then 5 to 13, and start = 14 ends
    // the loop.
    while (start <= p.size()) {
      std::size_t end = p.find(':', start);
      if (end == std::string::npos) end = p.size();
      fs::path candidate = fs::path(p.substr(start, end - start)) / "nginx";
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
      start = end + 1;
    }
  }
  return access("/usr/sbin/nginx", X_OK) == 0 ? "/usr/sbin/nginx" : "";
}

// nginx with one worker, logs off, sendfile on: its usual static-file set-up.
pid_t startNginx(const std::string& binary, const fs::path& content, const fs::path& temp,
                 std::uint16_t port) {
  fs::path prefix = temp / "nginx";
  fs::create_directories(prefix / "logs");
  fs::path conf = prefix / "nginx.conf";
  std::ofstream out(conf);
  // Started as root, nginx would run its worker under an unprivileged account, which may not be
  // able to read the content. For other users the directive has no effect and is left out.
  if (geteuid() == 0) out << "user root;\n";
  // "daemon off" keeps nginx as the forked process itself, so the returned pid is the one
  // stopChild() can signal and wait for. The high keepalive_requests prevents nginx from closing
  // connections during a run, which load() would count as errors. Temporary paths lie under the
  // prefix, so no system folder has to be writable.
  out << "worker_processes 1;\ndaemon off;\npid " << (prefix / "nginx.pid").string()
      << ";\nerror_log " << (prefix / "logs" / "error.log").string()
      << " warn;\nevents { worker_connections 4096; }\nhttp {\n"
      << "  access_log off;\n  sendfile on;\n  tcp_nopush on;\n  tcp_nodelay on;\n"
      << "  keepalive_requests 100000000;\n  keepalive_timeout 65;\n"
      << "  default_type application/octet-stream;\n"
      << "  client_body_temp_path " << (prefix / "body").string() << ";\n"
      << "  proxy_temp_path " << (prefix / "proxy").string() << ";\n"
      << "  fastcgi_temp_path " << (prefix / "fastcgi").string() << ";\n"
      << "  uwsgi_temp_path " << (prefix / "uwsgi").string() << ";\n"
      << "  scgi_temp_path " << (prefix / "scgi").string() << ";\n"
      << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << content.string()
      << ";\n  }\n}\n";
  // The file must be complete on disk before the child starts nginx, which reads it at once.
  out.close();
  pid_t pid = fork();
  if (pid == 0) {
    execl(binary.c_str(), binary.c_str(), "-p", prefix.c_str(), "-c", conf.c_str(), nullptr);
    // Reached only if execl() failed. The parent notices because waitForPort() runs out of tries.
    _exit(127);
  }
  return pid;
}

void stopChild(pid_t pid) {
  // kill() gives 0 and negative values a wider meaning: 0 is the own process group and -1 every
  // process it may signal. This check lets main() pass its "not started" values.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  // Waits until the child is gone, so its files are no longer in use when main() deletes the
  // folder.
  waitpid(pid, &status, 0);
}

// Returns the URL path of the first bundle found, in the order of the list, or an empty string, on
// which main() gives up.
std::string bundleTarget(const fs::path& content) {
  for (const char* platform : {"Linux", "Android", "iOS"}) {
    fs::path p = content / "AssetBundlesExport" / platform / "main";
    if (fs::exists(p)) return std::string("/AssetBundlesExport/") + platform + "/main";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves past it. If there is none it yields an empty string, which
    // the numeric options turn into 0 and raise to their minimum.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--content") {
      o.content = value();
    } else if (a == "--seconds") {
      o.seconds = std::max(0.5, std::atof(value().c_str()));
    } else if (a == "--threads") {
      o.threads = std::max(1, std::atoi(value().c_str()));
    } else if (a == "--small-connections") {
      o.smallConnections = std::max(1, std::atoi(value().c_str()));
    } else if (a == "--bundle-connections") {
      o.bundleConnections = std::max(1, std::atoi(value().c_str()));
    } else if (a == "--nginx") {
      o.nginx = value();
    } else if (a == "--port") {
      o.port = std::atoi(value().c_str());
    } else if (a == "--no-nginx") {
      o.noNginx = true;
    } else {
      usage();
      return a == "--help" ? 0 : 2;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  fs::path temp = fs::temp_directory_path() / ("qv-http-bench-" + std::to_string(getpid()));
  fs::create_directories(temp);
  fs::path content = o.content;
  if (content.empty()) {
    content = temp / "content";
    qv::content::ContentOptions options;
    options.out = content.string();
    options.resourcesOut = (temp / "resources").string();
    if (auto status = qv::content::ContentGenerator(options).run(); !status) {
      std::printf("cannot generate the content: %s\n", status.error().c_str());
      return 1;
    }
  }
  // nginx would resolve a relative root against its own prefix, so the path is made absolute. A
  // folder that does not exist throws here.
  content = fs::canonical(content);
  // nginx's worker must be able to read the folder.
  fs::permissions(temp, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const std::string small = "/configs/gameconfig";
  const std::string bundle = bundleTarget(content);
  if (bundle.empty()) {
    std::printf("no AssetBundlesExport/<platform>/main in %s\n", content.c_str());
    return 1;
  }
  auto sizeOf = [&](const std::string& target) {
    std::error_code ec;
    // The leading slash has to go: joining with an absolute path would drop `content` altogether.
    return static_cast<double>(fs::file_size(content / target.substr(1), ec));
  };

  std::uint16_t ours = static_cast<std::uint16_t>(o.port);
  // With --port there is no child; pid 0 passes the check below and stopChild() ignores it.
  pid_t oursPid = o.port ? 0 : startOurs(content, temp, ours);
  if (oursPid < 0 || !waitForPort(ours)) {
    std::printf("quorvent-server did not start\n");
    return 1;
  }
  std::string nginxBinary = findNginx(o);
  std::uint16_t nginxPort = 0;
  pid_t nginxPid = -1;
  if (!nginxBinary.empty()) {
    nginxPort = freePort();
    nginxPid = startNginx(nginxBinary, content, temp, nginxPort);
    if (nginxPid <= 0 || !waitForPort(nginxPort)) {
      std::printf("nginx (%s) did not start; see %s\n", nginxBinary.c_str(),
                  (temp / "nginx" / "logs" / "error.log").c_str());
      // A failed nginx does not end the benchmark. It is stopped if it still runs, and the -1
      // skips its runs and the ratios.
      stopChild(nginxPid);
      nginxPid = -1;
    }
  }

  std::printf(
      "http_content: one server process each on loopback, keep-alive, %d load threads, "
      "%.1f s per run\n",
      o.threads, o.seconds);
  auto line = [](const char* who, const Figures& f, bool bytes) {
    if (bytes) {
      std::printf("  %-16s %9.0f requests/s  %8.2f GB/s  mean %7.3f ms  p99 %7.3f ms%s\n", who,
                  f.requestsPerSecond, f.bytesPerSecond / 1e9, f.meanMs, f.p99Ms,
                  f.errors ? "  (errors!)" : "");
    } else {
      std::printf("  %-16s %9.0f requests/s  mean %7.3f ms  p99 %7.3f ms%s\n", who,
                  f.requestsPerSecond, f.meanMs, f.p99Ms, f.errors ? "  (errors!)" : "");
    }
  };

  std::printf("small file %s (%.0f bytes), %d connections:\n", small.c_str(), sizeOf(small),
              o.smallConnections);
  // The runs follow one another, so the two servers are not under load at the same time.
  Figures smallOurs = load(ours, small, o.smallConnections, o.threads, o.seconds);
  line("quorvent-server", smallOurs, false);
  Figures smallNginx;
  if (nginxPid > 0) {
    smallNginx = load(nginxPort, small, o.smallConnections, o.threads, o.seconds);
    line("nginx", smallNginx, false);
  }
  std::printf("bundle %s (%.1f MB), %d connections:\n", bundle.c_str(), sizeOf(bundle) / 1e6,
              o.bundleConnections);
  Figures bundleOurs = load(ours, bundle, o.bundleConnections, o.threads, o.seconds);
  line("quorvent-server", bundleOurs, true);
  Figures bundleNginx;
  if (nginxPid > 0) {
    bundleNginx = load(nginxPort, bundle, o.bundleConnections, o.threads, o.seconds);
    line("nginx", bundleNginx, true);
  }

  bool latencyMet = smallOurs.meanMs < 2.0 && smallOurs.errors == 0;
  if (nginxPid > 0) {
    // The floor of 1 avoids dividing by zero if nginx answered nothing. 30000 against 60000
    // requests/s gives 0.5, which just meets the goal.
    double smallRatio = smallOurs.requestsPerSecond / std::max(1.0, smallNginx.requestsPerSecond);
    double bundleRatio = bundleOurs.bytesPerSecond / std::max(1.0, bundleNginx.bytesPerSecond);
    std::printf(
        "small files: %.2f x nginx's requests/s (goal >= 0.5), mean latency %.3f ms "
        "(goal < 2 ms): %s\n",
        smallRatio, smallOurs.meanMs, smallRatio >= 0.5 && latencyMet ? "met" : "not met");
    std::printf("bundles: %.2f x nginx's throughput (goal >= 0.8): %s\n", bundleRatio,
                bundleRatio >= 0.8 && bundleOurs.errors == 0 ? "met" : "not met");
  } else {
    std::printf(
        "nginx was not found (apt-get install nginx, or --nginx PATH): the ratios to it "
        "are not measured\n");
    std::printf(
        "small files: mean latency %.3f ms (goal < 2 ms): %s; requests/s goal (>= 0.5 x "
        "nginx): not measured\n",
        smallOurs.meanMs, latencyMet ? "met" : "not met");
    std::printf("bundles: throughput goal (>= 0.8 x nginx): not measured\n");
  }
  // Both servers are stopped before the folder with their configuration, log and database is
  // removed.
  stopChild(nginxPid);
  stopChild(oursPid);
  std::error_code ec;
  fs::remove_all(temp, ec);
  return 0;
}
