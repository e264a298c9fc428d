#pragma once

#include <string>

// Addresses of the content server. UrlPath is the base address (ends with "/"), a setting read
// at start-up; nothing is built in.
class ConstantUrl {
 public:
  ConstantUrl() = delete;

  static inline std::string UrlPath;
};
