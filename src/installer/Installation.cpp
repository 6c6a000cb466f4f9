/*
 * Runs the chosen parts of setup (desktop program, conduit, handheld program, final registration),
 * reporting each action to the observer as one numbered progress item. Run first sets the bar's
 * range from Range, then calls each step only while the ones before returned true. Any fatal
 * failure shows its text through Fatal and returns false at once, leaving what was already done in
 * place. All steps share counter_ through Item, so Range's totals have to match the Item calls
 * each step makes. InstallDesktop records the Start-menu folder in startMenuFolder_, and
 * FinishRegistration reads it to write the uninstall link again.
 */
#include "installer/Installation.h"

#include <cerrno>

#include "hotsync/HotSyncBinding.h"
#include "installer/DesktopIntegration.h"
#include "installer/FileSteps.h"
#include "installer/InstallFiles.h"
#include "installer/InstallRegistry.h"
#include "platform/SystemErrorText.h"

namespace lockwell {

namespace {

namespace files = install_files;

// Caption and message pieces that the fatal messages below are joined from.
constexpr char kFatalCaption[] = "Fatal Error";
constexpr char kCopyHint[] =
    "Make sure that you have extracted all of the files from the ZIP file or that you are using WinZip's "
    "Install button.  ";
constexpr char kRunAgain[] = "Install will now terminate.  Please run it again.";

// Items of the desktop step: folder, four files, one per help file, Start
// menu folder, three links, file type.
constexpr int kDesktopItems = 10 + static_cast<int>(files::kHelpFiles.size());
// Items of the conduit step: directory, file copy, closing, removing, installing and starting the
// manager.
constexpr int kConduitItems = 6;
// Items of the final step: uninstall program copy, Add/Remove entry and install path.
constexpr int kFinalItems = 3;

}  // namespace

// Adds up the items of each step these choices run. For example, with conduit and handheld chosen
// and UsesFolder true, the range is 3 + 6 + 1 = 10.
int Installation::Range(const InstallOptions& options) {
  int range = 0;
  if (options.UsesFolder()) range += kFinalItems;
  if (options.installDesktop) range += kDesktopItems;
  if (options.installConduit) range += kConduitItems;
  if (options.installHandheld) range += 1;
  return range;
}

bool Installation::Run() {
  // The range is set before anything is reported. The "Beginning" text and the first Item both
  // show at 0, because the counter is reset to 0 after the first report.
  observer_.SetRange(Range(options_));
  const std::string beginning = "Beginning Installation";
  observer_.ReportProgress(0, &beginning);
  counter_ = 0;
  // Ending the folder in "/" lets every step append file names to it directly.
  options_.installFolder = WithTrailingSlash(options_.installFolder);

  if (options_.installDesktop && !InstallDesktop()) return false;
  if (options_.installConduit && !InstallConduit()) return false;
  if (options_.installHandheld) QueueHandheld();
  // With the handheld program alone nothing went into a folder (the folder
  // page was never shown): there is nothing to uninstall and no folder to
  // record, so the final registration is left out.
  if (options_.UsesFolder() && !FinishRegistration()) return false;
  return true;
}

// The nth Item call is shown at position n - 1.
void Installation::Item(const std::string& text) {
  observer_.ReportProgress(counter_, &text);
  ++counter_;
}

bool Installation::Fatal(const std::string& text) {
  observer_.ShowMessage(kFatalCaption, text);
  return false;
}

bool Installation::InstallDesktop() {
  const std::string& folder = options_.installFolder;
  const std::string& source = options_.sourceFolder;
  std::string error;

  // CreateFolderTree fills `error`, and that text ends the fatal message.
  Item("Creating Lockwell/PC directory");
  if (!CreateFolderTree(folder, error)) {
    return Fatal("Fatal Error!  Could not create Lockwell/PC directory!  " + std::string(kRunAgain) + "  " +
                 error);
  }

  for (const auto& file : files::kMainFiles) {
    const std::string destination = folder + file.destination;
    Item("Copying File: " + destination);
    if (!CopyInstallFile(destination, source + file.source)) {
      // errno is read at once, before building the message, because the string work that follows
      // may overwrite it.
      const int number = errno;
      return Fatal("Fatal Error!  Could not copy Lockwell/PC file!  " + std::string(kCopyHint) +
                   "Also please exit Lockwell/PC before running this installer. " + kRunAgain + "  " +
                   SystemErrorText(number));
    }
  }

  // The help files go into a subfolder of the install folder, but they are read by bare name from
  // the top of the source folder.
  if (!CreateFolderTree(folder + files::kHelpFolder, error)) {
    return Fatal("Fatal Error!  Could not create Lockwell/PC help directory!  " + std::string(kRunAgain) +
                 "  " + error);
  }
  for (const char* name : files::kHelpFiles) {
    const std::string destination = folder + files::kHelpFolder + "/" + name;
    Item("Copying File: " + destination);
    if (!CopyInstallFile(destination, source + name)) {
      const int number = errno;
      return Fatal("Fatal Error!  Could not copy Lockwell/PC file!  " + std::string(kCopyHint) +
                   "Your ZIP program may need to be updated. " + kRunAgain + "  " + SystemErrorText(number));
    }
  }

  Item("Creating Start Menu folder");
  // An empty programs folder stops the step before anything is created under it.
  std::string menu = GetProgramsFolder();
  if (menu.empty()) {
    return Fatal("Fatal Error!  Unable to create Start Menu folder!  " + std::string(kRunAgain));
  }
  // A slash is added both before the Start-menu folder name and after it, so link names can be
  // appended.
  menu = WithTrailingSlash(menu) + files::kStartMenuFolder;
  if (!CreateFolderTree(menu, error)) {
    return Fatal("Fatal Error!  Could not create Lockwell/PC Start Menu folder!  " + std::string(kRunAgain) +
                 "  " + error);
  }
  menu = WithTrailingSlash(menu);

  for (const auto& shortcut : files::kShortcuts) {
    Item(shortcut.progressText);
    // Each link points into the install folder and is written into the Start-menu folder.
    if (!CreateShortcut(folder + shortcut.target, menu + shortcut.linkName, shortcut.description)) {
      return Fatal("Fatal Error!  Could not create Lockwell/PC Start Menu short cut.  " +
                   std::string(kRunAgain));
    }
  }
  // This is set only once every link exists. Without the desktop step it stays empty, and
  // FinishRegistration then writes no link.
  startMenuFolder_ = menu;

  Item("Registering .lwdb file type");
  RegisterFileType(folder);
  DesktopIntegration().Register(folder, source + files::kIcon);
  return true;
}

bool Installation::InstallConduit() {
  const std::string& folder = options_.installFolder;
  std::string error;

  Item("Creating Conduit directory");
  // The folder is created again here because the conduit step can run without the desktop step.
  if (!CreateFolderTree(folder, error)) {
    return Fatal("Fatal Error!  Could not create Conduit directory!  " + std::string(kRunAgain) + "  " +
                 error);
  }

  const std::string conduit = folder + files::kConduit;
  Item("Copying File: " + conduit);
  if (!CopyInstallFile(conduit, options_.sourceFolder + files::kConduit)) {
    const int number = errno;
    return Fatal("Fatal Error!  Could not copy Lockwell Conduit file!  " + std::string(kCopyHint) +
                 "Your ZIP program may need to be updated. " + kRunAgain + "  " + SystemErrorText(number));
  }

  // The running state is read before closing, so that the manager is started again at the end only
  // if it was running before.
  const bool wasRunning = binding_.IsHotSyncRunning();
  Item("Closing HotSync manager");
  // The manager is closed before the old registration is removed and the new one is written.
  binding_.CloseHotSync();
  Item("Removing old Lockwell conduit, if it exists");
  binding_.RemoveConduit();
  Item("Installing conduit");
  std::string conduitError;
  if (!binding_.InstallConduit(conduit, conduitError)) {
    // The manager stays closed: it would load a half-registered conduit.
    return Fatal("Fatal Error!  Unable to install conduit!  " + conduitError + "  " + kRunAgain);
  }
  // This item is reported even when the manager is not started, which keeps the count at the six
  // in kConduitItems.
  Item("Starting HotSync manager");
  if (wasRunning) binding_.StartHotSync();
  return true;
}

// Reports no progress item. A failure only warns, and Run goes on to the final registration.
void Installation::QueueHandheld() {
  // The package's own copy, named in full: the install aide would resolve a
  // bare name against whatever folder setup was started from.
  if (!binding_.QueueHandheldInstall(options_.palmUserName,
                                     options_.sourceFolder + files::kHandheldProgram)) {
    observer_.ShowMessage("Couldn't Install Lockwell to Palm",
                          "Warning:  Could not install lockwell.prc to your Palm.  Double-click on this file "
                          "yourself to install it to your Palm.");
  }
}

bool Installation::FinishRegistration() {
  const std::string& folder = options_.installFolder;
  const std::string uninstall = folder + files::kUninstall;
  Item("Copying File: " + uninstall);
  if (!CopyInstallFile(uninstall, options_.sourceFolder + files::kUninstall)) {
    const int number = errno;
    return Fatal("Fatal Error!  Could not copy Lockwell file!  " + std::string(kCopyHint) +
                 "Your ZIP program may need to be updated. " + kRunAgain + "  " + SystemErrorText(number));
  }
  // The uninstall link was written before its program was in place, so it
  // named a document; written again now, it runs the program.
  if (!startMenuFolder_.empty()) {
    // The last shortcut entry is the uninstall link. It is rewritten under the same name in the
    // recorded Start-menu folder.
    const auto& link = files::kShortcuts.back();
    CreateShortcut(uninstall, startMenuFolder_ + link.linkName, link.description);
  }

  Item("Adding Lockwell to Add/Remove programs");
  // A missing Add/Remove entry is only a warning, and the install path is still saved.
  if (!AddUninstallEntry(folder)) {
    observer_.ShowMessage("Warning",
                          "Warning: Lockwell Installer was unable to add Lockwell to the Add/Remove Programs "
                          "list.  To uninstall Lockwell, use the shortcut created in your Start menu.");
  }

  Item("Saving Lockwell install path");
  SaveInstallPath(folder);
  return true;
}

}  // namespace lockwell
