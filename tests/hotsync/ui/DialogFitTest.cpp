// The open-database, passphrase, question and Please Wait windows show their
// whole text at the default application font and with it enlarged
// (support/ui/DialogFit.h).
#include <gtest/gtest.h>

#include <memory>

#include "app/OpenSequence.h"
#include "app/open/SettingsDatabaseCatalog.h"
#include "hotsync/ui/DialogScripts.h"
#include "hotsync/ui/NewPassphraseDialog.h"
#include "hotsync/ui/OpenDatabaseDialog.h"
#include "hotsync/ui/PleaseWaitWindow.h"
#include "hotsync/ui/QuestionDialog.h"
#include "support/TempDir.h"
#include "support/ui/DialogFit.h"
#include "support/ui/ScriptedPrompter.h"

namespace lockwell::testing {
namespace {

TEST(HotSyncDialogFitTest, EveryDialogShowsItsWholeText) {
  TempDir folder{TempDir::kUserFolders};
  PalmDesktop palm(folder);
  palm.Install({"Alpha"});
  SettingsDatabaseCatalog catalog{palm.Binding()};
  ScriptedPrompter prompter;
  // Longer than the two lines the template gives the question: the field
  // and the buttons move down.
  const QString question = QStringLiteral(
      "Choose a new name for this category.  The name is shown in the category list of the window and, "
      "after the next HotSync operation, on the handheld.");

  const WindowCase cases[] = {
      {"open database",
       [&] { return std::make_unique<OpenDatabaseDialog>(prompter, palm.Binding(), catalog, nullptr); },
       {}},
      {"new passphrase", [&] { return std::make_unique<NewPassphraseDialog>(prompter, nullptr); }, {}},
      {"question",
       [&] {
         auto dialog = std::make_unique<QuestionDialog>(nullptr);
         dialog->SetPrompt(question);
         return dialog;
       },
       {}},
      {"please wait",
       [] {
         return std::make_unique<PleaseWaitWindow>(QString::fromLatin1(OpenSequence::kResorting), nullptr);
       },
       {}},
  };
  for (const WindowCase& c : cases) {
    const QStringList faults = FitFaultsAtEveryScale(c);
    EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << Describe(faults);
  }
  EXPECT_TRUE(prompter.Problems().isEmpty()) << Describe(prompter.Problems());
}

}  // namespace
}  // namespace lockwell::testing
