#pragma once

#include <string>

namespace qv {

// Opens a web page in the user's browser (xdg-open, started directly with no shell).
class UrlOpener {
 public:
  // Only http:// and https:// addresses without control characters or spaces are accepted;
  // anything else is refused with a message in `error`.
  static bool isOpenable(const std::string& url, std::string* error = nullptr);
  static bool open(const std::string& url, std::string* error = nullptr);
};

}  // namespace qv
