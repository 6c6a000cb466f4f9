// The main window's menu bar, keys and context menus, their enabling, and
// the dispatch of a command id to its action.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <map>
#include <set>

#include "app/ui/CommandIds.h"
#include "app/ui/CommandTable.h"
#include "app/ui/MainWindow.h"
#include "platform/ui/ControlIds.h"
#include "vault/LockwellDatabase.h"

namespace lockwell {
namespace {

// Creates an action owned by `parent` and tags it with its command id through ControlIds.
QAction* MakeAction(QObject* parent, int id, const char* text) {
  auto* action = new QAction(QString::fromLatin1(text), parent);
  ControlIds::Set(action, id);
  // The text carries the key after a tab; the keys themselves are the
  // window's shortcuts (BuildKeys), not the menu's.
  return action;
}

}  // namespace

// Menus and items come from CommandTable, where an id of 0 marks a separator. Each action is kept
// in actions_ under its id for UpdateCommands, RunKey and Action; a repeated id would replace the
// earlier entry. The buttons are connected here too, so BuildControls must already have created
// them.
void MainWindow::BuildMenus() {
  for (const MenuSpec& spec : CommandTable::Menus()) {
    QMenu* menu = menuBar_->addMenu(QString::fromLatin1(spec.title));
    for (const MenuItemSpec& item : spec.items) {
      if (item.id == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = MakeAction(menu, item.id, item.text);
      // The id is copied so that the lambda captures a plain int rather than the table entry.
      const int id = item.id;
      connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
      menu->addAction(action);
      actions_[id] = action;
    }
  }

  connect(newButton_, &QPushButton::clicked, this, [this] { RunCommand(command::kNewAccount); });
  connect(editButton_, &QPushButton::clicked, this, [this] { RunCommand(command::kEditAccount); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { RunCommand(command::kDeleteAccount); });
  connect(quitButton_, &QPushButton::clicked, this, [this] { RunCommand(command::kQuit); });
  // The button skips the enabled-window test the menu command makes.
  connect(lockButton_, &QPushButton::clicked, this, [this] {
    // The button bypasses RunCommand, so it opens its own scope: a quit or idle lock arriving
    // while ToggleLock's dialogs run still waits for it to end.
    const CommandScope running(*this);
    ToggleLock();
  });
  // The View button is no command: it has no scope, no enabling test and no focus restore.
  connect(viewButton_, &QPushButton::clicked, this, [this] { ToggleAccountView(); });
}

void MainWindow::BuildKeys() {
  for (const KeySpec& key : CommandTable::Keys()) {
    // Window context: the keys work only while this window is the active
    // window, never while one of its modal dialogs is up.
    auto* shortcut = new QShortcut(QKeySequence(key.key), this);
    // Each key is a window shortcut that goes through RunKey, so a greyed menu item also disables
    // its key.
    shortcut->setContext(Qt::WindowShortcut);
    // Holding a key down runs its command once, not repeatedly.
    shortcut->setAutoRepeat(false);
    const int id = key.id;
    connect(shortcut, &QShortcut::activated, this, [this, id] { RunKey(id); });
  }
}

QAction* MainWindow::Action(int id) const {
  auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

// A snapshot of the window's state for CommandRules. Without a database the selected-account count
// is 0 rather than read from the list.
CommandContext MainWindow::Context() const {
  CommandContext c;
  c.databaseOpen = database_ != nullptr;
  c.pcOwned = database_ != nullptr && database_->isPcOwned();
  c.locked = locked_;
  if (auto selected = SelectedCategory()) {
    c.categorySelected = true;
    c.selectedCategory = *selected;
  }
  c.currentCategory = currentCategory_;
  c.selectedAccounts = database_ != nullptr ? SelectedAccountCount() : 0;
  c.copyBufferEmpty = copyBuffer_.empty();
  c.findAgainEnabled = search_.findAgainEnabled();
  return c;
}

void MainWindow::UpdateCommands() {
  const CommandContext c = Context();
  // Every menu-bar action is enabled or greyed by the same rules, with one shared context.
  for (auto& [id, action] : actions_) action->setEnabled(CommandRules::MenuEnabled(id, c));
  QAction* lock = Action(command::kLock);
  // The Lock item reads Lock while a database is open and Unlock while locked. With neither, it
  // keeps its last text and is enabled only as MenuEnabled decides.
  if (c.databaseOpen) {
    lock->setText(QString::fromLatin1(CommandTable::kLockText));
  } else if (c.locked) {
    lock->setText(QString::fromLatin1(CommandTable::kUnlockText));
  }
  // Example: two accounts selected enables Delete but greys Edit, which needs exactly one.
  newButton_->setEnabled(c.categorySelected);
  editButton_->setEnabled(c.selectedAccounts == 1);
  deleteButton_->setEnabled(c.selectedAccounts >= 1);
}

void MainWindow::RunKey(int id) {
  // A key whose menu item is greyed does nothing; Enter has no menu item.
  QAction* action = Action(id);
  if (id != command::kEnter && (action == nullptr || !action->isEnabled())) return;
  RunCommand(id);
}

// Dispatches a command id to its handler; an id that is neither Lock, Enter nor in the table does
// nothing. The handler table is built once, on the first call.
void MainWindow::RunCommand(int id) {
  using namespace command;
  using Handler = void (MainWindow::*)();
  static const std::map<int, Handler> kHandlers = {
      {kOpen, &MainWindow::OpenDatabase},
      {kClose, &MainWindow::CloseCurrentDatabase},
      {kChangePassphrase, &MainWindow::ChangePassphrase},
      {kQuit, &MainWindow::Quit},
      {kCut, &MainWindow::CutAccounts},
      {kCopy, &MainWindow::CopyAccounts},
      {kPaste, &MainWindow::PasteAccounts},
      {kSelectAll, &MainWindow::SelectAllAccounts},
      {kCopyPassword, &MainWindow::CopyPassword},
      {kFind, &MainWindow::Find},
      {kFindAgain, &MainWindow::FindAgain},
      {kNewAccount, &MainWindow::NewAccount},
      {kEditAccount, &MainWindow::EditAccount},
      {kDeleteAccount, &MainWindow::DeleteAccounts},
      {kNewCategory, &MainWindow::NewCategory},
      {kRenameCategory, &MainWindow::RenameCategory},
      {kDeleteCategory, &MainWindow::DeleteCategory},
      {kCategoryPreferences, &MainWindow::CategoryPreferences},
      {kHelpIndex, &MainWindow::ShowHelpIndex},
      {kAbout, &MainWindow::ShowAbout},
      {kOptions, &MainWindow::ShowOptions},
      {kPasswordGenerator, &MainWindow::ShowPasswordGenerator},
  };
  // The scope is opened before any branch, so Lock, Enter and every table handler count as running
  // until this function returns.
  const CommandScope running(*this);
  if (id == kLock) {
    // The menu command makes the enabled-window test; the button does not.
    if (isEnabled()) ToggleLock();
    return;
  }
  // Enter edits only while the account list has the focus; anywhere else it is ignored.
  if (id == kEnter) {
    if (accountList_->hasFocus()) EditAccount();
    return;
  }
  auto found = kHandlers.find(id);
  if (found == kHandlers.end()) return;
  (this->*found->second)();
  // The keys go on working on the accounts (arrows, Enter, Delete) after an
  // account command run from a button or a menu.
  static const std::set<int> kAccountCommands = {kNewAccount, kEditAccount, kDeleteAccount, kCut,
                                                 kCopy,       kPaste,       kSelectAll,     kCopyPassword};
  // Focus goes back to the list only while a database is open and the list is enabled.
  if (kAccountCommands.count(id) != 0 && database_ && accountList_->isEnabled()) accountList_->setFocus();
}

// Built afresh for each right click from the current context, with its own enabling rules. Its
// actions never enter actions_, so Action and UpdateCommands do not see them. The unique_ptr, not
// the parent window, decides when the menu dies.
std::unique_ptr<QMenu> MainWindow::BuildCategoryMenu() {
  using namespace command;
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName(QStringLiteral("categoryMenu"));
  const CommandContext c = Context();
  auto add = [&](int id, const char* text) {
    QAction* action = MakeAction(menu.get(), id, text);
    action->setEnabled(CommandRules::CategoryMenuEnabled(id, c));
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    menu->addAction(action);
  };
  add(kNewCategory, "New...");
  add(kRenameCategory, "Rename...");
  add(kDeleteCategory, "Delete...");
  menu->addSeparator();
  add(kCategoryPreferences, "Preferences...");
  return menu;
}

std::unique_ptr<QMenu> MainWindow::BuildAccountMenu() {
  using namespace command;
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName(QStringLiteral("accountMenu"));
  const CommandContext c = Context();
  auto add = [&](int id, const char* text) {
    QAction* action = MakeAction(menu.get(), id, text);
    action->setEnabled(CommandRules::AccountMenuEnabled(id, c));
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    menu->addAction(action);
  };
  add(kNewAccount, "New...");
  add(kEditAccount, "Edit...");
  add(kDeleteAccount, "Delete...");
  menu->addSeparator();
  add(kCopyPassword, "Copy Password");
  menu->addSeparator();
  add(kCut, "Cut");
  add(kCopy, "Copy");
  add(kPaste, "Paste");
  return menu;
}

// Without a database no menu appears. exec blocks until the menu closes, and the menu is deleted
// on return; the click position is relative to the viewport, hence the mapping to the screen.
void MainWindow::ShowCategoryMenu(const QPoint& position) {
  if (!database_) return;
  std::unique_ptr<QMenu> menu = BuildCategoryMenu();
  menu->exec(categoryList_->viewport()->mapToGlobal(position));
}

void MainWindow::ShowAccountMenu(const QPoint& position) {
  if (!database_) return;
  std::unique_ptr<QMenu> menu = BuildAccountMenu();
  menu->exec(accountList_->viewport()->mapToGlobal(position));
}

}  // namespace lockwell
