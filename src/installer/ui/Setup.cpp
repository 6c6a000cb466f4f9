/*
 * Runs the whole setup in order: gather the HotSync state, then the main wizard, then the progress
 * dialog, then the completion wizard. Cancelling the wizard returns 0 without installing; a failed
 * installation returns 1 and skips the completion page.
 */
#include "installer/ui/Setup.h"

#include "hotsync/HotSyncBinding.h"
#include "installer/FileSteps.h"
#include "installer/ui/CInstallDialog.h"
#include "installer/ui/InstallerWizard.h"
#include "platform/ui/Prompter.h"

namespace lockwell {

void PrepareInstallation(HotSyncBinding& binding, const std::string& sourceFolder,
                         InstallerContext& context) {
  InstallOptions& options = context.options;
  options.sourceFolder = WithTrailingSlash(sourceFolder);
  binding.SetBootstrapDirectory(options.sourceFolder);
  binding.ListHotSyncUsers(context.users);
  // With exactly one user the choice is made here and the user page is skipped; with none or
  // several, the options keep their values.
  if (context.users.size() == 1) {
    options.needUserChoice = false;
    options.palmUserName = context.users.begin()->first;
  }
  // Records whether the HotSync user data could be loaded.
  options.palmDesktopPresent = binding.LoadUserData();
}

int RunSetup(HotSyncBinding& binding, const std::string& sourceFolder, Prompter& prompter) {
  InstallerContext context(prompter);
  PrepareInstallation(binding, sourceFolder, context);

  InstallerWizard wizard(context, InstallerWizard::Kind::Main);
  if (prompter.RunDialog(wizard) != QDialog::Accepted) return 0;

  CInstallDialog progress(context.options, binding, prompter);
  if (prompter.RunDialog(progress) != QDialog::Accepted) return 1;

  InstallerWizard completed(context, InstallerWizard::Kind::Completed);
  // The completion wizard's result does not matter; once the installation has succeeded, setup
  // returns 0.
  prompter.RunDialog(completed);
  return 0;
}

}  // namespace lockwell
