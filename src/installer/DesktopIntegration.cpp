/*
 * Registers and removes the per-user desktop side of the .lwdb type. The constructor resolves the
 * data and config folders once, and each path getter builds on them, giving an empty path when its
 * folder is unknown. Register writes the MIME package and refreshes the MIME cache, then the icon,
 * then the desktop entry, and finally sets the default application. Remove takes the default away
 * first, then deletes the entry, the icon in every size folder and the package. Small helpers read
 * a PNG's size for its icon folder and run update-mime-database without showing its output.
 */
#include "installer/DesktopIntegration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "installer/InstallFiles.h"
#include "installer/MimeAppsList.h"
#include "platform/DesktopEntryText.h"
#include "platform/FileUtil.h"
#include "platform/SystemErrorText.h"

extern char** environ;

namespace lockwell {

namespace {

// An absolute variable wins; otherwise HOME plus the suffix is used. With XDG_DATA_HOME unset and
// HOME=/home/a the result is "/home/a/.local/share", and with HOME unset or relative the result is
// empty.
std::string XdgFolder(const char* variable, const char* belowHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + belowHome;
}

// Written as-is to MimePackagePath by Register.
constexpr char kMimePackage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-lockwell-database\">\n"
    "    <comment>Lockwell database</comment>\n"
    "    <icon name=\"lockwell-pc\"/>\n"
    "    <glob pattern=\"*.lwdb\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// "<width>x<height>" of a PNG file, from its header; empty when it is none.
std::string PngSizeFolder(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  // A file shorter than 24 bytes has no complete IHDR and gives an empty result.
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {};
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i) {
    if (header[i] != kSignature[i]) return {};
  }
  // IHDR: width and height, big-endian, at bytes 16 and 20.
  auto number = [&](int at) {
    // The four bytes 00 00 00 30 give 48, so a 48-by-48 icon lands in "48x48".
    return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) | (uint32_t{header[at + 2]} << 8) |
           uint32_t{header[at + 3]};
  };
  return std::to_string(number(16)) + "x" + std::to_string(number(20));
}

// Runs `program` found on PATH with `argument`, quietly, and waits for it;
// nothing happens when it is not there.
void RunIfPresent(const std::string& program, const std::string& argument) {
  const std::string found = FindProgramOnPath(program);
  if (found.empty()) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output is sent to /dev/null so that the tool's messages never reach the installer's terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Copies are made because argv needs non-const char pointers.
  std::string name = program, arg = argument;
  char* argv[] = {name.data(), arg.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, found.c_str(), &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    // The wait is retried after a signal so the tool has finished, and has been reaped, before the
    // caller goes on.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

bool WriteFile(const std::string& path, const std::string& text) {
  // The folder is everything before the last "/", and it is created first.
  const std::string folder = path.substr(0, path.find_last_of('/'));
  return MakeDirectories(folder, 0755) && WriteFileAtomically(path, text, 0644);
}

void RemoveFile(const std::string& path, std::vector<std::string>& leftBehind) {
  // A file that is already gone counts as removed.
  if (unlink(path.c_str()) != 0 && errno != ENOENT)
    leftBehind.push_back(path + ": " + SystemErrorText(errno));
}

}  // namespace

DesktopIntegration::DesktopIntegration()
    : dataHome_(XdgFolder("XDG_DATA_HOME", "/.local/share")),
      configHome_(XdgFolder("XDG_CONFIG_HOME", "/.config")) {}

std::string DesktopIntegration::DesktopEntryPath() const {
  return dataHome_.empty() ? "" : dataHome_ + "/applications/" + kDesktopFileId;
}

std::string DesktopIntegration::MimePackagePath() const {
  return dataHome_.empty() ? "" : dataHome_ + "/mime/packages/lockwell-pc.xml";
}

std::string DesktopIntegration::MimeAppsPath() const {
  return configHome_.empty() ? "" : configHome_ + "/mimeapps.list";
}

std::string DesktopIntegration::DesktopEntryText(const std::string& program) {
  return std::string("[Desktop Entry]\n") +
         "Type=Application\n"
         "Name=Lockwell PC\n"
         "Comment=Open a Lockwell database\n"
         "Icon=" +
         kIconName + "\n" +
         "Exec=" + DesktopEntryText::EscapeValue(DesktopEntryText::ExecArgument(program) + " %f") + "\n" +
         "MimeType=" + kLwdbMimeType + ";\n" + "NoDisplay=true\n";
}

void DesktopIntegration::Register(const std::string& folder, const std::string& iconFile) const {
  // Without a data folder nothing can be placed, not even the default.
  if (dataHome_.empty()) return;
  WriteFile(MimePackagePath(), kMimePackage);
  RunIfPresent("update-mime-database", dataHome_ + "/mime");

  const std::string size = PngSizeFolder(iconFile);
  std::string icon;
  int error = 0;
  // Written whole or not at all, as the entries are.
  if (!size.empty() && ReadWholeFile(iconFile, icon, error)) {
    WriteFile(dataHome_ + "/icons/hicolor/" + size + "/apps/" + kIconName + ".png", icon);
  }

  // If the entry cannot be written, the default is never pointed at it.
  if (!WriteFile(DesktopEntryPath(), DesktopEntryText(folder + install_files::kProgram))) return;
  // The default is set only once the entry it names is there.
  if (configHome_.empty()) return;
  std::string text;
  int readError = 0;
  // Only a missing file counts as empty; any other read error leaves the list alone rather than
  // replacing it with a single entry.
  if (!ReadWholeFile(MimeAppsPath(), text, readError) && readError != ENOENT) return;
  WriteFile(MimeAppsPath(), WithDefaultApplication(text, kLwdbMimeType, kDesktopFileId));
}

void DesktopIntegration::Remove(std::vector<std::string>& leftBehind) const {
  if (dataHome_.empty()) return;
  if (!configHome_.empty()) {
    std::string text;
    int error = 0;
    if (ReadWholeFile(MimeAppsPath(), text, error)) {
      const std::string without = WithoutDefaultApplication(text, kLwdbMimeType, kDesktopFileId);
      // The list is rewritten only when the default actually named this entry, and the write's
      // errno goes into the report.
      if (without != text && !WriteFileAtomically(MimeAppsPath(), without, 0644)) {
        leftBehind.push_back(MimeAppsPath() + ": " + SystemErrorText(errno));
      }
    }
  }
  RemoveFile(DesktopEntryPath(), leftBehind);

  // The icon in whatever size it was installed.
  std::error_code ignored;
  const std::string hicolor = dataHome_ + "/icons/hicolor";
  // A missing hicolor folder, or any iteration error, simply ends the loop.
  for (std::filesystem::directory_iterator it(hicolor, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    const std::string icon = it->path().string() + "/apps/" + kIconName + ".png";
    struct stat st {};
    // lstat is used so that a dangling link there is removed as well.
    if (lstat(icon.c_str(), &st) == 0) RemoveFile(icon, leftBehind);
  }

  struct stat st {};
  // The MIME cache is rebuilt only when a package was there to remove.
  if (lstat(MimePackagePath().c_str(), &st) == 0) {
    RemoveFile(MimePackagePath(), leftBehind);
    RunIfPresent("update-mime-database", dataHome_ + "/mime");
  }
}

}  // namespace lockwell
