// Removes what setup installed into one folder and registered for it: the
// conduit's registration, the files (by name only; nothing else in the folder
// is touched), the Start-menu links, the file type (the registry's and the
// desktop's), the Add/Remove Programs entry and "InstallPath".  Registry entries are removed only while they
// still name this folder, the conduit's registration only while the Conduit
// Manager says it names this folder's conduit, and Start-menu links only
// while they lead into it, so uninstalling an old copy leaves a newer
// installation elsewhere alone.
// A folder that holds the installation package (setup puts uninstall beside
// it) is no installation: nothing is removed from it or for it.
#pragma once

#include <string>
#include <vector>

namespace lockwell {

class HotSyncBinding;

class Uninstaller {
 public:
  // `folder` is the installation folder (a "/" is appended when missing).
  Uninstaller(const std::string& folder, HotSyncBinding& binding);

  // Removes everything it can.  `leftBehind` receives one line for each file
  // or folder that could not be removed, and one for the conduit's
  // registration when it was left alone, saying why; true when no file or
  // folder stayed (a registration left alone is no failure).  When the
  // folder is the installation package, nothing is removed, `leftBehind`
  // holds the reason alone and Refused() is true.
  bool Run(std::vector<std::string>& leftBehind);
  bool Refused() const { return refused_; }

  static constexpr char kPackageRefusal[] =
      "This folder holds the Lockwell installation package, not an installation; nothing was removed.";

 private:
  // Returns the line saying why the registration stayed; empty when it was
  // removed or there was none of this folder's to remove.
  std::string RemoveConduit();
  void RemoveFiles(std::vector<std::string>& leftBehind);
  void RemoveStartMenu(std::vector<std::string>& leftBehind);
  void RemoveRegistryEntries();
  void RemoveDesktopIntegration(std::vector<std::string>& leftBehind);

  // True when both name the same file (after resolving links).
  static bool IsSameFile(const std::string& first, const std::string& second);
  // True when `path` lies inside folder_ (after resolving links).
  bool IsInsideFolder(const std::string& path) const;

  std::string folder_;
  HotSyncBinding& binding_;
  bool refused_ = false;
};

}  // namespace lockwell
