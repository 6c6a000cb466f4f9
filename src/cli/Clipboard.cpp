/*
 * Runs an external clipboard program with text piped to its standard input and, for reads, its
 * standard output collected. Run forks and the child sets up its descriptors in ExecChild. The
 * parent pumps both pipes in Exchange, then waits in Reap; both share one five-second deadline
 * counted from a single start time. Exit status 127 and the first line of a memfd that holds the
 * child's standard error become the error text. Find must succeed before Put, Read or Clear,
 * because they run the argument vectors it fills.
 */
#include "cli/Clipboard.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/FileUtil.h"

namespace lockwell {
namespace {

// One budget for the whole run: Exchange and Reap both measure against the same start, so their
// time adds up to at most this.
constexpr int kChildMilliseconds = 5000;

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

long MillisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Example: start 1.900 s, now 2.100 s gives 1000 + (100000000 − 900000000) / 1000000 = 1000 −
  // 800 = 200 ms.
  return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

void CloseIfOpen(int& fd) {
  // Resets to -1 so Exchange and Run can both call this on the same descriptor without closing it
  // twice.
  if (fd >= 0) close(fd);
  fd = -1;
}

// The first line of what the program wrote on its standard error.
std::string FirstLine(int fd) {
  char text[256] = {};
  // pread from offset 0 reads from the start even though the child's writes moved the shared file
  // offset; at most 255 bytes.
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  std::string line(text, n > 0 ? static_cast<size_t>(n) : 0);
  // With no newline, find gives npos and substr keeps the whole text.
  line = line.substr(0, line.find('\n'));
  return line.empty() ? line : ": " + line;
}

// In the child, between fork and exec: its own process group, the signals
// as a fresh program expects them, and the three descriptors.
[[noreturn]] void ExecChild(const std::vector<char*>& argv, int in, int out, int err) {
  setpgid(0, 0);
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Put and Clear pass no output pipe, so standard output goes to /dev/null; if that open fails,
  // dup2 fails and the child exits 127.
  if (out < 0) out = open("/dev/null", O_WRONLY);
  // Status 127 is what Run reports as "cannot run". The O_CLOEXEC originals close at exec, leaving
  // only descriptors 0 to 2.
  if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  execv(argv[0], argv.data());
  _exit(127);
}

// Feeds `input` to the program's standard input and collects its standard
// output into `output` (when given), until both are done or the time is up.
bool Exchange(int& in, int& out, std::string_view input, SecureString* output, const timespec& start) {
  char buffer[4096];
  bool ok = true;
  while (in >= 0 || out >= 0) {
    const long left = kChildMilliseconds - MillisecondsSince(start);
    if (left <= 0) {
      ok = false;
      break;
    }
    // poll ignores negative descriptors, so an end already closed stays in the array harmlessly.
    pollfd wanted[2] = {{in, POLLOUT, 0}, {out, POLLIN, 0}};
    if (poll(wanted, 2, static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (in >= 0 && wanted[0].revents != 0) {
      // Empty input (Read, Clear) writes nothing, and the check below closes the pipe at once,
      // giving the child end-of-file.
      const ssize_t n = input.empty() ? 0 : write(in, input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<size_t>(n));
      // A program that stops reading (EPIPE) tells by its exit status.
      if (input.empty() || (n < 0 && errno != EINTR && errno != EAGAIN)) CloseIfOpen(in);
    }
    if (out >= 0 && wanted[1].revents != 0) {
      const ssize_t n = read(out, buffer, sizeof buffer);
      // out is only open when Run made an output pipe, which it does only for a non-null output.
      if (n > 0) output->append(buffer, static_cast<size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) CloseIfOpen(out);
    }
  }
  // The buffer may still hold clipboard text.
  WipeBytes(buffer, sizeof buffer);
  CloseIfOpen(in);
  CloseIfOpen(out);
  return ok;
}

// Waits for the program until the time is up; false when it is still
// running then.
bool Reap(pid_t pid, int& status, const timespec& start) {
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    if (MillisecondsSince(start) >= kChildMilliseconds) return false;
    const timespec pause{0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

// Runs `command` (its first word a full path) with `input` on its standard
// input and, when `output` is given, its standard output collected there.
bool Run(const std::vector<std::string>& command, std::string_view input, SecureString* output,
         std::string& error) {
  // With no slash, rfind gives npos and +1 wraps to 0, keeping the whole word; "/usr/bin/xclip"
  // gives "xclip".
  const std::string name = command[0].substr(command[0].rfind('/') + 1);
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  const int err = memfd_create("lockwell-clipboard-errors", MFD_CLOEXEC);
  if (err < 0 || pipe2(in, O_CLOEXEC) != 0 || (output != nullptr && pipe2(out, O_CLOEXEC) != 0)) {
    error = "cannot start " + name + ": " + strerror(errno);
    for (int fd : {err, in[0], in[1], out[0], out[1]})
      if (fd >= 0) close(fd);
    return false;
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = fork();
  if (pid == 0) ExecChild(argv, in[0], out[1], err);
  // Closing the child's ends here lets read see end-of-file once the child exits.
  CloseIfOpen(in[0]);
  CloseIfOpen(out[1]);
  if (pid < 0) {
    error = "cannot start " + name + ": " + strerror(errno);
    CloseIfOpen(in[1]);
    CloseIfOpen(out[0]);
    close(err);
    return false;
  }
  // Non-blocking, so input larger than the pipe's capacity is written in parts between polls
  // instead of stalling past the deadline.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  if (out[0] >= 0) fcntl(out[0], F_SETFL, O_NONBLOCK);
  int status = 0;
  // Reap only runs when Exchange finished in time.
  const bool finished = Exchange(in[1], out[0], input, output, start) && Reap(pid, status, start);
  if (!finished) {
    kill(pid, SIGKILL);
    // A blocking wait after SIGKILL reaps the child so no zombie is left.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    error = name + " did not finish within " + std::to_string(kChildMilliseconds / 1000) + " seconds";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    error = "cannot run " + command[0] + FirstLine(err);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    error = name + " failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")" + FirstLine(err);
  } else if (WIFSIGNALED(status)) {
    error = name + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  close(err);
  const bool ok = finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // Partial output from a failed run is not kept.
  if (!ok && output != nullptr) output->wipe();
  return ok;
}

}  // namespace

bool Clipboard::Find(std::string& error) {
  const bool wayland = IsSet("WAYLAND_DISPLAY");
  const bool x11 = IsSet("DISPLAY");
  if (!wayland && !x11) {
    error = "no display to hold a clipboard: neither WAYLAND_DISPLAY nor DISPLAY is set";
    return false;
  }
  // Wayland needs both wl-copy and wl-paste; with only one of them, X11 programs are tried when
  // DISPLAY is set.
  if (wayland) {
    const std::string copy = FindProgramOnPath("wl-copy");
    const std::string paste = FindProgramOnPath("wl-paste");
    if (!copy.empty() && !paste.empty()) {
      name_ = "wl-copy";
      put_ = {copy};
      read_ = {paste, "-n"};
      clear_ = {copy, "--clear"};
      return true;
    }
  }
  if (x11) {
    if (const std::string xclip = FindProgramOnPath("xclip"); !xclip.empty()) {
      name_ = "xclip";
      put_ = {xclip, "-selection", "clipboard"};
      read_ = {xclip, "-selection", "clipboard", "-o"};
      // xclip empties the clipboard by taking empty input, so clearing runs the put command with
      // nothing on its standard input.
      clear_ = put_;
      return true;
    }
    if (const std::string xsel = FindProgramOnPath("xsel"); !xsel.empty()) {
      name_ = "xsel";
      put_ = {xsel, "--clipboard", "--input"};
      read_ = {xsel, "--clipboard", "--output"};
      clear_ = {xsel, "--clipboard", "--clear"};
      return true;
    }
  }
  error = std::string("no clipboard program on the PATH: install ") +
          (wayland && x11 ? "wl-clipboard (wl-copy, wl-paste), xclip or xsel"
           : wayland      ? "wl-clipboard (wl-copy, wl-paste)"
                          : "xclip or xsel");
  return false;
}

bool Clipboard::Put(std::string_view text, std::string& error) const {
  return Run(put_, text, nullptr, error);
}

bool Clipboard::Read(SecureString& text, std::string& error) const {
  // Emptied first so no earlier contents survive even if Run fails before touching it.
  text.wipe();
  return Run(read_, {}, &text, error);
}

bool Clipboard::Clear(std::string& error) const { return Run(clear_, {}, nullptr, error); }

}  // namespace lockwell
