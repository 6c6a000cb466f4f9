/*
 * Builds the only page of the completion wizard: two plain-text paragraphs, the second asking for
 * a HotSync, held at the top by a stretch.
 */
#include "installer/ui/CFinishPage.h"

#include <QLayout>

namespace lockwell {

CFinishPage::CFinishPage(InstallerContext& context, QWidget* parent)
    : InstallerPage(context, QStringLiteral("Completed"), parent) {
  setObjectName("finishPage");
  AddText(QStringLiteral("The components you selected have been successfully installed!"), "doneText");
  AddText(
      QStringLiteral("If you installed Lockwell for the Palm, you should perform a HotSync operation now to "
                     "complete the installation."),
      "hotSyncText");
  // The cast holds because InstallerPage's constructor gives every page a QVBoxLayout.
  static_cast<QBoxLayout*>(layout())->addStretch();
}

}  // namespace lockwell
