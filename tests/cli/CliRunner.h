// Runs the built `lockwell` binary in a child process and collects what it
// did: exit status, standard output, standard error.
//
// The child starts a new session, so it has no controlling terminal: a
// command that would ask on the terminal fails instead of waiting.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/FileBytes.h"

#ifndef LOCKWELL_BINARY
#error "LOCKWELL_BINARY must name the lockwell program"
#endif

namespace lockwell::testing {

struct CliResult {
  int code = -1;
  std::string out;
  std::string err;
};

// In a forked child: replaces it with `lockwell args...`; exits 127 when
// the program cannot be started.
[[noreturn]] inline void ExecCli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(LOCKWELL_BINARY));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(LOCKWELL_BINARY, argv.data());
  _exit(127);
}

// How the child runs: as the test does, or, when the test runs as root, as
// the unprivileged user "nobody" (root may write where the permissions
// forbid it, so a read-only file is read-only only to another user).
enum class CliUser { kSame, kUnprivileged };

// Starts `lockwell args...` in a new session with standard input from the
// file `inPath`, standard output on descriptor `outFd` (closed here in the
// child) and standard error into the file `errPath`.
inline pid_t StartCli(const std::vector<std::string>& args, const std::string& inPath, int outFd,
                      const std::string& errPath, CliUser user = CliUser::kSame) {
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int in = open(inPath.c_str(), O_RDONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(outFd, 1);
    dup2(err, 2);
    close(outFd);
    constexpr uid_t kNobody = 65534;
    if (user == CliUser::kUnprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(126);
    }
    ExecCli(args);
  }
  return pid;
}

// The exit status, or 128 + the signal that ended the program.
inline int WaitForCli(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `lockwell args...` with its standard output written to the file
// `outPath`, which is left unread (`out` stays empty); `input` goes to its
// standard input.
inline CliResult RunCliOutputTo(const std::string& scratch, const std::vector<std::string>& args,
                                const std::string& outPath, const std::string& input = {},
                                CliUser user = CliUser::kSame) {
  const std::string inPath = scratch + "/.stdin";
  const std::string errPath = scratch + "/.stderr";
  WriteWhole(inPath, input);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  CliResult result;
  result.code = WaitForCli(StartCli(args, inPath, out, errPath, user));
  close(out);
  result.err = ReadWhole(errPath);
  return result;
}

// Runs `lockwell args...`; `input` goes to its standard input.  The outputs
// pass through files in `scratch` so no pipe can fill up.
inline CliResult RunCli(const std::string& scratch, const std::vector<std::string>& args,
                        const std::string& input = {}, CliUser user = CliUser::kSame) {
  const std::string outPath = scratch + "/.stdout";
  CliResult result = RunCliOutputTo(scratch, args, outPath, input, user);
  result.out = ReadWhole(outPath);
  return result;
}

// Runs `lockwell args...` with its standard output on a pipe whose reader,
// like `head -1`, takes the first line and closes its end.  The pipe holds
// a single page, so a program with more to say is still writing when the
// reader goes.  `out` is that first line.
inline CliResult RunCliIntoHead(const std::string& scratch, const std::vector<std::string>& args) {
  const std::string inPath = scratch + "/.stdin";
  const std::string errPath = scratch + "/.stderr";
  WriteWhole(inPath, "");
  CliResult result;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
  fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
  const pid_t pid = StartCli(args, inPath, pipeEnds[1], errPath);
  close(pipeEnds[1]);
  char buffer[512];
  ssize_t n = 0;
  while (result.out.find('\n') == std::string::npos && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    result.out.append(buffer, static_cast<size_t>(n));
  }
  if (const size_t end = result.out.find('\n'); end != std::string::npos) result.out.resize(end + 1);
  close(pipeEnds[0]);
  result.code = WaitForCli(pid);
  result.err = ReadWhole(errPath);
  return result;
}

}  // namespace lockwell::testing
