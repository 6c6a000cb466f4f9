// The setup wizard's pages and their next/back rules, driven as a person
// would on the offscreen platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>
#include <optional>

#include "installer/InstallRegistry.h"
#include "installer/InstallerFixture.h"
#include "installer/ui/CComponentsPage.h"
#include "installer/ui/CFolderPage.h"
#include "installer/ui/CLicensePage.h"
#include "installer/ui/CPalmUserPage.h"
#include "installer/ui/CSummaryPage.h"
#include "installer/ui/InstallerWizard.h"
#include "installer/ui/Setup.h"
#include "platform/ui/ControlIds.h"
#include "support/ui/ScriptedPrompter.h"

namespace lockwell::testing {
namespace {

// Fixture that drives one InstallerWizard the way setup does. prompter is declared before context
// and context before wizard, so each exists when the next one is built and is destroyed after it.
// Every dialog or message box the wizard raises goes to the ScriptedPrompter, which answers from
// its queue and records requests and problems.
class WizardTest : public InstallerFixture {
 public:
  // Start-up as setup does it, then the wizard on screen at its first page.
  QWizard& Start() {
    // PrepareInstallation fills context.options from the fixture's binding and package before the
    // wizard is built. The tests read options such as needUserChoice, palmDesktopPresent and
    // sourceFolder straight after Start, so the pages depend on values already set.
    PrepareInstallation(binding, package, context);
    wizard = std::make_unique<InstallerWizard>(context, InstallerWizard::Kind::Main);
    wizard->show();
    return *wizard;
  }
  // Looks the control up by its control ID anywhere under the wizard. The tests dereference the
  // result without a null check, so an ID that no page carries fails as a crash, not as an
  // assertion.
  QCheckBox* Box(int id) const { return ControlIds::Find<QCheckBox>(wizard.get(), id); }
  QLineEdit* FolderField() const { return ControlIds::Find<QLineEdit>(wizard.get(), CFolderPage::kFolderId); }
  QComboBox* UserList() const {
    return ControlIds::Find<QComboBox>(wizard.get(), CPalmUserPage::kUserListId);
  }
  // Both visible and enabled are needed. On the last page QWizard shows Finish instead of Next, so
  // a disabled check alone would not tell the two apart.
  bool NextEnabled() const {
    const QAbstractButton* next = wizard->button(QWizard::NextButton);
    return next->isVisible() && next->isEnabled();
  }
  // Next from the welcome page to the components page.
  void ToComponents() {
    // Two steps: welcome to license, then license to components. The license page reads its file
    // on this step.
    wizard->next();
    wizard->next();
    ASSERT_EQ(wizard->currentId(), kComponentsPageId);
  }
  // What the summary field shows.
  std::string Summary() const {
    // The search is limited to the summary page, so the field is found whichever page is current.
    const auto* field =
        ControlIds::Find<QPlainTextEdit>(wizard->page(kSummaryPageId), CSummaryPage::kSummaryId);
    return field->toPlainText().toStdString();
  }

  ScriptedPrompter prompter;
  InstallerContext context{prompter};
  std::unique_ptr<InstallerWizard> wizard;
};

TEST_F(WizardTest, OneHotSyncUserIsTakenWithoutAsking) {
  // With a single HotSync user the palm user page is skipped, so the five pages below run straight
  // from components through folder to summary.
  InstallPalmDesktop({"Ann Smith"}, false);
  Start();
  EXPECT_FALSE(context.options.needUserChoice);
  EXPECT_TRUE(context.options.palmDesktopPresent);
  // The source folder is recorded with a trailing slash added to package.
  EXPECT_EQ(context.options.sourceFolder, package + "/");

  const std::pair<int, const char*> pages[] = {
      {kWelcomePageId, "Lockwell Installer - Welcome"},
      {kLicensePageId, "Lockwell Installer - License"},
      {kComponentsPageId, "Lockwell Installer - Choose Components"},
      {kFolderPageId, "Lockwell Installer - Choose Installation Folder"},
      {kSummaryPageId, "Lockwell Installer - Start Installation"},
  };
  for (size_t i = 0; i < std::size(pages); ++i) {
    // The first page is checked as shown; each later page is reached with one Next.
    if (i > 0) wizard->next();
    EXPECT_EQ(wizard->currentId(), pages[i].first);
    EXPECT_EQ(wizard->windowTitle().toStdString(), pages[i].second);
  }
  // The Finish button is relabelled Install and Help is hidden.
  EXPECT_EQ(wizard->button(QWizard::FinishButton)->text(), "Install");
  EXPECT_TRUE(wizard->button(QWizard::FinishButton)->isVisible());
  EXPECT_FALSE(wizard->button(QWizard::HelpButton)->isVisible());
  // Each chosen component gets a heading, its detail line and a blank line. The conduit reuses the
  // folder chosen for the desktop program.
  EXPECT_EQ(Summary(), "Install Lockwell/PC\n    Installation Path: " + installFolder +
                           "\n\n"
                           "Install Lockwell for the Palm\n    Palm User Name: Ann Smith\n\n"
                           "Install Lockwell Conduit\n    Installation Path: " +
                           installFolder + "\n\n");
  // Any unscripted or unexpected prompt is listed in Problems, which is joined into the failure
  // message.
  EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("\n").toStdString();
}

TEST_F(WizardTest, HandheldAloneGoesStraightToThePalmUserAndBack) {
  // Reported in the order zed, bob, Alpha: the map's first name in byte
  // order is Alpha, the list sorts without regard to case.
  InstallPalmDesktop({"zed", "bob", "Alpha"}, false);
  Start();
  ToComponents();
  // With the desktop program and the conduit unchecked, no folder is needed, so Next goes from
  // components straight to the palm user page. Three users make needUserChoice true, so that page
  // is shown.
  Box(CComponentsPage::kDesktopId)->setChecked(false);
  Box(CComponentsPage::kConduitId)->setChecked(false);
  wizard->next();
  ASSERT_EQ(wizard->currentId(), kPalmUserPageId);
  EXPECT_EQ(wizard->windowTitle(), "Lockwell Installer - Choose Palm User");
  QStringList shown;
  for (int i = 0; i < UserList()->count(); ++i) shown << UserList()->itemText(i);
  // The list sorts without regard to case, yet the selected entry is still the first name in byte
  // order. The next test shows the two orders apart.
  EXPECT_EQ(shown, QStringList({"Alpha", "bob", "zed"}));
  EXPECT_EQ(UserList()->currentText(), "Alpha");

  // Back skips the folder page the same way Next did.
  wizard->back();
  EXPECT_EQ(wizard->currentId(), kComponentsPageId);
  wizard->next();
  ASSERT_EQ(wizard->currentId(), kPalmUserPageId);
  UserList()->setCurrentIndex(UserList()->findText("zed"));
  wizard->next();
  ASSERT_EQ(wizard->currentId(), kSummaryPageId);
  // Only the handheld part is listed, with the name picked from the list.
  EXPECT_EQ(Summary(), "Install Lockwell for the Palm\n    Palm User Name: zed\n\n");
  wizard->back();
  EXPECT_EQ(wizard->currentId(), kPalmUserPageId);
}

TEST_F(WizardTest, FirstUserInByteOrderIsSelectedWhereTheListSortsOtherwise) {
  // Case-insensitive sorting lists alice first. In byte order 'B' (0x42) comes before 'a' (0x61),
  // so Bob is the one selected.
  InstallPalmDesktop({"alice", "Bob"}, false);
  Start();
  ToComponents();
  // All three components start checked, so the folder page comes before the palm user page.
  wizard->next();  // folder
  wizard->next();
  ASSERT_EQ(wizard->currentId(), kPalmUserPageId);
  EXPECT_EQ(UserList()->itemText(0), "alice");
  EXPECT_EQ(UserList()->currentText(), "Bob");
}

TEST_F(WizardTest, NextNeedsAComponentAndAFolder) {
  InstallPalmDesktop({"Ann"}, false);
  Start();
  ToComponents();
  EXPECT_TRUE(NextEnabled());
  const int boxes[] = {CComponentsPage::kDesktopId, CComponentsPage::kHandheldId,
                       CComponentsPage::kConduitId};
  // Each box starts checked, so one click on each unchecks all three.
  for (int id : boxes) Box(id)->click();
  EXPECT_FALSE(NextEnabled());
  // The conduit alone is enough for Next, and it still leads to the folder page because the
  // conduit is installed into that folder.
  Box(CComponentsPage::kConduitId)->click();
  EXPECT_TRUE(NextEnabled());
  wizard->next();
  ASSERT_EQ(wizard->currentId(), kFolderPageId);

  // The default: the program-files folder with "Lockwell" added.
  EXPECT_EQ(FolderField()->text().toStdString(), installFolder);
  // Only emptiness is judged while typing: any non-empty text such as /opt enables Next, and the
  // path itself is checked on Next.
  FolderField()->clear();
  EXPECT_FALSE(NextEnabled());
  FolderField()->setText("/opt");
  EXPECT_TRUE(NextEnabled());
}

TEST_F(WizardTest, BrowsingAddsTheProductFolder) {
  // Palm Desktop is not installed, so only the desktop program is chosen.
  Start();
  ToComponents();
  wizard->next();
  ASSERT_EQ(wizard->currentId(), kFolderPageId);
  const std::string apps = folder.Make("Apps");
  auto* browse = ControlIds::Find<QAbstractButton>(wizard.get(), CFolderPage::kBrowseId);

  // QueueDialog scripts the next dialog the wizard opens. A rejected browser leaves the field as
  // it was.
  prompter.QueueDialog([&](QDialog& dialog) { dialog.reject(); });
  browse->click();
  EXPECT_EQ(FolderField()->text().toStdString(), installFolder);

  prompter.QueueDialog([&](QDialog& dialog) {
    // The cast relies on the browse button opening a QFileDialog; the title and directory mode are
    // checked before choosing.
    auto& browser = static_cast<QFileDialog&>(dialog);
    EXPECT_EQ(browser.windowTitle(), "Select an Installation Directory");
    EXPECT_EQ(browser.fileMode(), QFileDialog::Directory);
    browser.setDirectory(QString::fromStdString(apps));
    static_cast<QDialog&>(browser).accept();
  });
  browse->click();
  // The product folder name is appended to whatever directory was chosen.
  EXPECT_EQ(FolderField()->text().toStdString(), apps + "/Lockwell");
  EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("\n").toStdString();
}

TEST_F(WizardTest, WithoutPalmDesktopOnlyTheDesktopProgramCanBeChosen) {
  Start();
  EXPECT_FALSE(context.options.palmDesktopPresent);
  ToComponents();
  // Without Palm Desktop the handheld and conduit boxes are unchecked and disabled, and each has a
  // label giving the reason.
  EXPECT_TRUE(Box(CComponentsPage::kDesktopId)->isChecked());
  for (int id : {CComponentsPage::kHandheldId, CComponentsPage::kConduitId}) {
    EXPECT_FALSE(Box(id)->isChecked());
    EXPECT_FALSE(Box(id)->isEnabled());
  }
  for (int id : {CComponentsPage::kHandheldTextId, CComponentsPage::kConduitTextId}) {
    EXPECT_EQ(ControlIds::Find<QLabel>(wizard.get(), id)->text(),
              "The Palm Desktop software is not installed.");
  }
  // The palm user page is skipped here as well, so two steps go from components through folder to
  // summary.
  wizard->next();
  wizard->next();
  EXPECT_EQ(Summary(), "Install Lockwell/PC\n    Installation Path: " + installFolder + "\n\n");
}

TEST_F(WizardTest, SummaryIsRebuiltOnEveryVisit) {
  InstallPalmDesktop({"Ann"}, false);
  Start();
  ToComponents();
  wizard->next();
  wizard->next();
  ASSERT_EQ(wizard->currentId(), kSummaryPageId);
  EXPECT_THAT(Summary(), ::testing::HasSubstr("Install Lockwell Conduit"));

  // Two Backs go from summary through folder to components.
  wizard->back();
  wizard->back();
  ASSERT_EQ(wizard->currentId(), kComponentsPageId);
  // Unchecking the conduit and then the handheld leaves the desktop program alone. The summary
  // must drop both parts and show the new folder, so it cannot be cached from the first visit.
  Box(CComponentsPage::kConduitId)->click();
  Box(CComponentsPage::kHandheldId)->click();
  wizard->next();
  FolderField()->setText("/srv/lw");
  wizard->next();
  EXPECT_EQ(Summary(), "Install Lockwell/PC\n    Installation Path: /srv/lw\n\n");
}

// The user name comes from Palm Desktop in Windows-1252, the folder is
// file-system text: each is shown as the person wrote it.
TEST_F(WizardTest, SummaryShowsAccentedNamesAsWritten) {
  // The user name holds one byte above 127 as reported, while the folder is typed as a Unicode
  // string. Summary() converts with toStdString, which gives UTF-8, so both accented letters are
  // expected as the same UTF-8 bytes.
  InstallPalmDesktop({"Ren\xe9"}, false);
  Start();
  ToComponents();
  wizard->next();
  FolderField()->setText(QStringLiteral("/srv/caf\u00e9"));
  wizard->next();
  ASSERT_EQ(wizard->currentId(), kSummaryPageId);
  EXPECT_EQ(Summary(),
            "Install Lockwell/PC\n    Installation Path: /srv/caf\xc3\xa9\n\n"
            "Install Lockwell for the Palm\n    Palm User Name: Ren\xc3\xa9\n\n"
            "Install Lockwell Conduit\n    Installation Path: /srv/caf\xc3\xa9\n\n");
}

TEST_F(WizardTest, LicenceIsReadOnceOrTheWizardEnds) {
  // One character short of a second piece: a line of 1026 characters (1023 followed by bcd) shows
  // as the 1023-character piece and then bcd, each ending in CR LF.
  const std::string a1023(1023, 'a');
  struct Case {
    const char* what;
    std::optional<std::string> license;  // none: no file
    std::string shown;
  } cases[] = {
      {"lines end in CR LF, whatever the file has", "First.\r\nSecond.\nLast without end",
       "First.\r\nSecond.\r\nLast without end\r\n"},
      {"a line longer than 1023 characters shows in pieces", "Intro\n" + a1023 + "bcd\nEnd\n",
       "Intro\r\n" + a1023 + "\r\nbcd\r\nEnd\r\n"},
      {"an empty file", "", ""},
      {"no file", std::nullopt, ""},
  };
  // Each case builds its own prompter, context and wizard so that requests are counted per case.
  // The file is removed first so the no-file case really has none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(package + "/license.txt");
    if (c.license) WriteWhole(package + "/license.txt", *c.license);
    ScriptedPrompter fresh;
    InstallerContext own(fresh);
    PrepareInstallation(binding, package, own);
    InstallerWizard w(own, InstallerWizard::Kind::Main);
    w.show();
    // An empty license stands for a failure. The error message box comes up during Next, so its OK
    // answer has to be queued before Next is called.
    if (c.shown.empty()) fresh.QueueAnswer(Prompter::Answer::Ok);
    w.next();
    EXPECT_EQ(static_cast<CLicensePage*>(w.page(kLicensePageId))->LicenseText(), c.shown);
    if (c.shown.empty()) {
      ASSERT_EQ(fresh.Requests().size(), 1u);
      EXPECT_EQ(fresh.Requests()[0].caption, "Could not install");
      // After the message the wizard closes itself as rejected instead of staying on the license
      // page.
      EXPECT_EQ(fresh.Requests()[0].text, "Could not display license file.  Corrupt installation.");
      EXPECT_FALSE(w.isVisible());
      EXPECT_EQ(w.result(), QDialog::Rejected);
    } else {
      EXPECT_TRUE(fresh.Requests().empty());
      EXPECT_TRUE(w.isVisible());
      QString field = QString::fromStdString(c.shown);
      // LicenseText keeps CR LF line ends, while the text field shows plain newlines.
      field.replace("\r\n", "\n");
      EXPECT_EQ(ControlIds::Find<QPlainTextEdit>(&w, CLicensePage::kLicenseId)->toPlainText(), field);
      // Back and Next again: the text is not read a second time.
      WriteWhole(package + "/license.txt", "changed");
      w.back();
      w.next();
      EXPECT_EQ(static_cast<CLicensePage*>(w.page(kLicensePageId))->LicenseText(), c.shown);
    }
  }
}

// Without InstallPalmDesktop the handheld and conduit are disabled, so the wizard reaches the
// folder page with the desktop program alone chosen.
class FolderPageTest : public WizardTest {
 public:
  // The wizard at the folder page, with the desktop program alone chosen.
  void ToFolderPage() {
    Start();
    ToComponents();
    wizard->next();
    ASSERT_EQ(wizard->currentId(), kFolderPageId);
  }
  // Finds one of the folder page's labels by its control ID.
  QLabel* Line(int id) const { return ControlIds::Find<QLabel>(wizard.get(), id); }
};

TEST_F(FolderPageTest, NextRecordsTheFolderAbsolute) {
  ToFolderPage();
  // Relative paths resolve against the process's current directory. home is the folder the
  // expected results use for ~.
  const std::string current = fs::current_path().string();
  const std::string home = folder / "home";
  struct Case {
    const char* typed;
    std::string recorded;
  } cases[] = {
      {"Apps/Lockwell", current + "/Apps/Lockwell"},
      {"./Apps/../Lockwell/", current + "/Lockwell"},
      {"~", home},
      {"~/Apps/Lockwell", home + "/Apps/Lockwell"},
      {"/srv//Lockwell/", "/srv/Lockwell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FolderField()->setText(QString::fromUtf8(c.typed));
    wizard->next();
    ASSERT_EQ(wizard->currentId(), kSummaryPageId);
    EXPECT_EQ(context.options.installFolder, c.recorded);
    EXPECT_EQ(Summary(), "Install Lockwell/PC\n    Installation Path: " + c.recorded + "\n\n");
    // Going back shows the normalised path in the field, not what was typed.
    wizard->back();
    ASSERT_EQ(wizard->currentId(), kFolderPageId);
    EXPECT_EQ(FolderField()->text().toStdString(), c.recorded) << "the field shows what was recorded";
  }
}

TEST_F(FolderPageTest, RefusedFolderKeepsThePageWithTheReasonUnderTheField) {
  ToFolderPage();
  // The refusal label is hidden until a Next is refused.
  QLabel* refusal = Line(CFolderPage::kRefusalId);
  EXPECT_FALSE(refusal->isVisible());
  struct Case {
    const char* what;
    QString typed;
    const char* reason;
  } cases[] = {
      {"too long for InstallPath", QString::fromStdString("/" + std::string(258, 'a')),
       "The folder's path is too long: Lockwell/PC reads at most 258 bytes of it"},
      {"bytes that were not UTF-8", QStringLiteral("/srv/caf\ufffd"), "The folder's path is not UTF-8 text."},
      {"an unknown user", QStringLiteral("~no-such-user-here/Lockwell"), "There is no user called"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FolderField()->setText(c.typed);
    wizard->next();
    EXPECT_EQ(wizard->currentId(), kFolderPageId);
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_THAT(refusal->text().toStdString(), ::testing::HasSubstr(c.reason));
    EXPECT_EQ(FolderField()->text(), c.typed) << "the text stays as typed";
    // A refused Next records no folder at all.
    EXPECT_EQ(context.options.installFolder, "");
  }
  // Editing the field hides the refusal at once, before any Next.
  FolderField()->setText(QStringLiteral("/srv/Lockwell"));
  EXPECT_FALSE(refusal->isVisible()) << "the reason goes with the text it was given for";
  wizard->next();
  EXPECT_EQ(wizard->currentId(), kSummaryPageId);
  EXPECT_TRUE(prompter.Requests().empty()) << "the reason is on the page, not in a message box";
}

// A program-files folder whose name is not UTF-8 shows as U+FFFD; taken as
// the default it would name another folder.
TEST_F(FolderPageTest, DefaultFolderThatIsNotUtf8IsRefused) {
  // The environment variable points the default program-files folder at a directory whose name has
  // a byte above 127 that is not valid UTF-8. Its text in the field then carries U+FFFD, and Next
  // refuses it like typed text.
  folder.Set("LOCKWELL_PROGRAM_FILES_DIR", folder.Make("caf\xe9"));
  ToFolderPage();
  EXPECT_TRUE(FolderField()->text().contains(QChar(QChar::ReplacementCharacter)));
  wizard->next();
  EXPECT_EQ(wizard->currentId(), kFolderPageId);
  EXPECT_THAT(Line(CFolderPage::kRefusalId)->text().toStdString(),
              ::testing::HasSubstr("The folder's path is not UTF-8 text."));
}

TEST_F(FolderPageTest, AnEarlierInstallationIsNamedWithoutStoppingTheWizard) {
  // The cases share one registry and one fixture, and a case with no value removes nothing. So no
  // installation has to come first, and the third case's path replaces the second's.
  const std::string earlier = folder.Make("earlier/Lockwell");
  struct Case {
    const char* what;
    std::optional<std::string> installPath;  // none: no value
    std::string line;                        // empty: no line
  } cases[] = {
      {"no installation", std::nullopt, ""},
      {"an installation whose folder exists", earlier + "/",
       "Lockwell is already installed in " + earlier + "."},
      {"a folder removed by hand", folder / "gone/Lockwell/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.installPath) {
      ASSERT_TRUE(SaveInstallPath(*c.installPath));
    }
    // ToFolderPage builds a new wizard each time, replacing the previous one, so each case reads
    // the registry afresh.
    ToFolderPage();
    QLabel* line = Line(CFolderPage::kInstalledId);
    EXPECT_EQ(line->isVisible(), !c.line.empty());
    if (!c.line.empty()) {
      EXPECT_EQ(line->text().toStdString(), c.line);
    }
    // Whether the line is shown or not, Next still leads to the summary.
    wizard->next();
    EXPECT_EQ(wizard->currentId(), kSummaryPageId);
  }
}

}  // namespace
}  // namespace lockwell::testing
