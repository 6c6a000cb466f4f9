// Account commands of the main window: New, Edit, Delete, Cut, Copy,
// Paste, Select All and Copy Password.
#include <QTreeWidget>
#include <algorithm>
#include <optional>
#include <string>

#include "app/AccountIdentity.h"
#include "app/DeleteAccounts.h"
#include "app/ui/AccountItem.h"
#include "app/ui/MainWindow.h"
#include "palmdb/CategoryConstants.h"
#include "platform/ui/ErrorDialog.h"
#include "platform/ui/Prompter.h"
#include "storage/SecureString.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"
#include "vault/ui/AccountEditorDialog.h"
#include "vault/ui/PasswordGeneratorDialog.h"

namespace lockwell {

// Builds a new record, files it in the current category, fills in the category's default labels
// and runs the editor. Only an accepted editor leads to insertSorted; a cancelled one returns
// before anything is inserted.
void MainWindow::NewAccount() {
  if (!database_) return;
  ErrorList errors;
  // The constructor reports into `errors`, which is checked together with SetCategory below, so
  // either failure ends in one ShowErrors call.
  LockwellRecord record(errors, database_.get(), true);
  // "All" is no category an account can live in: the account goes to
  // Unfiled.
  const uint32_t category = currentCategory_ == ALL_CATEGORIES ? UNFILED_CATEGORY : currentCategory_;
  if (!errors.Empty() || !record.SetCategory(errors, category)) {
    ShowErrors(prompter_, this, errors);
    return;
  }
  // A field gets a label only when the database yields a default for it; lookup failures go into a
  // throwaway list, so a missing default just leaves that field as the record has it.
  for (int n = 0; n < AccountEditorDialog::kFieldCount; ++n) {
    std::string label;
    ErrorList none;
    if (database_->getDefaultLabel(none, currentCategory_, n, label)) record.setField(none, n, label, {});
  }
  AccountEditorDialog editor(record, *database_, true, prompter_, this);
  if (prompter_.RunDialog(editor) != QDialog::Accepted) return;
  // On failure the errors are shown and the list is not reloaded.
  if (!database_->insertSorted(errors, record)) {
    ShowErrors(prompter_, this, errors);
    return;
  }
  // The reload must come first: the new row exists only in the refilled list, and SelectAccount
  // finds it there by identity.
  ReloadAccounts();
  SelectAccount(record);
}

// Each item's data is an identity that AccountIdentity splits into the record id and the
// desktop-id flag. With zero or two or more rows selected it returns false without reading, and
// read errors are dropped, so the caller sees only false.
bool MainWindow::ReadSingleSelected(LockwellRecord& record) {
  const QList<QTreeWidgetItem*> selected = accountList_->selectedItems();
  if (selected.size() != 1) return false;
  const uint32_t identity = AccountItem::IdentityOf(selected.first());
  ErrorList errors;
  return database_->ReadRecordById(errors, AccountIdentity::RecordId(identity),
                                   AccountIdentity::DesktopId(identity), record);
}

void MainWindow::EditAccount() {
  if (!database_) return;
  LockwellRecord record(database_.get());
  if (!ReadSingleSelected(record)) return;
  AccountEditorDialog editor(record, *database_, false, prompter_, this);
  if (prompter_.RunDialog(editor) != QDialog::Accepted) return;
  ErrorList errors;
  // Repositioning errors are shown, but the list is still reloaded and the record selected, so the
  // list shows what the database now holds.
  if (!database_->repositionRecord(errors, record)) ShowErrors(prompter_, this, errors);
  ReloadAccounts();
  SelectAccount(record);
}

void MainWindow::DeleteAccounts() {
  if (!database_) return;
  const std::vector<uint32_t> identities = SelectedIdentities();
  if (identities.empty()) return;
  const QString text =
      identities.size() == 1
          ? QStringLiteral("Are you sure you want to delete this account?  This operation cannot be undone!")
          : QStringLiteral(
                "Are you sure you want to delete all of these accounts?  This operation cannot be undone!");
  if (prompter_.Message(this, QStringLiteral("Confirm Delete"), text, Prompter::Buttons::YesNo) !=
      Prompter::Answer::Yes) {
    return;
  }
  // The row of a single deleted account, to select its successor there.
  int row = -1;
  // Only a single deletion remembers its row, so that the row at the same index is selected
  // afterwards. Example: five rows, row 4 (the last) deleted: four rows remain and min(4, 3)
  // selects row 3, the new last row.
  if (identities.size() == 1) {
    const QList<QTreeWidgetItem*> selected = accountList_->selectedItems();
    if (!selected.isEmpty()) row = accountList_->indexOfTopLevelItem(selected.first());
  }
  // The result counts the accounts actually deleted; each failure's errors are shown through the
  // callback.
  const uint32_t deleted = lockwell::DeleteAccounts(
      *database_, identities, [this](const ErrorList& errors) { ShowErrors(prompter_, this, errors); });
  // The buffer is emptied on every delete, so a later Paste cannot refer to an account deleted
  // here.
  copyBuffer_.clear();
  ReloadAccounts();
  // When the one deletion failed, `deleted` is 0 and the selection is left to the reload.
  if (deleted == 1 && row >= 0 && accountList_->topLevelItemCount() > 0) {
    QTreeWidgetItem* item = accountList_->topLevelItem(std::min(row, accountList_->topLevelItemCount() - 1));
    SelectAccountRow(AccountItem::IdentityOf(item));
  }
  RefreshControls(false);
}

void MainWindow::CutAccounts() {
  // The flag marks a cut, which Paste moves rather than copies; RefreshControls then re-enables
  // Paste from the filled buffer.
  copyBuffer_.Fill(SelectedIdentities(), true);
  RefreshControls(false);
}

void MainWindow::CopyAccounts() {
  copyBuffer_.Fill(SelectedIdentities(), false);
  RefreshControls(false);
}

void MainWindow::PasteAccounts() {
  if (!database_) return;
  const std::optional<uint32_t> target = SelectedCategory();
  if (!target) return;
  // Only kPasted reloads the list; pasting into All and an empty buffer each show a message and
  // change nothing in the window.
  switch (copyBuffer_.Paste(*database_, *target,
                            [this](const ErrorList& errors) { ShowErrors(prompter_, this, errors); })) {
    case AccountTransfer::PasteResult::kIntoAll:
      prompter_.Message(this, QString::fromLatin1(AccountTransfer::kIntoAllCaption),
                        QString::fromLatin1(AccountTransfer::kIntoAll), Prompter::Buttons::Ok);
      return;
    case AccountTransfer::PasteResult::kNothing:
      prompter_.Message(this, QString::fromLatin1(AccountTransfer::kEmptyCaption),
                        QString::fromLatin1(AccountTransfer::kEmpty), Prompter::Buttons::Ok);
      return;
    case AccountTransfer::PasteResult::kPasted:
      break;
  }
  ReloadAccounts();
  RefreshControls(false);
}

void MainWindow::SelectAllAccounts() {
  if (!database_) return;
  accountList_->selectAll();
}

void MainWindow::CopyPassword() {
  if (!database_) return;
  LockwellRecord record(database_.get());
  if (!ReadSingleSelected(record)) return;
  SecureString password;
  ErrorList errors;
  // Only a field labelled "Pwd" counts as the password; lookup errors are not shown, only this
  // message.
  if (!record.findFieldValue(errors, "Pwd", password)) {
    prompter_.Message(this, QStringLiteral("No Password Found"),
                      QStringLiteral("This account does not have a Pwd entry."), Prompter::Buttons::Ok);
    return;
  }
  PutPasswordOnClipboard(password);
}

void MainWindow::ShowPasswordGenerator() {
  SecureString password;
  if (PasswordGeneratorDialog::Run(prompter_, this, password, PasswordGeneratorDialog::For::kClipboard)) {
    PutPasswordOnClipboard(password);
  }
}

void MainWindow::PutPasswordOnClipboard(const SecureString& password) {
  // Put's false result means there was no clipboard to put the text on.
  if (!clipboard_.Put(password.view())) {
    prompter_.Message(this, QStringLiteral("Clipboard Error"),
                      QStringLiteral("Could not copy password to the clipboard."), Prompter::Buttons::Ok);
  }
}

// Rows are scanned in list order, so the identities come top to bottom; with no selection the
// vector is empty.
std::vector<uint32_t> MainWindow::SelectedIdentities() const {
  std::vector<uint32_t> identities;
  for (int row = 0; row < accountList_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = accountList_->topLevelItem(row);
    if (item->isSelected()) identities.push_back(AccountItem::IdentityOf(item));
  }
  return identities;
}

bool MainWindow::SelectAccountRow(uint32_t identity) {
  for (int row = 0; row < accountList_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = accountList_->topLevelItem(row);
    if (AccountItem::IdentityOf(item) != identity) continue;
    // Clearing first leaves the found row as the only selection. Making it the current item as
    // well means the arrow keys move on from it. Focus lets Enter (edit) and Delete act on it.
    accountList_->clearSelection();
    accountList_->setCurrentItem(item);
    item->setSelected(true);
    accountList_->scrollToItem(item);
    accountList_->setFocus();
    return true;
  }
  return false;
}

// Rebuilds the identity the list stores (AccountIdentity::Make, the inverse of RecordId and
// DesktopId) from the record's id. When no row matches, nothing is selected and nothing is said.
void MainWindow::SelectAccount(LockwellRecord& record) {
  ErrorList errors;
  uint32_t recordId = 0;
  bool desktopId = false;
  if (!record.GetRecordId(errors, recordId, desktopId)) {
    ShowErrors(prompter_, this, errors);
    return;
  }
  SelectAccountRow(AccountIdentity::Make(recordId, desktopId));
}

}  // namespace lockwell
