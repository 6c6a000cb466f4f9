/*
 * Builds either the six-page main wizard or the one-page completion wizard, sized through
 * DialogScale. It retitles the window with the current page's Caption whenever the page changes.
 * The page ids come from InstallerPageId, and each page's nextId chooses the path between them.
 */
#include "installer/ui/InstallerWizard.h"

#include "installer/ui/CComponentsPage.h"
#include "installer/ui/CFinishPage.h"
#include "installer/ui/CFolderPage.h"
#include "installer/ui/CLicensePage.h"
#include "installer/ui/CPalmUserPage.h"
#include "installer/ui/CSummaryPage.h"
#include "installer/ui/CWelcomePage.h"
#include "platform/ui/DialogScale.h"

namespace lockwell {

namespace {
constexpr int kWidth = 540;
constexpr int kHeight = 400;
}  // namespace

InstallerWizard::InstallerWizard(InstallerContext& context, Kind kind, QWidget* parent) : QWizard(parent) {
  // The object name tells the two wizards apart, as their window titles are the same.
  setObjectName(kind == Kind::Main ? "installerWizard" : "completedWizard");
  setWindowTitle(QStringLiteral("Lockwell Installer"));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage, true);
  setOption(QWizard::HaveHelpButton, false);
  setOption(QWizard::NoDefaultButton, false);
  resize(DialogScale(*this).Size(QSize(kWidth, kHeight)));

  if (kind == Kind::Main) {
    setPage(kWelcomePageId, new CWelcomePage(context));
    setPage(kLicensePageId, new CLicensePage(context));
    setPage(kComponentsPageId, new CComponentsPage(context));
    setPage(kFolderPageId, new CFolderPage(context));
    setPage(kPalmUserPageId, new CPalmUserPage(context));
    setPage(kSummaryPageId, new CSummaryPage(context));
    setStartId(kWelcomePageId);
  } else {
    // The completion wizard offers only Finish, since there is nothing left to cancel.
    setOption(QWizard::NoCancelButton, true);
    setPage(kFinishPageId, new CFinishPage(context));
    setStartId(kFinishPageId);
  }
  connect(this, &QWizard::currentIdChanged, this, &InstallerWizard::ShowCaption);
}

void InstallerWizard::ShowCaption() {
  auto* page = qobject_cast<InstallerPage*>(currentPage());
  // When no page is current, or the current page is not an InstallerPage, the plain installer
  // title is shown.
  setWindowTitle(page != nullptr ? page->Caption() : QStringLiteral("Lockwell Installer"));
}

}  // namespace lockwell
