// Every page of the setup wizard, the finished wizard and the progress window
// show their whole text at the default application font and with it
// enlarged (support/ui/DialogFit.h).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWizard>
#include <memory>
#include <string>
#include <vector>

#include "installer/InstallRegistry.h"
#include "installer/InstallerFixture.h"
#include "installer/ui/CFolderPage.h"
#include "installer/ui/CInstallDialog.h"
#include "installer/ui/InstallerWizard.h"
#include "installer/ui/Setup.h"
#include "platform/ui/ControlIds.h"
#include "support/ui/DialogFit.h"
#include "support/ui/ScriptedPrompter.h"

namespace lockwell::testing {
namespace {

class InstallerDialogFitTest : public InstallerFixture {
 public:
  ScriptedPrompter prompter;
  InstallerContext context{prompter};
};

TEST_F(InstallerDialogFitTest, EveryPageAndWindowShowsItsWholeText) {
  // Two users: the wizard asks which one, so every page is on the way.
  InstallPalmDesktop({"Ann Smith", "Bob"}, false);
  PrepareInstallation(binding, package, context);
  ASSERT_TRUE(context.options.needUserChoice);

  const auto wizard = [&] { return std::make_unique<InstallerWizard>(context, InstallerWizard::Kind::Main); };
  // Next `count` times from the welcome page.
  const auto turn = [](int count) {
    return [count](QWidget& window) {
      for (int n = 0; n < count; ++n) static_cast<QWizard&>(window).next();
    };
  };
  const std::vector<WindowCase> cases = {
      {"welcome page", wizard, {}},
      {"license page", wizard, turn(1)},
      {"components page", wizard, turn(2)},
      {"folder page", wizard, turn(3)},
      {"Palm user page", wizard, turn(4)},
      {"summary page", wizard, turn(5)},
      {"finish page",
       [&] { return std::make_unique<InstallerWizard>(context, InstallerWizard::Kind::Completed); },
       {}},
      {"progress window",
       [&] { return std::make_unique<CInstallDialog>(context.options, binding, prompter); },
       {}},
  };
  const int pages[] = {kWelcomePageId, kLicensePageId,  kComponentsPageId,
                       kFolderPageId,  kPalmUserPageId, kSummaryPageId};
  for (size_t i = 0; i < cases.size(); ++i) {
    const WindowCase& c = cases[i];
    WindowCase checked = c;
    if (i < std::size(pages)) {
      // The page the case is about is the one on screen.
      checked.prepare = [&c, page = pages[i]](QWidget& window) {
        if (c.prepare) c.prepare(window);
        EXPECT_EQ(static_cast<QWizard&>(window).currentId(), page) << c.name;
      };
    }
    const QStringList faults = FitFaultsAtEveryScale(checked);
    EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << Describe(faults);
  }
  EXPECT_TRUE(prompter.Problems().isEmpty()) << Describe(prompter.Problems());
}

// The folder page with both its lines under the field: an earlier
// installation and the longest reason, for a path too long.
TEST_F(InstallerDialogFitTest, FolderPageShowsItsLinesWhole) {
  ASSERT_TRUE(SaveInstallPath(folder.Make("earlier/Lockwell") + "/"));
  PrepareInstallation(binding, package, context);
  const WindowCase c = {
      "folder page with its lines",
      [&] { return std::make_unique<InstallerWizard>(context, InstallerWizard::Kind::Main); },
      [](QWidget& window) {
        auto& wizard = static_cast<QWizard&>(window);
        for (int n = 0; n < 3; ++n) wizard.next();
        ControlIds::Find<QLineEdit>(&wizard, CFolderPage::kFolderId)
            ->setText(QString::fromStdString("/" + std::string(300, 'a')));
        wizard.next();
        EXPECT_EQ(wizard.currentId(), kFolderPageId);
        EXPECT_TRUE(ControlIds::Find<QWidget>(&wizard, CFolderPage::kRefusalId)->isVisible());
        EXPECT_TRUE(ControlIds::Find<QWidget>(&wizard, CFolderPage::kInstalledId)->isVisible());
      }};
  const QStringList faults = FitFaultsAtEveryScale(c);
  EXPECT_TRUE(faults.isEmpty()) << Describe(faults);
}

}  // namespace
}  // namespace lockwell::testing
