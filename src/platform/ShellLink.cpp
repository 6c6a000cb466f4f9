/*
 * Saves a shell link as a desktop entry file. The link path has its ".lnk" ending (in any case)
 * replaced by ".desktop". A target that is an executable regular file becomes an Application entry
 * with an Exec line; any other target becomes a Link entry with a file URL. The entry is named
 * after the file and written atomically with mode 0644.
 */
#include "platform/ShellLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/AsciiCase.h"
#include "platform/DesktopEntryText.h"
#include "platform/FileUtil.h"

namespace lockwell {

namespace {

std::string FileUrl(const std::string& path) {
  std::string out = path.empty() || path[0] != '/' ? "" : "file://";
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[4];
      // Three characters and the terminator fill the four-byte buffer exactly.
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

bool IsProgram(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string ShellLink::DesktopEntryPath(const std::string& linkPath) {
  if (linkPath.size() >= 4 &&
      EqualsIgnoringAsciiCase(std::string_view(linkPath).substr(linkPath.size() - 4), ".lnk")) {
    // "Site.LNK" becomes "Site.desktop"; "Site" with no ending becomes "Site.desktop".
    return linkPath.substr(0, linkPath.size() - 4) + ".desktop";
  }
  return linkPath + ".desktop";
}

std::string ShellLink::DesktopEntryText(const std::string& name) const {
  std::string text = "[Desktop Entry]\n";
  if (IsProgram(target_)) {
    text += "Type=Application\n";
    text += "Exec=" + DesktopEntryText::EscapeValue(DesktopEntryText::ExecArgument(target_)) + "\n";
  } else {
    text += "Type=Link\n";
    text += "URL=" + DesktopEntryText::EscapeValue(FileUrl(target_)) + "\n";
  }
  text += "Name=" + DesktopEntryText::EscapeValue(name) + "\n";
  text += "Comment=" + DesktopEntryText::EscapeValue(description_) + "\n";
  return text;
}

bool ShellLink::Save(const std::string& linkPath) const {
  if (target_.empty() || linkPath.empty()) {
    errno = EINVAL;
    return false;
  }
  std::string entryPath = DesktopEntryPath(linkPath);
  size_t slash = entryPath.find_last_of('/');
  std::string fileName = slash == std::string::npos ? entryPath : entryPath.substr(slash + 1);
  // DesktopEntryPath always ends in ".desktop", so the cut cannot underflow. "/home/u/Site.lnk"
  // gives the name "Site".
  std::string name = fileName.substr(0, fileName.size() - std::string(".desktop").size());
  return WriteFileAtomically(entryPath, DesktopEntryText(name), 0644);
}

}  // namespace lockwell
