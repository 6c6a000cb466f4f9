// The window's three states (no database, open, locked): taking over an
// opened database, closing it, locking and unlocking, and bringing the
// controls in line with the state.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include "app/open/DatabaseEntryText.h"
#include "app/ui/CommandIds.h"
#include "app/ui/MainWindow.h"
#include "platform/ui/ErrorDialog.h"
#include "platform/ui/SecretText.h"
#include "storage/ErrorList.h"
#include "vault/LockwellDatabase.h"

namespace lockwell {

void MainWindow::ShowEntryInTitle(std::string_view entry) {
  setWindowTitle(QString::fromLatin1(kTitle) + QStringLiteral(" - ") + DatabaseEntryText(entry));
}

void MainWindow::TakeDatabase(std::unique_ptr<LockwellDatabase> database, std::string_view entry) {
  if (!database) return;
  if (database_) CloseCurrentDatabase();
  ShowEntryInTitle(entry);
  database_ = std::move(database);
  locked_ = false;
  // A database opened since is not the one left alone.
  unattendedLockPending_ = false;

  // The account view follows the state stored in the database.
  const bool wasExpanded = viewExpanded_;
  ErrorList errors;
  bool shown = true;
  if (!database_->getDetailsShown(errors, shown)) shown = true;
  viewExpanded_ = shown;
  viewButton_->setText(viewExpanded_ ? QStringLiteral("<<") : QStringLiteral(">>"));
  // A changed state lays the panes out again; the window keeps its size.
  if (viewExpanded_ != wasExpanded) LayOut();

  RefreshControls(true);
  // The arrow keys choose a category at once, whichever button (Unlock,
  // say) was pressed to get here.
  categoryList_->setFocus();
}

void MainWindow::CloseCurrentDatabase() {
  if (database_) {
    // The selected category is stored for the next open; failures here are
    // dropped.
    ErrorList ignored;
    if (auto category = SelectedCategory()) {
      if (database_->setLastCategory(ignored, *category)) database_->saveCategoryPrefs(ignored);
    }
    // The compaction and close are the last writes of the run: a failure
    // there (a full disk, say) is shown, with the recover copy it keeps.
    ErrorList closing;
    const bool finished = database_->Finish(closing);
    database_.reset();
    if (!finished || !closing.Empty()) ShowErrors(prompter_, this, closing);
  }
  for (QTreeWidget* list : {categoryList_, accountList_}) {
    QSignalBlocker quiet(list);
    list->clear();
  }
  SecretText::WipeItems(*accountView_);
  copyBuffer_.clear();
  clipboard_.Release();
  RefreshControls(true);
  if (!locked_) setWindowTitle(QString::fromLatin1(kTitle));
}

void MainWindow::RefreshControls(bool refill) {
  if (database_) {
    categoryList_->show();
    accountList_->show();
    accountView_->setVisible(viewExpanded_);
    for (QPushButton* button : {newButton_, editButton_, deleteButton_, viewButton_, lockButton_})
      button->show();
    lockButton_->setText(QStringLiteral("Lock"));
    message_->hide();
    UpdateCommands();
    if (refill) {
      FillCategoryList(-1);
      SetCategoryColumnWidth();
    }
    return;
  }
  for (QWidget* control : std::initializer_list<QWidget*>{
           categoryList_, accountList_, accountView_, newButton_, editButton_, deleteButton_, viewButton_}) {
    control->hide();
  }
  if (locked_) {
    lockButton_->setText(QStringLiteral("Unlock..."));
    lockButton_->show();
    message_->setText(QString::fromLatin1(kLockedMessage));
  } else {
    lockButton_->hide();
    message_->setText(QString::fromLatin1(kNoDatabaseMessage));
  }
  message_->show();
  UpdateCommands();
}

void MainWindow::OpenDatabase() {
  if (openFlow_) openFlow_(*this);
}

void MainWindow::ToggleLock() {
  if (locked_) {
    // Unlock asks for the database and its passphrase again.
    OpenDatabase();
  } else if (database_) {
    locked_ = true;
    CloseCurrentDatabase();
  }
}

void MainWindow::LockUnattended() {
  if (!database_ || locked_) {
    unattendedLockPending_ = false;
    return;
  }
  // A command's dialog may hold an account or the database itself, which
  // Lock would delete under it: the lock waits for the command to end.
  if (runningCommands_ > 0 || DialogOverWindow() != nullptr) {
    unattendedLockPending_ = true;
    return;
  }
  unattendedLockPending_ = false;
  ToggleLock();
}

QWidget* MainWindow::DialogOverWindow() const {
  QWidget* modal = QApplication::activeModalWidget();
  return modal == this ? nullptr : modal;
}

void MainWindow::PostUnattendedLock() {
  QTimer::singleShot(0, this, [this] { LockUnattended(); });
}

void MainWindow::Quit() {
  CloseCurrentDatabase();
  accept();
}

void MainWindow::QuitWhenUnwound() {
  // A dialog of ours may be running over the window, and a command may be
  // part way through (pumping events behind a Please Wait window, say),
  // holding the database or an account the code after it still uses: the
  // dialog is cancelled, and the quit waits until control is back in the
  // window's own loop with no command running.
  QWidget* modal = DialogOverWindow();
  if (modal != nullptr) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }
  if (modal != nullptr || runningCommands_ > 0) {
    QTimer::singleShot(kQuitRetryMs, this, [this] { QuitWhenUnwound(); });
    return;
  }
  Quit();
}

}  // namespace lockwell
