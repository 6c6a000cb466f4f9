// help-pictures: renders the windows the user's guide shows into PNG files.
//
//   help-pictures OUTPUT-FOLDER
//
// Every picture is the real window of the program (or of setup), built with
// a small demonstration database and grabbed as it is drawn.  Dialogs that a
// command opens are grabbed on their way through the prompting seam and then
// cancelled, so nothing is changed.  The registry and the special folders are
// pointed into a scratch folder first: nothing of the user's is read or
// written.
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTreeWidget>
#include <QWizard>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Settings.h"
#include "app/open/SettingsDatabaseCatalog.h"
#include "app/ui/AboutDialog.h"
#include "app/ui/CommandIds.h"
#include "app/ui/MainWindow.h"
#include "hotsync/HotSyncBinding.h"
#include "hotsync/ui/OpenDatabaseDialog.h"
#include "installer/ui/InstallerContext.h"
#include "installer/ui/InstallerWizard.h"
#include "platform/ui/ControlIds.h"
#include "platform/ui/Prompter.h"
#include "storage/ErrorList.h"
#include "storage/SecureString.h"
#include "support/VaultFixture.h"
#include "vault/LockwellDatabase.h"
#include "vault/ui/ChooseLabelDialog.h"

namespace lockwell {
namespace {

// The passphrase the demonstration database is written with and then reopened with.
constexpr char kPassphrase[] = "correct horse";

// Saves each widget it is given under the name asked for.
class Camera {
 public:
  // Each picture is written into this folder as its name plus ".png".
  explicit Camera(QString folder) : folder_(std::move(folder)) {}

  void Take(QWidget& widget, const QString& name) {
    widget.show();
    // Lets the event loop run a few times so that layout and painting finish before the grab. A
    // failed save is reported and remembered, and later pictures are still taken.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString path = folder_ + "/" + name + ".png";
    if (!widget.grab().save(path)) {
      std::fprintf(stderr, "help-pictures: cannot write %s\n", qPrintable(path));
      failed_ = true;
    }
  }
  bool Failed() const { return failed_; }

 private:
  QString folder_;
  bool failed_ = false;
};

// Grabs every dialog a command runs, under the name set beforehand, and
// cancels it; message boxes are answered No (or OK).
class CameraPrompter : public Prompter {
 public:
  explicit CameraPrompter(Camera& camera) : camera_(camera) {}
  // Sets the picture name for the next dialog run, and an optional step that fills the dialog in
  // after it is shown and before it is grabbed.
  void Next(QString name, std::function<void(QDialog&)> prepare = {}) {
    name_ = std::move(name);
    prepare_ = std::move(prepare);
  }

  Answer Message(QWidget*, const QString&, const QString&, Buttons buttons) override {
    // Boxes offering only OK get Ok; every other box gets No, so a command that asks before
    // changing anything stops there.
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
  }
  int RunDialog(QDialog& dialog) override {
    // Only the first dialog after Next is grabbed. Clearing the name means any further dialog,
    // such as one the cancelled dialog leads to, is just hidden and rejected.
    if (!name_.isEmpty()) {
      dialog.show();
      if (prepare_) prepare_(dialog);
      camera_.Take(dialog, name_);
      name_.clear();
    }
    dialog.hide();
    // Rejected makes the command behave as if the user cancelled, so nothing in the database
    // changes.
    return QDialog::Rejected;
  }

 private:
  Camera& camera_;
  QString name_;
  std::function<void(QDialog&)> prepare_;
};

// Describes the demonstration vault; no file is made until Write is called on the result.
testing::VaultFixture DemoDatabase() {
  testing::VaultFixture fixture;
  fixture.passphrase = kPassphrase;
  fixture.pcOwned = true;
  fixture.categories = {"Unfiled", "Business", "Personal", "Banking", "Web"};
  auto add = [&](const char* title, const char* login, const char* password, const char* url,
                 uint32_t category, const char* note = "") {
    testing::FixtureAccount account = testing::FixtureAccount::Simple(title, login, password);
    // The URL goes into the third field value.
    account.values[2] = url;
    account.category = category;
    account.note = note;
    fixture.accounts.push_back(account);
  };
  add("City Savings", "jsmith", "7reE-fall", "https://citysavings.example", 3,
      "Branch: Main Street\r\nTel. 555-0142");
  add("Credit card", "4929 1234 5678 9012", "0417", "", 3, "Expires 09/29");
  add("Mail", "jane.smith", "Blue#Kettle9", "https://mail.example.org", 4);
  add("Office network", "JSMITH", "Qu1et-Harbour", "", 1, "Changes every 90 days");
  add("Online shop", "jane@example.org", "tr4in-Lamp", "https://shop.example.com", 4);
  add("Payroll", "0042117", "8812", "https://payroll.example", 1);
  add("Library card", "2930 1002", "1975", "", 2);
  add("Gym locker", "", "26-14-38", "", 2, "Locker 117, second floor");
  add("Wi-Fi at home", "smith-home", "moss-ladder-71", "", 0);
  return fixture;
}

QTreeWidget* List(QWidget& window, int id) { return ControlIds::Find<QTreeWidget>(&window, id); }

void SelectRow(QTreeWidget* list, const QString& first) {
  const auto found = list->findItems(first, Qt::MatchExactly);
  if (!found.isEmpty()) list->setCurrentItem(found.first());
}

bool DesktopPictures(Camera& camera, const std::string& scratch) {
  const std::string path = scratch + "/jane.lwdb";
  std::string error;
  // The database is written afresh into the scratch folder, so each run starts from the same
  // content.
  if (!DemoDatabase().Write(path, error)) {
    std::fprintf(stderr, "help-pictures: %s\n", error.c_str());
    return false;
  }
  // Each call opens a new copy; its errors are dropped here, and the open is checked only through
  // the window's Database() below.
  auto open = [&] {
    ErrorList errors;
    auto database = std::make_unique<LockwellDatabase>(errors, path, SecureString(kPassphrase), false);
    return database;
  };
  // Registers the file as a known database and as the last one used, in the scratch registry main
  // set up.
  const std::string entry = MakePcDatabaseEntry(path);
  AddDatabaseEntry(entry);
  WriteLastDatabase(entry);

  CameraPrompter prompter(camera);
  MainWindow window(prompter, [&](MainWindow& w) { w.TakeDatabase(open(), entry); });
  // The database is handed over explicitly below, once the window is shown, rather than opened
  // automatically.
  window.SetAutoOpen(false);
  // Eighty pixels wider than the window's starting size.
  window.resize(MainWindow::kStartWidth + 80, MainWindow::kStartHeight);
  window.show();
  QApplication::processEvents();
  window.TakeDatabase(open(), entry);
  // Without an open database there is nothing to photograph, and main then exits with 1.
  if (window.Database() == nullptr) return false;

  // Selecting the Banking category and then City Savings fills the account view that the following
  // pictures show.
  SelectRow(List(window, MainWindow::kCategoryListId), "Banking");
  SelectRow(List(window, MainWindow::kAccountListId), "City Savings");
  camera.Take(window, "pc-main");
  camera.Take(*List(window, MainWindow::kCategoryListId), "pc-category-pane");
  camera.Take(*List(window, MainWindow::kAccountListId), "pc-account-list");
  camera.Take(*List(window, MainWindow::kAccountViewId), "pc-account-view");

  // Triggers a command with the camera prompter primed, so the dialog it opens is grabbed under
  // the given name and cancelled. A command without an action is skipped.
  auto run = [&](int command, const QString& name, std::function<void(QDialog&)> prepare = {}) {
    prompter.Next(name, std::move(prepare));
    if (QAction* action = window.Action(command)) action->trigger();
    QApplication::processEvents();
  };
  run(command::kEditAccount, "pc-edit-account");
  run(command::kNewAccount, "pc-add-account");
  run(command::kCategoryPreferences, "pc-category-prefs");
  run(command::kFind, "pc-find");
  run(command::kChangePassphrase, "pc-passphrase");
  run(command::kAbout, "about-pc");

  // Built and grabbed directly, with a chosen list of labels, rather than through a command.
  ChooseLabelDialog label(prompter, &window);
  label.SetChoices({"Login:", "Pwd:", "PIN:", "URL:", "Acct #:", "Custom..."});
  camera.Take(label, "pc-custom");
  label.hide();

  // Locking comes after the command pictures, which are all taken with the database open.
  window.Action(command::kLock)->trigger();
  QApplication::processEvents();
  camera.Take(window, "pc-locked");

  HotSyncBinding binding;
  SettingsDatabaseCatalog catalog(binding);
  // Grabbed directly as the passphrase entry picture, then hidden.
  OpenDatabaseDialog chooser(prompter, binding, catalog, &window);
  camera.Take(chooser, "pc-enter-pass");
  chooser.hide();
  window.hide();
  return true;
}

void SetupPictures(Camera& camera, Prompter& prompter) {
  // The options let the wizard run without asking for a user choice, under a single user name,
  // taking its source files from the current folder.
  InstallerContext context(prompter);
  context.options.palmDesktopPresent = true;
  context.options.needUserChoice = false;
  context.options.palmUserName = "Jane Smith";
  context.options.sourceFolder = QDir::currentPath().toStdString() + "/";
  InstallerWizard wizard(context, InstallerWizard::Kind::Main);
  wizard.show();
  // Welcome, licence (none here: its failure message is answered and the
  // page is passed over), components.
  wizard.setStartId(kComponentsPageId);
  // restart applies the new start id, so the first picture is of the components page.
  wizard.restart();
  camera.Take(wizard, "choose-component");
  // Two steps forward reach the page the second picture shows.
  wizard.next();
  wizard.next();
  camera.Take(wizard, "start-installation");
  wizard.hide();
}

}  // namespace
}  // namespace lockwell

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage; 1 means any other failure.
  if (argc != 2) {
    std::fprintf(stderr, "usage: help-pictures OUTPUT-FOLDER\n");
    return 2;
  }
  // A scratch machine: registry, documents and program folders.
  char pattern[] = "/tmp/help-pictures-XXXXXX";
  // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder, so pattern
  // then holds its path.
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string scratch = pattern;
  // Set before QApplication is made and before any settings are read, so the program's registry
  // and documents folder both fall inside the scratch folder.
  setenv("LOCKWELL_REGISTRY_DIR", (scratch + "/registry").c_str(), 1);
  setenv("LOCKWELL_DOCUMENTS_DIR", scratch.c_str(), 1);
  setenv("LOCKWELL_PROGRAM_FILES_DIR", "/home/jane/.local/opt/", 1);
  // Removed so that a value from the calling environment cannot affect the run.
  unsetenv("PALM_DESKTOP_SIM_DIR");

  QApplication app(argc, argv);
  lockwell::Camera camera(QString::fromLocal8Bit(argv[1]));
  lockwell::CameraPrompter prompter(camera);
  // Setup pictures are taken first; their save failures show only through camera.Failed().
  lockwell::SetupPictures(camera, prompter);
  const bool desktop = lockwell::DesktopPictures(camera, scratch);
  std::error_code ignored;
  // The scratch folder is removed whatever the outcome, and an error in removing it is ignored.
  std::filesystem::remove_all(scratch, ignored);
  return desktop && !camera.Failed() ? 0 : 1;
}
