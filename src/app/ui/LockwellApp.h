// The application object: builds the main window, applies the command line
// and runs the window modally.  The program ends when the window closes.
//
// Command line (after the program name, as the bytes the program was given:
// a file name is the file system's bytes, whatever the locale can read):
// nothing; "/noopen" in any letter case, which keeps the window from
// starting the open sequence; or one database path, made absolute against
// the current folder and remembered as a PC database and as the last
// database so the open dialog offers it first.  Two or more arguments are
// ignored.
//
// SIGTERM and SIGHUP close the database as Quit does, and end the program.
#pragma once

#include <string>
#include <vector>

#include "app/ui/MainWindow.h"

namespace lockwell {

class Prompter;

class LockwellApp {
 public:
  explicit LockwellApp(MainWindow::OpenFlow openFlow = {}) : openFlow_(std::move(openFlow)) {}

  // The whole life of the program; returns its exit status.
  int Run(Prompter& prompter, const std::vector<std::string>& arguments);

  // Applies `arguments` (those after the program name) to `window`.
  static void ApplyCommandLine(const std::vector<std::string>& arguments, MainWindow& window);

 private:
  MainWindow::OpenFlow openFlow_;
};

}  // namespace lockwell
