// The child process of the tests that watch a copied password from outside
// the window: opens a database in the window, shows an account and copies
// its password (Edit > Copy Password), then
//
//   lock, close   ends the database by Lock or Close and looks for the
//                 password in its own memory before and after
//                 (PasswordInMemoryTest);
//   keep:SECONDS  prints "copied", runs the window for SECONDS and prints
//                 whether the database is still open (X11ClipboardTest).
//
//   CopyPasswordChild DATABASE PASSPHRASE CATEGORY TITLE MASKED-PASSWORD ENDING
//
// MASKED-PASSWORD is the password's Windows-1252 bytes, each XOR
// MemoryScan::kMask, in hex, so that the child's own arguments are no hit.
// After a scan it prints the number of hits before and every hit after and
// exits 0 when the password was found before and nowhere after, 1 when it
// was found after, 2 when it was not even found before (the scan sees
// nothing); 3 when the account could not be shown and copied.
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <string>

#include "app/ui/CommandIds.h"
#include "app/ui/MainWindow.h"
#include "platform/ui/ControlIds.h"
#include "storage/ErrorList.h"
#include "storage/SecureString.h"
#include "support/MemoryScan.h"
#include "support/ui/ScriptedPrompter.h"
#include "vault/LockwellDatabase.h"

namespace {

using lockwell::testing::MemoryScan;

// The masked bytes from their hex form; still masked.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The password as Windows-1252, as UTF-16 (both byte orders' common case,
// little-endian here) and as UTF-8, each still masked.
std::vector<MemoryScan::Needle> Needles(const std::string& maskedCp1252) {
  std::string utf16;
  std::string utf8;
  const char mask = static_cast<char>(MemoryScan::kMask);
  for (char masked : maskedCp1252) {
    // The tests' passwords are ASCII and Latin-1 letters, whose code points
    // are their Windows-1252 bytes.
    const auto code = static_cast<unsigned char>(masked ^ mask);
    utf16.push_back(static_cast<char>(code ^ MemoryScan::kMask));
    utf16.push_back(mask);
    if (code < 0x80) {
      utf8.push_back(static_cast<char>(code ^ MemoryScan::kMask));
    } else {
      utf8.push_back(static_cast<char>((0xC0 | (code >> 6)) ^ MemoryScan::kMask));
      utf8.push_back(static_cast<char>((0x80 | (code & 0x3F)) ^ MemoryScan::kMask));
    }
  }
  return {{"Windows-1252", maskedCp1252}, {"UTF-16", utf16}, {"UTF-8", utf8}};
}

bool Select(QTreeWidget* list, const QString& text) {
  if (list == nullptr) return false;
  const auto found = list->findItems(text, Qt::MatchExactly, 0);
  if (found.size() != 1) return false;
  list->clearSelection();
  list->setCurrentItem(found.first());
  found.first()->setSelected(true);
  return true;
}

// Whether the account view has a row `label` with a value.
bool Shows(QTreeWidget* view, const char* label) {
  if (view == nullptr) return false;
  for (int row = 0; row < view->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = view->topLevelItem(row);
    if (item->text(0) == QLatin1String(label)) return !item->text(1).isEmpty();
  }
  return false;
}

void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s DATABASE PASSPHRASE CATEGORY TITLE MASKED-PASSWORD lock|close\n",
                 argv[0]);
    return 3;
  }
  QApplication app(argc, argv);
  const std::vector<MemoryScan::Needle> needles = Needles(FromHex(argv[5]));
  const std::string ending = argv[6];
  const bool lock = ending == "lock";

  lockwell::ScriptedPrompter prompter;
  auto window = std::make_unique<lockwell::MainWindow>(prompter);
  window->SetAutoOpen(false);
  window->show();
  Settle();

  lockwell::ErrorList errors;
  auto database =
      std::make_unique<lockwell::LockwellDatabase>(errors, argv[1], lockwell::SecureString(argv[2]), false);
  if (!database->IsOpen()) {
    std::fprintf(stderr, "cannot open the database: %s\n", errors.Summary().c_str());
    return 3;
  }
  window->TakeDatabase(std::move(database), "PC Database");
  using lockwell::ControlIds;
  using lockwell::MainWindow;
  if (!Select(ControlIds::Find<QTreeWidget>(window.get(), MainWindow::kCategoryListId), argv[3]) ||
      !Select(ControlIds::Find<QTreeWidget>(window.get(), MainWindow::kAccountListId), argv[4])) {
    std::fprintf(stderr, "cannot select the account\n");
    return 3;
  }
  Settle();
  if (!Shows(ControlIds::Find<QTreeWidget>(window.get(), MainWindow::kAccountViewId), "Pwd:")) {
    std::fprintf(stderr, "the account view shows no password\n");
    return 3;
  }
  window->repaint();
  window->Action(lockwell::command::kCopyPassword)->trigger();
  Settle();
  if (!window->Clipboard().Remembers()) {
    std::fprintf(stderr, "the password was not copied\n");
    return 3;
  }

  if (ending.rfind("keep:", 0) == 0) {
    std::printf("copied\n");
    std::fflush(stdout);
    QTimer::singleShot(std::stoi(ending.substr(5)) * 1000, &app, &QApplication::quit);
    QApplication::exec();
    std::printf("database %s\n", window->Database() != nullptr ? "open" : "closed");
    // A sanitizer's report at exit ends the process without flushing.
    std::fflush(stdout);
    return 0;
  }

  std::vector<MemoryScan::Hit> before;
  std::vector<MemoryScan::Hit> after;
  if (!MemoryScan::Find(needles, before)) return 3;
  window->Action(lock ? lockwell::command::kLock : lockwell::command::kClose)->trigger();
  Settle();
  window->repaint();
  Settle();
  if (!MemoryScan::Find(needles, after)) return 3;

  std::printf("found before %s: %zu\n", lock ? "Lock" : "Close", before.size());
  std::printf("found after: %zu\n", after.size());
  for (const MemoryScan::Hit& hit : after) {
    std::printf("  %s at %#lx in %s\n", hit.needle.c_str(), static_cast<unsigned long>(hit.address),
                hit.mapping.c_str());
  }
  std::fflush(stdout);
  if (!after.empty()) return 1;
  return before.empty() ? 2 : 0;
}
