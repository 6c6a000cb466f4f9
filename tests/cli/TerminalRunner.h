// Runs `lockwell` on a pseudo-terminal and answers its prompts, the way a
// user at a terminal would.  Everything the program writes to the terminal
// is collected, so a test can see that typed passphrases are not echoed,
// and so are the terminal's settings before and after, so a test can see
// that the program put them back.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/CliRunner.h"

namespace lockwell::testing {

struct TerminalResult {
  int code = -1;
  std::string screen;  // what the terminal showed, stdout and stderr included
  termios before{};    // the settings the program found
  termios after{};     // and those it left behind
};

// Waits until `prompt` appears, then types `answer` and Return; or, when
// `signal` is not 0, sends the program that signal instead.
struct TerminalStep {
  std::string prompt;
  std::string answer;
  int signal = 0;
};

// The settings a fresh pseudo-terminal starts with (echo on, lines).
inline termios FreshTerminalSettings() {
  termios settings{};
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &settings);
    close(slave);
    close(master);
  }
  return settings;
}

// Runs the steps in order.  Gives up on a prompt after 10 seconds without
// output.
inline TerminalResult RunOnTerminal(const std::vector<std::string>& args,
                                    const std::vector<TerminalStep>& dialogue) {
  TerminalResult result;
  result.before = FreshTerminalSettings();
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &result.before, nullptr);
  if (pid == 0) ExecCli(args);
  if (pid < 0) return result;
  size_t seen = 0;  // the screen before this is answered already
  auto readSome = [&](int timeoutMs) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;
    char buffer[512];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    result.screen.append(buffer, static_cast<size_t>(n));
    return true;
  };
  for (const TerminalStep& step : dialogue) {
    while (result.screen.find(step.prompt, seen) == std::string::npos) {
      if (!readSome(10000)) break;
    }
    seen = result.screen.size();
    if (step.signal != 0) {
      kill(pid, step.signal);
      continue;
    }
    const std::string line = step.answer + "\n";
    (void)!write(master, line.data(), line.size());
  }
  while (readSome(10000)) {
  }
  // A program still waiting for input after 10 quiet seconds is stopped, so
  // a wrong dialogue fails the test instead of hanging it.
  int status = 0;
  pid_t done = waitpid(pid, &status, WNOHANG);
  if (done == 0) {
    kill(pid, SIGKILL);
    done = waitpid(pid, &status, 0);
  }
  if (done == pid) result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The master side reads the settings of the terminal the program had.
  tcgetattr(master, &result.after);
  close(master);
  return result;
}

}  // namespace lockwell::testing
