// The About, Find and Options dialogs show their whole text at the default
// application font and with it enlarged (support/ui/DialogFit.h).
#include <gtest/gtest.h>

#include <memory>

#include "app/ui/AboutDialog.h"
#include "app/ui/FindDialog.h"
#include "app/ui/OptionsDialog.h"
#include "support/ui/DialogFit.h"
#include "support/ui/ScriptedPrompter.h"

namespace lockwell::testing {
namespace {

TEST(AppDialogFitTest, EveryDialogShowsItsWholeText) {
  ScriptedPrompter prompter;
  const WindowCase cases[] = {
      {"about", [] { return std::make_unique<AboutDialog>(nullptr); }, {}},
      {"find",
       [&] { return std::make_unique<FindDialog>("Personal", "bank", true, false, prompter, nullptr); },
       {}},
      {"options", [] { return std::make_unique<OptionsDialog>(AppOptions{}, nullptr); }, {}},
  };
  for (const WindowCase& c : cases) {
    const QStringList faults = FitFaultsAtEveryScale(c);
    EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << Describe(faults);
  }
  EXPECT_TRUE(prompter.Problems().isEmpty()) << Describe(prompter.Problems());
}

}  // namespace
}  // namespace lockwell::testing
