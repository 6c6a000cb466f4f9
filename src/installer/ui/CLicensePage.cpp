/*
 * Builds the licence page: a read-only, unwrapped text view between two plain-text paragraphs. The
 * licence is read once, from sourceFolder plus install_files::kLicense, decoded as Windows-1252
 * and shown with LF line ends. An empty read tells the user the installation is corrupt and
 * cancels the wizard.
 */
#include "installer/ui/CLicensePage.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <QWizard>

#include "installer/InstallFiles.h"
#include "installer/LicenseText.h"
#include "platform/ui/ControlIds.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/Prompter.h"

namespace lockwell {

CLicensePage::CLicensePage(InstallerContext& context, QWidget* parent)
    : InstallerPage(context, QStringLiteral("License"), parent), license_(new QPlainTextEdit(this)) {
  setObjectName("licensePage");
  AddText(QStringLiteral(
              "Below is the Lockwell/PC end user license agreement.  Please read it in its entirety "
              "before clicking the Next button.  If you continue, that means that you accept the terms "
              "of this agreement."),
          "introText");
  license_->setObjectName("licenseText");
  ControlIds::Set(license_, kLicenseId);
  license_->setReadOnly(true);
  license_->setLineWrapMode(QPlainTextEdit::NoWrap);
  license_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  license_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout()->addWidget(license_);
  AddText(QStringLiteral("Click Next when you have read the agreement and agree with its terms."),
          "closingText");
}

void CLicensePage::initializePage() {
  // A non-empty text_ means the licence is already loaded, so going Back and Next again does not
  // read the file a second time.
  if (!text_.empty()) return;
  text_ = ReadLicenseText(context_.options.sourceFolder + install_files::kLicense);
  QString shown = Cp1252::ToQString(text_);
  // Only the shown copy loses its CRs; text_ keeps the CR LF ends that LicenseText() reports.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  license_->setPlainText(shown);
  if (text_.empty()) {
    context_.prompter.Message(wizard(), QStringLiteral("Could not install"),
                              QStringLiteral("Could not display license file.  Corrupt installation."),
                              Prompter::Buttons::Ok);
    // A rejected wizard makes RunSetup return 0 without installing anything.
    wizard()->reject();
  }
}

}  // namespace lockwell
