// Two installations made from the real installation package, the installed
// LockwellPC asked for its help, and the older installation uninstalled by
// its own installed uninstall program: the newer one keeps its conduit
// registration, its file type and its menu entries.
//
// LockwellPC runs on an X server of its own (Xvfb): Qt's offscreen platform
// has no desktop services, so Help > Index would never reach xdg-open there.
// xdotool chooses Help > Index with the keyboard, as a person would, and a
// stand-in xdg-open first on PATH writes down the address it was given.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "installer/DesktopIntegration.h"
#include "installer/InstallObserver.h"
#include "installer/InstallRegistry.h"
#include "installer/Installation.h"
#include "installer/InstallerFixture.h"
#include "installer/StartMenuEntry.h"
#include "platform/ShellLink.h"
#include "support/XServer.h"

extern char** environ;

namespace lockwell::testing {
namespace {

namespace files = install_files;
using namespace std::chrono_literals;

class Silent : public InstallObserver {
 public:
  void SetRange(int) override {}
  void ReportProgress(int, const std::string*) override {}
  void ShowMessage(const std::string& caption, const std::string& text) override {
    messages.push_back(caption + ": " + text);
  }
  std::vector<std::string> messages;
};

// A program on PATH, found the way the shell finds it; empty when missing.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "";
  for (size_t start = 0; start <= rest.size();) {
    size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    const std::string candidate = rest.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

pid_t Start(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits up to `limit` for `pid`; its exit status, or -1 when it was still
// running (it is killed then).
int Wait(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a command through the shell and returns its output, trimmed.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class EndToEndTest : public InstallerFixture {
 public:
  // Installs the desktop program and the conduit from the real package
  // into `target`, as setup's progress window does.
  void InstallInto(const std::string& target) {
    InstallOptions options = Options(/*desktop=*/true, /*handheld=*/false, /*conduit=*/true);
    options.sourceFolder = std::string(LOCKWELL_PACKAGE_FOLDER) + "/";
    options.installFolder = target;
    Silent observer;
    EXPECT_TRUE(Installation(options, binding, observer).Run())
        << ::testing::PrintToString(observer.messages);
  }

  // Runs the installed LockwellPC in `target` on `display`, chooses
  // Help > Index and returns what xdg-open was given.
  std::string HelpIndexAddress(const std::string& target, const std::string& display) {
    const std::string bin = folder.Make("bin");
    const std::string log = folder / "xdg-open.log";
    WriteWhole(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    folder.Set("PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    folder.Set("DISPLAY", display);
    folder.Set("QT_QPA_PLATFORM", "xcb");
    folder.Unset("XDG_CURRENT_DESKTOP");
    folder.Unset("DESKTOP_SESSION");

    const pid_t program = Start({target + "/" + files::kProgram, "/noopen"});
    EXPECT_GT(program, 0);
    if (program <= 0) return {};
    // The window by its process, once it is mapped; then Alt+H, I.
    const std::string window = Output("timeout 20 xdotool search --sync --onlyvisible --pid " +
                                      std::to_string(program) + " | head -n 1");
    EXPECT_FALSE(window.empty()) << "LockwellPC showed no window";
    std::string address;
    if (!window.empty()) {
      Output("xdotool windowfocus --sync " + window + " mousemove --window " + window + " 20 10");
      const auto end = std::chrono::steady_clock::now() + 20s;
      while (address.empty() && std::chrono::steady_clock::now() < end) {
        Output("xdotool key --clearmodifiers alt+h; sleep 0.3; xdotool key i");
        for (int i = 0; i < 50 && address.empty(); ++i) {
          std::this_thread::sleep_for(20ms);
          address = ReadWhole(log);
        }
      }
    }
    kill(program, SIGTERM);
    EXPECT_EQ(Wait(program, 10000ms), 0) << "LockwellPC ends on SIGTERM";
    folder.Set("QT_QPA_PLATFORM", "offscreen");
    while (!address.empty() && address.back() == '\n') address.pop_back();
    return address;
  }
};

// The file address as xdg-open is given it, with its %XX escapes undone.
std::string PercentDecoded(const std::string& address) {
  std::string decoded;
  for (size_t i = 0; i < address.size(); ++i) {
    if (address[i] == '%' && i + 2 < address.size()) {
      decoded.push_back(static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      decoded.push_back(address[i]);
    }
  }
  return decoded;
}

// The newer copy goes into a folder whose name is not ASCII: its help is
// found by the bytes setup recorded.
TEST_F(EndToEndTest, HelpOfTheNewerInstallationAndItsEntriesSurviveUninstallingTheOlder) {
  for (const char* tool : {"Xvfb", "xdotool", "xdg-mime"}) {
    ASSERT_FALSE(OnPath(tool).empty()) << tool << " is not installed (scripts/install-deps installs it)";
  }
  InstallPalmDesktop({"Ann"}, /*running=*/false);
  const std::string a = folder / "A/Lockwell";
  const std::string b = folder / "J\xC3\xBCrgen/Lockwell";
  InstallInto(a);
  InstallInto(b);
  ASSERT_TRUE(fs::exists(b + "/" + files::kProgram));

  const XServer x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  const std::string address = HelpIndexAddress(b, x.Display());
  EXPECT_EQ(PercentDecoded(address), "file://" + b + "/" + files::kHelpIndex) << address;

  // The older installation's own uninstall program, unattended.
  folder.Set("QT_QPA_PLATFORM", "offscreen");
  const pid_t uninstall = Start({a + "/" + files::kUninstall, "--yes"});
  ASSERT_GT(uninstall, 0);
  EXPECT_EQ(Wait(uninstall, 30000ms), 0);
  EXPECT_FALSE(fs::exists(a + "/" + files::kProgram));
  EXPECT_TRUE(fs::exists(b + "/" + files::kProgram));

  // B's conduit registration, file type and menu entries.
  EXPECT_EQ(ConduitFields()["Name"], b + "/" + files::kConduit);
  EXPECT_EQ(RegistryText(Hive::LocalMachine, kInstallPathKeyPath, "InstallPath"), b + "/");
  EXPECT_EQ(RegistryText(Hive::ClassesRoot, std::string(kFileTypeName) + "\\shell\\open\\command", ""),
            FileTypeCommand(b + "/"));
  const DesktopIntegration desktop;
  EXPECT_EQ(StartMenuEntry::TargetOfFile(desktop.DesktopEntryPath()), b + "/" + files::kProgram);
  const std::string database = folder / "accounts.lwdb";
  WriteWhole(database, "not read");
  EXPECT_EQ(Output("xdg-mime query filetype '" + database + "'"), kLwdbMimeType);
  EXPECT_EQ(Output(std::string("xdg-mime query default ") + kLwdbMimeType), kDesktopFileId);
  for (const auto& shortcut : files::kShortcuts) {
    const std::string entry = ShellLink::DesktopEntryPath(menuFolder + shortcut.linkName);
    EXPECT_EQ(StartMenuEntry::TargetOfFile(entry), b + "/" + shortcut.target) << shortcut.linkName;
  }
}

}  // namespace
}  // namespace lockwell::testing
