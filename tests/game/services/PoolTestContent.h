/*
 * Gives the tests a temporary resource folder, with small template files added and removed by
 * name, and deletes it with the object that made it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// A throw-away resource folder with one plain template file per name.
class TempResourceFolder {
 public:
  TempResourceFolder() {
    static int counter = 0;
    // The process id keeps test programs running side by side apart, and the counter separates
    // folders within one process.
    root_ = std::filesystem::temp_directory_path() /
            ("qv_services_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(root_);
  }
  ~TempResourceFolder() {
    // The overload with an error code does not throw on a failed delete, which matters in a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // A copy would share the path, and the first of the two to be destroyed would delete the folder
  // under the other.
  TempResourceFolder(const TempResourceFolder&) = delete;
  TempResourceFolder& operator=(const TempResourceFolder&) = delete;

  // The name is pasted in unescaped, so it must not contain quotes or backslashes. The "Body"
  // child lets tests see that children are built too.
  static std::string templateJson(const std::string& name) {
    return R"({"name": ")" + name + R"(", "root": {"name": ")" + name +
           R"(", "children": [{"name": "Body"}]}})";
  }

  void addTemplate(const std::string& folder, const std::string& name) {
    auto dir = root_ / folder;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".template.json")) << templateJson(name);
  }
  void removeTemplate(const std::string& folder, const std::string& name) {
    std::filesystem::remove(root_ / folder / (name + ".template.json"));
  }

  std::string root() const { return root_.string(); }
  std::string path(const std::string& relative) const { return (root_ / relative).string(); }

 private:
  std::filesystem::path root_;
};
