#include "engine/platform/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace qv {

bool UrlOpener::isOpenable(const std::string& url, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string lower;
  for (char c : url.substr(0, 8))
    lower.push_back(static_cast<char>(std::tolower(c)));
  size_t schemeLen = 0;
  if (lower.rfind("https://", 0) == 0) {
    schemeLen = 8;
  } else if (lower.rfind("http://", 0) == 0) {
    schemeLen = 7;
  } else {
    return fail("only http and https addresses can be opened");
  }
  if (url.size() <= schemeLen) return fail("the address has no host");
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return fail("the address contains spaces or control characters");
  }
  return true;
}

bool UrlOpener::open(const std::string& url, std::string* error) {
  std::string why;
  if (!isOpenable(url, &why)) {
    Log::error("open url refused: " + why);
    if (error) *error = why;
    return false;
  }
  // posix_spawnp is fork+exec without a shell: the address is one argument, never parsed.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::string program = "xdg-open";
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    why = std::string("cannot start xdg-open: ") + std::strerror(rc);
    Log::error("open url: " + why);
    if (error) *error = why;
    return false;
  }
  // xdg-open hands the page to the browser and exits; reap it off the main thread so the frame
  // never waits and no zombie is left.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace qv
