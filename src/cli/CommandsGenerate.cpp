// generate: one new password on standard output, without a database.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/PasswordOptions.h"

namespace lockwell {
namespace {

// Writes straight to the descriptor: the standard output's buffer would keep
// a copy of the password that nothing wipes.
bool WriteAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

int RunGenerate(Session& session) {
  int code = kExitOk;
  SecureString password;
  double entropyBits = 0;
  if (!GeneratePassword(session, password, code, &entropyBits)) return code;
  password.push_back('\n');
  std::fflush(stdout);
  int error = 0;
  const bool written = WriteAll(STDOUT_FILENO, password.view(), error);
  password.wipe();
  // A reader that went away (`| head -c 8`) took what it wanted.
  if (!written && error != EPIPE)
    return session.Fail(kExitFailure, "cannot write the output: " + std::string(strerror(error)));
  if (!written) return kExitFailure;
  std::fprintf(stderr, "entropy: %.1f bits\n", entropyBits);
  return kExitOk;
}

}  // namespace lockwell
