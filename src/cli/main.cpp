// lockwell: the command-line companion of Lockwell/PC.
#include <csignal>

#include "cli/Cli.h"
#include "cli/Interrupt.h"
#include "cli/StandardOutput.h"
#include "platform/ProcessHardening.h"

int main(int argc, char** argv) {
  // Before anything secret is in memory (ProcessHardening.h).
  lockwell::ProcessHardening::DisableCoreDumps();
  // A reader that goes away makes writes fail (EPIPE) instead of ending the
  // program with a database open; see StandardOutput.h.
  std::signal(SIGPIPE, SIG_IGN);
  lockwell::InstallInterruptHandlers();
  return lockwell::FinishStandardOutput(lockwell::RunCli(argc, argv));
}
