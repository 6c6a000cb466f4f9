// The desktop's side of the .lwdb file type, written beside the registry's
// file-type keys (InstallRegistry.h), per user:
//
//   $XDG_DATA_HOME/mime/packages/lockwell-pc.xml      the type
//       application/x-lockwell-database: glob *.lwdb, a comment, the icon
//   $XDG_DATA_HOME/applications/lockwell-pc.desktop   a hidden entry that
//       opens a database: Exec=<folder>LockwellPC %f, MimeType= the type
//   $XDG_DATA_HOME/icons/hicolor/<w>x<h>/apps/lockwell-pc.png   the icon
//   $XDG_CONFIG_HOME/mimeapps.list   [Default Applications] the type =
//       lockwell-pc.desktop;
//
// XDG_DATA_HOME defaults to $HOME/.local/share and XDG_CONFIG_HOME to
// $HOME/.config (a relative value counts as unset).  update-mime-database
// is run on the mime folder when it is on PATH.  setup has no all-users
// mode, so nothing is written system-wide.
//
// The desktop entry is the owner of the rest: whoever's folder its Exec
// names owns the type, the icon and the default too.
#pragma once

#include <string>
#include <vector>

namespace lockwell {

inline constexpr char kLwdbMimeType[] = "application/x-lockwell-database";
inline constexpr char kDesktopFileId[] = "lockwell-pc.desktop";
inline constexpr char kIconName[] = "lockwell-pc";

class DesktopIntegration {
 public:
  // The folders from the environment; empty when HOME is unset too.
  DesktopIntegration();

  std::string DesktopEntryPath() const;
  std::string MimePackagePath() const;
  std::string MimeAppsPath() const;

  // The entry's text for the program at `program`.  The program is quoted
  // as an Exec argument needs, then escaped as a string value.
  static std::string DesktopEntryText(const std::string& program);

  // Writes everything for the installation `folder` (ending in "/");
  // `iconFile` is the PNG to install (skipped when it cannot be read).  What
  // cannot be written is skipped, what was written stays; never fails.
  void Register(const std::string& folder, const std::string& iconFile) const;
  // Removes everything Register wrote; `leftBehind` gets one line for each
  // file that could not be removed.  The default is taken away only while
  // it names lockwell-pc.desktop.
  void Remove(std::vector<std::string>& leftBehind) const;

 private:
  std::string dataHome_;
  std::string configHome_;
};

}  // namespace lockwell
