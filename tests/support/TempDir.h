// A fresh folder under the system's temporary folder for one test, removed
// with its contents when the object goes away.
//
// TempDir(TempDir::kUserFolders) also points every environment variable the
// platform stand-ins read (home, configuration, registry, documents, Start
// menu and program folders) at folders inside it, so that no test touches
// the real home folder or another test's files; the previous values come
// back when the object goes away.  Set and Unset change further variables
// for the object's life.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/FileBytes.h"  // ReadWhole and WriteWhole, for the files in it

namespace lockwell::testing {

class TempDir {
 public:
  enum Kind { kScratch, kUserFolders };

  explicit TempDir(Kind kind = kScratch) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lockwell-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();  // nowhere safe to run the test
    }
    path_ = pattern;
    if (kind == kScratch) return;
    Set("HOME", Make("home"));
    Set("XDG_CONFIG_HOME", Make("home/.config"));
    Set("XDG_DATA_HOME", Make("home/.local/share"));
    Set("LOCKWELL_REGISTRY_DIR", (path_ / "registry").string());
    Set("LOCKWELL_DOCUMENTS_DIR", Make("documents"));
    Set("LOCKWELL_PROGRAMS_DIR", Make("programs"));
    Set("LOCKWELL_COMMON_PROGRAMS_DIR", Make("common-programs"));
    Set("LOCKWELL_PROGRAM_FILES_DIR", Make("program-files"));
  }
  ~TempDir() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of `name` inside the folder; `folder / name` says the same.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string operator/(const std::string& name) const { return File(name); }
  // Names of the files in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Creates a folder below this one and returns its path.
  std::string Make(const std::string& relative) const {
    std::filesystem::create_directories(path_ / relative);
    return (path_ / relative).string();
  }

  // Sets an environment variable for the life of this object.
  void Set(const std::string& name, const std::string& value) {
    Remember(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Remember(name);
    unsetenv(name.c_str());
  }

 private:
  void Remember(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }

  std::filesystem::path path_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace lockwell::testing
