/*
 * Gives every page a vertical box layout and its caption, "Lockwell Installer - " plus the page's
 * own name; AddText appends word-wrapped plain-text labels to that layout.
 */
#include "installer/ui/InstallerPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lockwell {

InstallerPage::InstallerPage(InstallerContext& context, const QString& titleEnd, QWidget* parent)
    : QWizardPage(parent), context_(context), caption_(QStringLiteral("Lockwell Installer - ") + titleEnd) {
  // Passing the page as the parent installs the layout as the page's own; AddText and the
  // subclasses' casts to QBoxLayout rely on it.
  new QVBoxLayout(this);
}

QLabel* InstallerPage::AddText(const QString& text, const char* objectName) {
  auto* label = new QLabel(text, this);
  label->setObjectName(objectName);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  layout()->addWidget(label);
  return label;
}

}  // namespace lockwell
