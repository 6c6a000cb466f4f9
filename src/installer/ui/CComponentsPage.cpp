/*
 * Wizard page for choosing among the desktop program, the handheld program and the conduit; Next
 * stays disabled until at least one is checked. The choices are copied into the shared install
 * options on both Next (validatePage) and Back (cleanupPage). nextId uses them to choose the
 * folder page, the Palm user page or the summary. When Palm Desktop is absent, the two Palm
 * choices are unchecked and disabled the first time the page is shown.
 */
#include "installer/ui/CComponentsPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>

#include "platform/ui/ControlIds.h"

namespace lockwell {

namespace {

// The page must already have a layout. Each box is parented to the page and appended to that
// layout.
QCheckBox* AddBox(QWidget* page, const QString& text, const char* name, int id) {
  auto* box = new QCheckBox(text, page);
  box->setObjectName(name);
  ControlIds::Set(box, id);
  page->layout()->addWidget(box);
  return box;
}

}  // namespace

CComponentsPage::CComponentsPage(InstallerContext& context, QWidget* parent)
    : InstallerPage(context, QStringLiteral("Choose Components"), parent) {
  setObjectName("componentsPage");
  AddText(QStringLiteral("Choose which components you would like to install."), "titleText");

  desktop_ = AddBox(this, QStringLiteral("Lockwell/PC"), "desktopBox", kDesktopId);
  ControlIds::Set(
      AddText(QStringLiteral("Manage a password-protected list of accounts, credit card numbers, and "
                             "more on your PC."),
              "desktopText"),
      kDesktopTextId);
  handheld_ = AddBox(this, QStringLiteral("Lockwell for the Palm"), "handheldBox", kHandheldId);
  handheldText_ =
      AddText(QStringLiteral("Manage a password-protected list of accounts, credit card numbers, and "
                             "more on your Palm."),
              "handheldText");
  ControlIds::Set(handheldText_, kHandheldTextId);
  conduit_ = AddBox(this, QStringLiteral("Lockwell Conduit"), "conduitBox", kConduitId);
  conduitText_ =
      AddText(QStringLiteral("Synchronize your PC and Palm Lockwell information to keep you up-to-date "
                             "where ever you are."),
              "conduitText");
  ControlIds::Set(conduitText_, kConduitTextId);
  // The page's layout is taken to be a QBoxLayout. The stretch keeps the controls at the top.
  static_cast<QBoxLayout*>(layout())->addStretch();

  for (QCheckBox* box : {desktop_, handheld_, conduit_}) {
    // Every toggle makes the wizard call isComplete again.
    connect(box, &QCheckBox::toggled, this, &CComponentsPage::completeChanged);
  }
}

void CComponentsPage::initializePage() {
  // Runs only once, so returning to the page keeps the user's choices instead of checking every
  // box again.
  if (initialised_) return;
  initialised_ = true;
  desktop_->setChecked(true);
  handheld_->setChecked(true);
  conduit_->setChecked(true);
  if (!context_.options.palmDesktopPresent) {
    const QString absent = QStringLiteral("The Palm Desktop software is not installed.");
    for (QCheckBox* box : {handheld_, conduit_}) {
      box->setChecked(false);
      box->setEnabled(false);
    }
    handheldText_->setText(absent);
    conduitText_->setText(absent);
  }
}

bool CComponentsPage::isComplete() const {
  return desktop_->isChecked() || handheld_->isChecked() || conduit_->isChecked();
}

void CComponentsPage::Store() {
  context_.options.installDesktop = desktop_->isChecked();
  context_.options.installHandheld = handheld_->isChecked();
  context_.options.installConduit = conduit_->isChecked();
}

bool CComponentsPage::validatePage() {
  Store();
  return true;
}

// Storing on Back as well keeps the options in step with the boxes whichever way the page is left.
void CComponentsPage::cleanupPage() { Store(); }

int CComponentsPage::nextId() const {
  // The desktop program and the conduit need a folder. With only the handheld program chosen, the
  // Palm user page follows only when needUserChoice is set; otherwise the summary follows.
  if (desktop_->isChecked() || conduit_->isChecked()) return kFolderPageId;
  if (handheld_->isChecked() && context_.options.needUserChoice) return kPalmUserPageId;
  return kSummaryPageId;
}

}  // namespace lockwell
