/*
 * Lets the user choose a database and type its passphrase, then hands back the chosen entry's
 * bytes and the typed passphrase. Each list item shows a readable text but keeps the entry's exact
 * bytes as its data. Sorting and display go by the text, while preselection, accept and
 * ResolveDatabasePath go by the bytes. Browse and CreateNew both end in AddFileEntry, and
 * CreateNew then fills in the new passphrase and goes on into accept.
 */
#include "hotsync/ui/OpenDatabaseDialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "hotsync/HotSyncBinding.h"
#include "hotsync/ui/DatabaseCatalog.h"
#include "hotsync/ui/DefaultDatabaseFolder.h"
#include "hotsync/ui/ElidedComboBox.h"
#include "hotsync/ui/NewPassphraseDialog.h"
#include "hotsync/ui/ReusedFileDialog.h"
#include "platform/ui/ControlIds.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DialogScale.h"
#include "platform/ui/ErrorDialog.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/SecretText.h"
#include "storage/ErrorList.h"

namespace lockwell {
namespace {

constexpr int kWidth = 384;
constexpr int kHeight = 176;
constexpr QRect kGroupRect(8, 6, 368, 130);
constexpr QRect kListLabelRect(20, 28, 110, 24);
constexpr QRect kListRect(134, 28, 230, 24);
constexpr QRect kBrowseRect(264, 58, 100, 24);
constexpr QRect kPassphraseLabelRect(20, 98, 110, 24);
constexpr QRect kPassphraseRect(134, 98, 230, 24);
constexpr QRect kOkRect(8, 144, 90, 24);
constexpr QRect kCancelRect(106, 144, 90, 24);
constexpr QRect kCreateNewRect(266, 144, 110, 24);

// The copy uses the string's size rather than a terminating zero, so the item data equals the
// entry byte for byte.
QByteArray Bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The list control's order: letters compare without regard to case; equal
// texts keep the order they were added in.
bool SortsBefore(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

}  // namespace

OpenDatabaseDialog::OpenDatabaseDialog(Prompter& prompter, HotSyncBinding& binding, DatabaseCatalog& catalog,
                                       QWidget* owner)
    : QDialog(owner), prompter_(prompter), binding_(binding), catalog_(catalog) {
  setObjectName("openDatabaseDialog");
  setWindowTitle(QStringLiteral("Lockwell Passphrase"));
  setFixedSize(kWidth, kHeight);

  ControlIds::Place(new QGroupBox(QStringLiteral("Please enter your Lockwell passphrase"), this),
                    "passphraseGroup", -1, kGroupRect);
  ControlIds::Place(new QLabel(QStringLiteral("Choose Database:"), this), "listLabel", -1, kListLabelRect);
  list_ = ControlIds::Place(new ElidedComboBox(this), "databaseList", kListId, kListRect);
  list_->setEditable(false);
  browse_ = ControlIds::Place(new QPushButton(QStringLiteral("Browse..."), this), "browseButton", kBrowseId,
                              kBrowseRect);
  ControlIds::Place(new QLabel(QStringLiteral("Passphrase:"), this), "passphraseLabel", -1,
                    kPassphraseLabelRect);
  passphraseEdit_ = ControlIds::Place(new QLineEdit(this), "passphraseEdit", kPassphraseId, kPassphraseRect);
  passphraseEdit_->setEchoMode(QLineEdit::Password);
  passphraseEdit_->setMaxLength(kMaxPassphraseChars);
  ok_ = ControlIds::Place(new QPushButton(QStringLiteral("OK"), this), "okButton", kOkId, kOkRect);
  cancel_ = ControlIds::Place(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton", kCancelId,
                              kCancelRect);
  createNew_ = ControlIds::Place(new QPushButton(QStringLiteral("Create New..."), this), "createNewButton",
                                 kCreateNewId, kCreateNewRect);
  DialogScale::Fit(*this);
  ok_->setDefault(true);
  for (QPushButton* button : {browse_, cancel_, createNew_}) button->setAutoDefault(false);

  // OK follows only the list; the passphrase edit does not enable or disable it.
  connect(list_, &QComboBox::currentIndexChanged, this, &OpenDatabaseDialog::UpdateOkButton);
  connect(browse_, &QPushButton::clicked, this, &OpenDatabaseDialog::Browse);
  connect(createNew_, &QPushButton::clicked, this, &OpenDatabaseDialog::CreateNew);
  connect(ok_, &QPushButton::clicked, this, &OpenDatabaseDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // Fill runs before the dialog is shown, so showEvent already sees the final item count.
  Fill();
}

OpenDatabaseDialog::~OpenDatabaseDialog() { SecretText::WipeEdit(*passphraseEdit_); }

void OpenDatabaseDialog::Fill() {
  HotSyncUserMap users;
  binding_.ListHotSyncUsers(users);
  // A HotSync user name is Windows-1252 text; a remembered entry names a
  // file, and shows as the file system's name does.
  for (const auto& user : users) {
    const std::string entry = catalog_.PalmUserEntry(user.first);
    AddEntry(entry, Cp1252::ToQString(entry));
  }
  for (const std::string& entry : catalog_.RememberedEntries()) AddEntry(entry, FileNameText::Show(entry));

  // A non-editable box makes its first inserted item current, so the choice is cleared here; a
  // last entry that matches nothing then leaves nothing chosen and OK disabled.
  list_->setCurrentIndex(-1);
  const std::string last = catalog_.LastEntry();
  if (!last.empty()) {
    SelectByPrefix(last);
    passphraseEdit_->setFocus();
  } else if (list_->count() > 0) {
    list_->setCurrentIndex(0);
    passphraseEdit_->setFocus();
  }
  // With an empty list no index change happens, so no signal would call UpdateOkButton; this call
  // covers that case.
  UpdateOkButton();
}

void OpenDatabaseDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // With nothing to choose from, creating a database is the only way on;
  // start it once the dialog is on the screen.
  if (!createNewPosted_ && list_->count() == 0) {
    // The flag makes the start happen once per dialog, so hiding and showing again posts nothing
    // more.
    createNewPosted_ = true;
    // A zero timeout runs CreateNew from the event loop after the show has finished.
    QTimer::singleShot(0, this, &OpenDatabaseDialog::CreateNew);
  }
}

int OpenDatabaseDialog::AddEntry(const std::string& entry, const QString& shown) {
  int index = 0;
  while (index < list_->count() && !SortsBefore(shown, list_->itemText(index))) ++index;
  list_->insertItem(index, shown, Bytes(entry));
  // The tooltip shows the whole text of an item the open list elides.
  list_->setItemData(index, shown, Qt::ToolTipRole);
  return index;
}

// For example, wanted "C:/a.lwdb" with "C:/a.lwdb.bak" at index 0 and "C:/a.lwdb" at index 1:
// index 0 is noted as a prefix match, then index 1 matches exactly, breaks the loop and is chosen.
void OpenDatabaseDialog::SelectByPrefix(const std::string& prefix) {
  // Entries compare as bytes: paths that differ only in letter case, or
  // that show alike, name different files.  The entry itself wins over a
  // longer one it begins.
  const QByteArray wanted = Bytes(prefix);
  int found = -1;
  for (int i = 0; i < list_->count(); ++i) {
    const QByteArray entry = list_->itemData(i).toByteArray();
    if (entry == wanted) {
      found = i;
      break;
    }
    // Only the first prefix match in list order is kept, and an exact match found later still
    // replaces it.
    if (found < 0 && entry.startsWith(wanted)) found = i;
  }
  if (found >= 0) list_->setCurrentIndex(found);
}

void OpenDatabaseDialog::AddFileEntry(const std::string& entry) {
  list_->setCurrentIndex(AddEntry(entry, FileNameText::Show(entry)));
  UpdateOkButton();
}

// An index of -1 has an empty current text, so OK stays disabled while nothing is chosen.
void OpenDatabaseDialog::UpdateOkButton() { ok_->setEnabled(!list_->currentText().isEmpty()); }

// entryText_ is set only by accept, so before OK this resolves an empty entry.
std::string OpenDatabaseDialog::ResolveDatabasePath() const { return catalog_.ResolvePath(entryText_); }

bool OpenDatabaseDialog::RunFileDialog(const QString& name, bool save, std::string& path) {
  // Qt's dialog, never destroyed, so that it writes no QtProject.conf; it
  // keeps what the last use set, so every property is set here.
  ReusedFileDialog loan(this);
  QFileDialog& files = loan.Dialog();
  files.setObjectName(name);
  files.setNameFilter(QString::fromLatin1(kFileFilter));
  // A name typed without a suffix gets ".lwdb".
  files.setDefaultSuffix(QStringLiteral("lwdb"));
  if (save) {
    files.setWindowTitle(QStringLiteral("Save As"));
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setFileMode(QFileDialog::AnyFile);
    const QString folder = QFile::decodeName(QByteArray::fromStdString(DefaultDatabaseFolder()));
    files.setDirectory(folder);
    // The suggested name is placed in the default database folder.
    files.selectFile(folder + QStringLiteral("lockwell.lwdb"));
  } else {
    files.setWindowTitle(QStringLiteral("Open"));
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(QFileDialog::ExistingFile);
    files.selectFile(QStringLiteral("lockwell.lwdb"));
  }
  // On a cancel `path` is left as it was.
  if (prompter_.RunDialog(files) != QDialog::Accepted) return false;
  const QStringList chosen = files.selectedFiles();
  // An empty selection counts as a cancel.
  if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
  // Paths stay as the file system names them, so the file opens again.
  QString refusal;
  // The chosen name is converted to the file system's bytes; a name that cannot be converted is
  // refused with the message and yields false.
  if (!FileNameText::FromQString(chosen.front(), path, refusal)) {
    prompter_.Message(this, windowTitle(), refusal, Prompter::Buttons::Ok);
    return false;
  }
  return true;
}

void OpenDatabaseDialog::Browse() {
  std::string path;
  if (!RunFileDialog(QString::fromLatin1(kBrowseDialogName), false, path)) return;
  // The list gains and chooses the new entry only when a file was picked.
  AddFileEntry(catalog_.RememberFile(path));
}

// There are three cases. When Palm Desktop's user list loads, the user is warned the database is
// for the PC only and must answer Yes. Without it and with an empty list, the user is asked
// whether to create one. Without it but with entries, creation goes on without asking.
bool OpenDatabaseDialog::AskToCreate() {
  const QString caption = QString::fromLatin1(kCreateNewCaption);
  if (binding_.LoadUserData()) {
    return prompter_.Message(this, caption, QString::fromLatin1(kCreateNewPalmWarning),
                             Prompter::Buttons::YesNo) == Prompter::Answer::Yes;
  }
  if (list_->count() == 0) {
    return prompter_.Message(this, caption, QString::fromLatin1(kCreateNewNoDatabases),
                             Prompter::Buttons::YesNo) == Prompter::Answer::Yes;
  }
  return true;
}

void OpenDatabaseDialog::CreateNew() {
  // The posted start may arrive after the dialog has already ended.
  if (!isVisible()) return;
  if (!AskToCreate()) return;
  std::string path;
  if (!RunFileDialog(QString::fromLatin1(kSaveDialogName), true, path)) return;
  NewPassphraseDialog ask(prompter_, this);
  // A cancel here drops the chosen path, and nothing is created.
  if (prompter_.RunDialog(ask) != QDialog::Accepted) return;
  const SecureString passphrase = ask.GetPassphrase();
  // The new database is closed again; the caller opens it like any other.
  ErrorList errors;
  // On failure the errors are shown and the dialog stays open, with nothing remembered.
  if (!catalog_.CreateDatabase(errors, path, passphrase)) {
    ShowErrors(prompter_, this, errors);
    return;
  }
  // The file is remembered only after it was created.
  AddFileEntry(catalog_.RememberFile(path));
  // Whatever was typed before Create New gives way to the new passphrase.
  SecretText::WipeEdit(*passphraseEdit_);
  QString text = Cp1252::ToQString(passphrase.view());
  passphraseEdit_->setText(text);
  SecretText::Wipe(text);
  // If accept refuses the passphrase, its message is shown and the dialog stays open with the new
  // database chosen.
  accept();
}

void OpenDatabaseDialog::accept() {
  const int index = list_->currentIndex();
  // This guard matters because accept is also reached from CreateNew and from the default button,
  // not only from an enabled OK.
  if (index < 0 || list_->currentText().isEmpty()) return;
  QString refusal;
  SecureString typed;
  if (!SecretText::Read(*passphraseEdit_, typed, refusal, kMaxPassphraseChars)) {
    prompter_.Message(this, windowTitle(), refusal, Prompter::Buttons::Ok);
    return;
  }
  // The stored bytes are taken, not the shown text, so the entry names the file exactly as the
  // catalog gave it.
  entryText_ = list_->itemData(index).toByteArray().toStdString();
  passphrase_ = std::move(typed);
  // entryText_, passphrase_ and the last entry change only after the passphrase was read
  // successfully; a refusal leaves them as they were.
  catalog_.SetLastEntry(entryText_);
  QDialog::accept();
}

void OpenDatabaseDialog::done(int result) {
  // Every ending wipes the edit; the destructor wipes it again for a dialog destroyed without
  // done.
  SecretText::WipeEdit(*passphraseEdit_);
  QDialog::done(result);
}

}  // namespace lockwell
