// The licence agreement, read from "license.txt" beside setup the first time
// the page is shown, through ReadLicenseText (installer/LicenseText.h), so a
// line longer than 1023 characters shows as pieces.  Buttons: Back, Next.
// Without a licence to show the installation is corrupt: the user is told
// and the wizard is cancelled.
#pragma once

#include <string>

#include "installer/ui/InstallerPage.h"

class QPlainTextEdit;

namespace lockwell {

class CLicensePage : public InstallerPage {
  Q_OBJECT

 public:
  static constexpr int kLicenseId = 1001;

  explicit CLicensePage(InstallerContext& context, QWidget* parent = nullptr);

  void initializePage() override;

  // The licence as read: each line (or piece of one) followed by CR LF.
  const std::string& LicenseText() const { return text_; }

 private:
  QPlainTextEdit* license_;
  std::string text_;
};

}  // namespace lockwell
