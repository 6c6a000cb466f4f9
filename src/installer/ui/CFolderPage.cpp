/*
 * Lets the user pick the installation folder with a text field and a Browse button, plus two lines
 * under them that start hidden: a refusal reason and a note of an existing installation. On first
 * show the field holds DefaultFolder, and Browse replaces it with the picked folder plus
 * "Lockwell". Next runs Resolve, which refuses text holding U+FFFD or anything
 * InstallFolder::Resolve refuses, and shows the reason. When Resolve succeeds, the resolved path
 * replaces the field and goes into context_.options. Back stores the field's text as typed,
 * unresolved.
 */
#include "installer/ui/CFolderPage.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "installer/FileSteps.h"
#include "installer/InstallFolder.h"
#include "installer/InstallRegistry.h"
#include "platform/SpecialFolders.h"
#include "platform/ui/ControlIds.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/Prompter.h"

namespace lockwell {

CFolderPage::CFolderPage(InstallerContext& context, QWidget* parent)
    : InstallerPage(context, QStringLiteral("Choose Installation Folder"), parent),
      folder_(new QLineEdit(this)),
      browse_(new QPushButton(QStringLiteral("Browse..."), this)),
      refusal_(nullptr),
      installed_(nullptr) {
  setObjectName("folderPage");
  AddText(
      QStringLiteral("Choose the folder where Lockwell/PC and/or the Lockwell Conduit will be installed, or "
                     "click Next to accept the default."),
      "introText");
  folder_->setObjectName("folderEdit");
  ControlIds::Set(folder_, kFolderId);
  browse_->setObjectName("browseButton");
  ControlIds::Set(browse_, kBrowseId);
  auto* row = new QHBoxLayout;
  row->addWidget(folder_, 1);
  row->addWidget(browse_);
  static_cast<QBoxLayout*>(layout())->addLayout(row);
  // Created empty and hidden; only ShowRefusal fills and shows it, and any edit to the field hides
  // it again.
  refusal_ = AddText(QString(), "refusalText");
  ControlIds::Set(refusal_, kRefusalId);
  refusal_->hide();
  // Filled and shown only by initializePage, and only when the saved install path is an existing
  // directory.
  installed_ = AddText(QString(), "installedText");
  ControlIds::Set(installed_, kInstalledId);
  installed_->hide();
  static_cast<QBoxLayout*>(layout())->addStretch();

  // Makes QWizard ask isComplete again on every edit, so Next turns off as soon as the field is
  // empty.
  connect(folder_, &QLineEdit::textChanged, this, &CFolderPage::completeChanged);
  // The reason belongs to the text it was given for.
  connect(folder_, &QLineEdit::textChanged, refusal_, &QLabel::hide);
  connect(browse_, &QPushButton::clicked, this, &CFolderPage::Browse);
}

std::string CFolderPage::DefaultFolder() {
  // SpecialFolders answers the registry's "ProgramFilesDir" or its own
  // fallback, so the folder is never empty here.
  return WithTrailingSlash(SpecialFolders::ProgramFilesDir()) + "Lockwell";
}

QString CFolderPage::ProductFolderUnder(const QString& chosen) {
  QString folder = chosen;
  // Avoids a doubled slash: "/opt" and "/opt/" both give "/opt/Lockwell", and "/" gives
  // "/Lockwell".
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + QStringLiteral("Lockwell");
}

void CFolderPage::initializePage() {
  // QWizard calls this each time the page is entered by Next; the flag keeps a folder the user
  // typed from being reset to the default after Back and Next.
  if (initialised_) return;
  initialised_ = true;
  folder_->setText(FileNameText::Show(DefaultFolder()));

  std::string saved = ReadSavedInstallPath();
  while (saved.size() > 1 && saved.back() == '/') saved.pop_back();
  struct stat st {};
  // A missing path, a stat failure or a path that is not a directory shows no note, and none of
  // these stops the page.
  if (!saved.empty() && stat(saved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    installed_->setText(
        QStringLiteral("Lockwell is already installed in %1.").arg(FileNameText::Show(saved)));
    installed_->show();
  }
}

void CFolderPage::Browse() {
  QFileDialog dialog(this, QStringLiteral("Select an Installation Directory"));
  dialog.setObjectName("folderBrowser");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // A cancelled dialog, or one that returns no folder, leaves the field as it was.
  if (context_.prompter.RunDialog(dialog) != QDialog::Accepted) return;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return;
  folder_->setText(ProductFolderUnder(chosen.front()));
}

bool CFolderPage::isComplete() const { return !folder_->text().isEmpty(); }

void CFolderPage::Store() {
  // Converts the field's text to the bytes the file system uses, so the stored folder names the
  // same path the user saw.
  context_.options.installFolder = QFile::encodeName(folder_->text()).toStdString();
}

void CFolderPage::ShowRefusal(const QString& text) {
  refusal_->setText(text);
  refusal_->show();
}

bool CFolderPage::Resolve(std::string& folder) {
  const QString text = folder_->text();
  // Text read from bytes that were not UTF-8 holds U+FFFD, and encoding it
  // again names another folder.
  if (text.contains(QChar(QChar::ReplacementCharacter))) {
    ShowRefusal(
        QStringLiteral("The folder's path is not UTF-8 text.  The desktop's menu entries name the "
                       "program by this path and must be UTF-8, so Lockwell cannot be installed "
                       "there.  Choose another folder."));
    return false;
  }
  std::string refusal;
  // On success InstallFolder::Resolve fills `folder`; on refusal it fills `refusal`, which is
  // shown and keeps the page.
  if (!InstallFolder::Resolve(QFile::encodeName(text).toStdString(), InstallFolder::OfProcess(), folder,
                              refusal)) {
    ShowRefusal(FileNameText::Show(refusal));
    return false;
  }
  return true;
}

bool CFolderPage::validatePage() {
  std::string folder;
  if (!Resolve(folder)) return false;
  // Shown as it will be recorded; setting the text hides no reason, as
  // there is none.
  folder_->setText(FileNameText::Show(folder));
  // Here the resolved path is stored, not the raw text that Store would keep.
  context_.options.installFolder = folder;
  return true;
}

// On Back the typed text is kept in the options without being resolved; it is resolved only when
// Next is pressed again.
void CFolderPage::cleanupPage() { Store(); }

int CFolderPage::nextId() const {
  const InstallOptions& options = context_.options;
  // PrepareInstallation clears needUserChoice when exactly one HotSync user is found, so in that
  // case the user page is skipped even when the handheld program is chosen.
  return options.installHandheld && options.needUserChoice ? kPalmUserPageId : kSummaryPageId;
}

}  // namespace lockwell
