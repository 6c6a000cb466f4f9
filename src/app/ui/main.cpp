// LockwellPC: the desktop program.
#include <QApplication>
#include <string>
#include <vector>

#include "app/ui/LockwellApp.h"
#include "app/ui/WindowOpenFlow.h"
#include "platform/ProcessHardening.h"
#include "platform/ui/QtPrompter.h"

int main(int argc, char** argv) {
  // Before anything secret is in memory (ProcessHardening.h).
  lockwell::ProcessHardening::DisableCoreDumps();
  // Qt takes its own options (-platform, -style ...) out of argv here.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("LockwellPC"));
  // The arguments as the bytes they are: QApplication::arguments() reads
  // them as text and loses the bytes of a file name that are not UTF-8.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  lockwell::QtPrompter prompter;
  lockwell::LockwellApp app(lockwell::RunOpenDatabaseFlow);
  return app.Run(prompter, arguments);
}
