// Makes `folder` the process's current folder for the life of the object, as
// starting a program from there would, and goes back to the one before.
#pragma once

#include <filesystem>
#include <string>

namespace lockwell::testing {

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path before_;
};

}  // namespace lockwell::testing
