// The account dialogs show their whole text at the default application font
// and with it enlarged (support/ui/DialogFit.h).
#include <gtest/gtest.h>

#include <memory>

#include "storage/ErrorList.h"
#include "support/ui/DialogFit.h"
#include "support/ui/ScriptedPrompter.h"
#include "vault/LockwellRecord.h"
#include "vault/ui/AccountEditorDialog.h"
#include "vault/ui/CategoryPrefsDialog.h"
#include "vault/ui/ChangePassphraseDialog.h"
#include "vault/ui/ChooseLabelDialog.h"
#include "vault/ui/ConflictDialog.h"
#include "vault/ui/OpenVault.h"
#include "vault/ui/PasswordGeneratorDialog.h"

namespace lockwell::testing {
namespace {

// Each case builds a dialog ready to show; FitFaultsAtEveryScale lays it out at each font scale
// and lists whatever text does not fit, so an empty list passes.
TEST(VaultDialogFitTest, EveryDialogShowsItsWholeText) {
  ScriptedPrompter prompter;
  OpenVault vault;
  ErrorList errors;
  // The account editor needs a record with a category, a title and one filled field, so that its
  // controls hold real text to measure.
  LockwellRecord record(errors, &vault.db(), true);
  record.SetCategory(errors, OpenVault::kPersonal);
  record.setTitle(errors, "Bank");
  record.setField(errors, 0, "Login:", "joe");

  const WindowCase cases[] = {
      {"conflict", [&] { return std::make_unique<ConflictDialog>(prompter, nullptr); }, {}},
      {"change passphrase", [&] { return std::make_unique<ChangePassphraseDialog>(prompter, nullptr); }, {}},
      {"choose label", [&] { return std::make_unique<ChooseLabelDialog>(prompter, nullptr); }, {}},
      {"category preferences",
       [&] {
         auto dialog = std::make_unique<CategoryPrefsDialog>(prompter, nullptr);
         dialog->SetDatabase(vault.db());
         dialog->SetCategory(OpenVault::kBusiness);
         // The category preferences dialog is given a database and a category before Initialise,
         // and the case fails if Initialise reports false.
         EXPECT_TRUE(dialog->Initialise());
         return dialog;
       },
       {}},
      {"password generator",
       [&] { return std::make_unique<PasswordGeneratorDialog>(prompter, nullptr); },
       {}},
      {"account editor",
       [&] { return std::make_unique<AccountEditorDialog>(record, vault.db(), false, prompter, nullptr); },
       {}},
  };
  for (const WindowCase& c : cases) {
    const QStringList faults = FitFaultsAtEveryScale(c);
    // Describe joins the faults into one readable message under the dialog's name.
    EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << Describe(faults);
  }
  // Checked once, after every dialog has been built and measured, so a prompt or record error from
  // any case fails the test.
  EXPECT_TRUE(prompter.Problems().isEmpty()) << Describe(prompter.Problems());
  EXPECT_TRUE(errors.Empty()) << errors.Summary();
}

}  // namespace
}  // namespace lockwell::testing
