/*
 * Shows a read-only summary of the choices, rebuilt from the options each time the page is
 * entered, and captions the Finish button "Install". BuildSummary adds one two-line block for each
 * chosen component, each block followed by a blank line, in the order desktop, handheld, conduit.
 * With no component chosen the summary is empty.
 */
#include "installer/ui/CSummaryPage.h"

#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QWizard>

#include "platform/ui/ControlIds.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/FileNameText.h"

namespace lockwell {

CSummaryPage::CSummaryPage(InstallerContext& context, QWidget* parent)
    : InstallerPage(context, QStringLiteral("Start Installation"), parent), field_(new QPlainTextEdit(this)) {
  setObjectName("summaryPage");
  AddText(
      QStringLiteral("The Lockwell Installer now has enough information to begin installing.  Review your "
                     "choices and then press Next to start the installation, or press Back if you want to "
                     "change any of your selections."),
      "introText");
  AddText(QStringLiteral("Installation Summary:"), "summaryLabel");
  field_->setObjectName("summaryText");
  ControlIds::Set(field_, kSummaryId);
  field_->setReadOnly(true);
  layout()->addWidget(field_);
  // nextId returns -1, so this is the last page and shows Finish; accepting it is what lets
  // RunSetup start the installation.
  setButtonText(QWizard::FinishButton, QStringLiteral("Install"));
}

QString CSummaryPage::BuildSummary(const InstallOptions& options) {
  const QString folder = FileNameText::Show(options.installFolder);
  QString text;
  if (options.installDesktop) {
    // For example, the folder "/opt/Lockwell" adds "Install Lockwell/PC\r\n    Installation Path:
    // /opt/Lockwell\r\n\r\n".
    text += QStringLiteral("Install Lockwell/PC\r\n    Installation Path: ") + folder + "\r\n\r\n";
  }
  if (options.installHandheld) {
    text += QStringLiteral("Install Lockwell for the Palm\r\n    Palm User Name: ") +
            Cp1252::ToQString(options.palmUserName) + "\r\n\r\n";
  }
  if (options.installConduit) {
    text += QStringLiteral("Install Lockwell Conduit\r\n    Installation Path: ") + folder + "\r\n\r\n";
  }
  return text;
}

void CSummaryPage::initializePage() {
  QString shown = BuildSummary(context_.options);
  // Only the shown copy gets LF line ends; BuildSummary itself still returns CR LF.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  field_->setPlainText(shown);
}

}  // namespace lockwell
