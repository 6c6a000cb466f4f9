/*
 * Decides which commands are enabled from a snapshot of the window's state, for three menus: the
 * main menu, the category list's context menu and the account list's context menu. Each function
 * maps a command id to true or false and gives false for any id it does not name. The main menu
 * first lets through the commands that need no database, then refuses every other command while no
 * database is open.
 */
#include "app/ui/CommandRules.h"

#include "app/ui/CommandIds.h"
#include "palmdb/CategoryConstants.h"

namespace lockwell {
namespace {

// A selected category that may be renamed or deleted: neither "All" nor
// Unfiled.
bool RenameableSelected(const CommandContext& c) {
  return c.categorySelected && c.selectedCategory != ALL_CATEGORIES && c.selectedCategory != UNFILED_CATEGORY;
}

}  // namespace

bool CommandRules::MenuEnabled(int id, const CommandContext& c) {
  using namespace command;
  switch (id) {
    case kOpen:
    case kQuit:
    case kHelpIndex:
    case kAbout:
    case kOptions:
    case kPasswordGenerator:
      return true;
    case kLock:
      // Lock stays enabled while locked, even when no database counts as open then.
      return c.databaseOpen || c.locked;
    default:
      break;
  }
  if (!c.databaseOpen) return false;
  switch (id) {
    case kClose:
    case kFind:
    case kNewCategory:
      return true;
    case kChangePassphrase:
      return c.pcOwned;
    case kCut:
    case kCopy:
    case kDeleteAccount:
      // Any selection of one or more accounts allows these, while Copy Password and Edit below
      // need exactly one.
      return c.selectedAccounts >= 1;
    case kPaste:
      // Paste needs a category to paste into: any selected one but "All", and Unfiled is allowed;
      // an empty copy buffer disables it.
      return c.categorySelected && c.selectedCategory != ALL_CATEGORIES && !c.copyBufferEmpty;
    case kSelectAll:
    case kNewAccount:
    case kCategoryPreferences:
      return c.categorySelected;
    case kCopyPassword:
    case kEditAccount:
      return c.selectedAccounts == 1;
    case kFindAgain:
      return c.findAgainEnabled;
    case kRenameCategory:
    case kDeleteCategory:
      return RenameableSelected(c);
    default:
      return false;
  }
}

bool CommandRules::CategoryMenuEnabled(int id, const CommandContext& c) {
  using namespace command;
  switch (id) {
    case kNewCategory:
      return true;
    case kRenameCategory:
    case kDeleteCategory:
      // Unlike the main menu, this menu looks at currentCategory, not selectedCategory.
      return c.categorySelected && c.currentCategory != ALL_CATEGORIES &&
             c.currentCategory != UNFILED_CATEGORY;
    case kCategoryPreferences:
      return c.categorySelected;
    default:
      return false;
  }
}

bool CommandRules::AccountMenuEnabled(int id, const CommandContext& c) {
  using namespace command;
  switch (id) {
    case kNewAccount:
      return true;
    case kEditAccount:
      return c.selectedAccounts == 1;
    case kDeleteAccount:
    // Here Copy Password takes any selection of one or more accounts, while the main menu asks for
    // exactly one.
    case kCopyPassword:
    case kCut:
    case kCopy:
      return c.selectedAccounts >= 1;
    case kPaste:
      // With no category selected the buffer alone decides.
      return !c.copyBufferEmpty && !(c.categorySelected && c.selectedCategory == ALL_CATEGORIES);
    default:
      return false;
  }
}

}  // namespace lockwell
