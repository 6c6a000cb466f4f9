#include "app/ui/LockwellApp.h"

#include "app/Settings.h"
#include "app/ui/TerminationWatch.h"
#include "platform/AsciiCase.h"

namespace lockwell {

void LockwellApp::ApplyCommandLine(const std::vector<std::string>& arguments, MainWindow& window) {
  if (arguments.size() != 1) return;
  const std::string& argument = arguments.front();
  // A switch, not a file name: its letter case does not matter.
  if (EqualsIgnoringAsciiCase(argument, "/noopen")) {
    window.SetAutoOpen(false);
    return;
  }
  // The path is not checked here; the open sequence reports a missing file.
  RememberCommandLineDatabase(argument);
}

int LockwellApp::Run(Prompter& prompter, const std::vector<std::string>& arguments) {
  MainWindow window(prompter, openFlow_);
  ApplyCommandLine(arguments, window);
  const TerminationWatch watch([&window] { window.QuitWhenUnwound(); });
  window.exec();
  return 0;
}

}  // namespace lockwell
