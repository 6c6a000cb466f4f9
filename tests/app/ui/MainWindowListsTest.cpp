// The category list, the account list and the account view: their order,
// columns and rows, sorting by a column, and the commands the selections
// offer.
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include "WindowFixture.h"
#include "app/ui/CommandIds.h"
#include "app/ui/SortHeader.h"
#include "palmdb/CategoryConstants.h"
#include "vault/CategoryPrefsTable.h"

namespace lockwell::testing {
namespace {

using namespace command;

// Adds helpers to WindowTest that act on the account list's header and read the account view, so
// the tests below can click a column, read its sort image or compare a header's pixels.
class MainWindowListsTest : public WindowTest {
 protected:
  // Shows Title, Login and Pwd in every category.
  void ShowLoginAndPassword(MainWindow& window) {
    CategoryPrefs prefs = CategoryPrefs::BuiltInDefaults();
    prefs.useDefault = false;
    prefs.shownFields = {"Title", "Login", "Pwd"};
    // Stored under the default prefs key and followed by RefreshControls(true), so that the next
    // category selected builds its columns from these prefs.
    window.Database()->storeCategoryPrefs(CategoryPrefsTable::defaultPrefsKey, prefs);
    window.RefreshControls(true);
  }

  void ClickHeader(int column) {
    QHeaderView* header = List(MainWindow::kAccountListId)->header();
    // Clicks 5 pixels right of the section's left edge and halfway down, in viewport coordinates,
    // because sectionViewportPosition is measured in the viewport; a section starting at x=120 is
    // clicked at (125, height/2).
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

  // What column `column` of the account list's header looks like.
  QImage HeaderSection(int column) const {
    QHeaderView* header = List(MainWindow::kAccountListId)->header();
    // Only this section's rectangle is grabbed, so another column's image does not change the
    // result and two grabs of one column compare its own drawing.
    const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                        header->height());
    return header->viewport()->grab(section).toImage();
  }

  int SortImage(int column) const {
    // The static_cast holds only while the account list's header is a SortHeader; ImageOf reports
    // the image value of the column, compared below with kNoImage, kAscendingImage and
    // kDescendingImage.
    return static_cast<SortHeader*>(List(MainWindow::kAccountListId)->header())->ImageOf(column);
  }

  QStringList ViewRows() const {
    QStringList rows;
    QTreeWidget* view = List(MainWindow::kAccountViewId);
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
      // Each row becomes label and value joined by '|', such as "Title:|note only", so one list
      // compare checks both columns and their order.
      rows << view->topLevelItem(row)->text(0) + "|" + view->topLevelItem(row)->text(1);
    }
    return rows;
  }
};

// Checks the order All, then the named categories compared without case ('banking' before
// 'Business' before 'personal'), then Unfiled.
TEST_F(MainWindowListsTest, CategoriesListAllFirstUnfiledLastAndTheRestByNameWithoutCase) {
  OpenWindow();
  EXPECT_EQ(Column(MainWindow::kCategoryListId),
            (QStringList{"All", "banking", "Business", "personal", "Unfiled"}));
  QTreeWidget* list = List(MainWindow::kCategoryListId);
  // The category number is kept in Qt::UserRole of column 0: ALL_CATEGORIES for All and 0 for
  // Unfiled.
  EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toUInt(), ALL_CATEGORIES);
  EXPECT_EQ(list->topLevelItem(4)->data(0, Qt::UserRole).toUInt(), 0u);
  EXPECT_EQ(list->headerItem()->text(0), "Category");
  // With one column, that column takes the whole viewport width.
  EXPECT_EQ(list->columnWidth(0), list->viewport()->width());
}

TEST_F(MainWindowListsTest, AllListsEveryAccountInAscendingOrderOfTheFirstCell) {
  MainWindow& window = OpenWindow();
  SelectCategory("All");
  EXPECT_EQ(window.CurrentCategory(), ALL_CATEGORIES);
  // The order ignores case: 'alpha bank' comes before 'Beta shop' and 'Delta' before 'gamma';
  // Business then narrows the list to its three accounts, still in that order.
  EXPECT_EQ(Column(MainWindow::kAccountListId),
            (QStringList{"alpha bank", "Beta shop", "Delta", "gamma", "note only", "Zeta mail"}));
  SelectCategory("Business");
  EXPECT_EQ(Column(MainWindow::kAccountListId), (QStringList{"gamma", "note only", "Zeta mail"}));
}

TEST_F(MainWindowListsTest, SelectedCategoryDecidesPasteRenameAndDelete) {
  MainWindow& window = OpenWindow();
  // Something in the copy buffer, so that only the category decides Paste.
  SelectCategory("Business");
  SelectAccounts({"gamma"});
  window.Action(kCopy)->trigger();
  // Without something copied, Paste would be off in every case and the Paste expectations would
  // not tell the categories apart.
  ASSERT_FALSE(window.CopyBufferEmpty());

  // All offers neither Paste nor Rename/Delete, Unfiled takes pastes but cannot be renamed or
  // deleted, and a named category such as Business offers all three.
  const struct {
    const char* category;
    bool paste;
    bool renameAndDelete;
  } cases[] = {
      {"All", false, false},
      {"Unfiled", true, false},
      {"Business", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    SelectCategory(c.category);
    EXPECT_EQ(Enabled(kPaste), c.paste);
    EXPECT_EQ(Enabled(kRenameCategory), c.renameAndDelete);
    EXPECT_EQ(Enabled(kDeleteCategory), c.renameAndDelete);
    EXPECT_TRUE(Enabled(kNewAccount));
    EXPECT_TRUE(Enabled(kCategoryPreferences));
    // The category context menu must match the menu bar: New Category and Preferences on in every
    // case, Rename and Delete as the case says.
    auto categoryMenu = window.BuildCategoryMenu();
    EXPECT_EQ(MenuState(*categoryMenu), (std::map<int, bool>{{kNewCategory, true},
                                                             {kRenameCategory, c.renameAndDelete},
                                                             {kDeleteCategory, c.renameAndDelete},
                                                             {kCategoryPreferences, true}}));
    auto accountMenu = window.BuildAccountMenu();
    EXPECT_EQ(MenuState(*accountMenu)[kPaste], c.paste);
  }
}

TEST_F(MainWindowListsTest, ColumnsFollowTheShownFieldsWithTheFirstTwiceAsWide) {
  MainWindow& window = OpenWindow();
  ShowLoginAndPassword(window);
  SelectCategory("Business");
  QTreeWidget* list = List(MainWindow::kAccountListId);
  ASSERT_EQ(list->columnCount(), 3);
  EXPECT_EQ(list->headerItem()->text(0), "Title");
  EXPECT_EQ(list->headerItem()->text(1), "Login");
  EXPECT_EQ(list->headerItem()->text(2), "Pwd");
  const int w = list->viewport()->width();
  // The first shown field gets two shares of four and the others one each, by integer division: a
  // 402-pixel viewport gives 201, 100 and 100.
  EXPECT_EQ(list->columnWidth(0), 2 * w / 4);
  EXPECT_EQ(list->columnWidth(1), w / 4);
  EXPECT_EQ(list->columnWidth(2), w / 4);
  // The Login cells follow the rows' title order: gamma, note only, Zeta mail.
  EXPECT_EQ(Column(MainWindow::kAccountListId, 1), (QStringList{"gam", "nobody", "zed"}));
  // An account without a Pwd field shows an empty cell.
  EXPECT_EQ(Column(MainWindow::kAccountListId, 2), (QStringList{"g-secret", "", "z-secret"}));
}

TEST_F(MainWindowListsTest, AnEmptyShownFieldsListShowsTheTitleOnTheScreenOnly) {
  MainWindow& window = OpenWindow();
  CategoryPrefs prefs = CategoryPrefs::BuiltInDefaults();
  prefs.useDefault = false;
  prefs.shownFields.clear();
  window.Database()->storeCategoryPrefs(CategoryPrefsTable::defaultPrefsKey, prefs);
  window.RefreshControls(true);
  SelectCategory("Business");
  QTreeWidget* list = List(MainWindow::kAccountListId);
  // Even with no shown fields the list keeps a single Title column, with the titles in their usual
  // order.
  ASSERT_EQ(list->columnCount(), 1);
  EXPECT_EQ(list->headerItem()->text(0), "Title");
  EXPECT_EQ(Column(MainWindow::kAccountListId), (QStringList{"gamma", "note only", "Zeta mail"}));
  // The Title column is a fallback on screen only: the stored prefs still hold an empty list
  // afterwards.
  EXPECT_TRUE(window.Database()->findCategoryPrefs(CategoryPrefsTable::defaultPrefsKey)->shownFields.empty());
}

TEST_F(MainWindowListsTest, OneSelectedAccountFillsTheViewAndTwoEmptyIt) {
  MainWindow& window = OpenWindow();
  SelectCategory("Business");
  SelectAccounts({"note only"});
  QTreeWidget* view = List(MainWindow::kAccountViewId);
  EXPECT_TRUE(view->isEnabled());
  // Fields with a blank label and no value are left out; lines break at LF.
  EXPECT_EQ(ViewRows(), (QStringList{"Title:|note only", "Login:|nobody", "URL:|http://example.org",
                                     "Note:|line one\nline two"}));
  // The label column takes a third of the view's viewport width.
  EXPECT_EQ(view->columnWidth(0), view->viewport()->width() / 3);
  EXPECT_TRUE(Enabled(kEditAccount));
  EXPECT_TRUE(Enabled(kCopyPassword));

  SelectAccounts({"gamma", "Zeta mail"});
  // With two accounts selected the view is disabled and cleared, Edit and Copy Password turn off,
  // while Delete and Copy stay on.
  EXPECT_FALSE(view->isEnabled());
  EXPECT_EQ(view->topLevelItemCount(), 0);
  EXPECT_FALSE(Enabled(kEditAccount));
  EXPECT_FALSE(Enabled(kCopyPassword));
  EXPECT_TRUE(Enabled(kDeleteAccount));
  EXPECT_TRUE(Enabled(kCopy));
  EXPECT_FALSE(Button(MainWindow::kEditButtonId)->isEnabled());
  EXPECT_TRUE(Button(MainWindow::kDeleteButtonId)->isEnabled());
  auto menu = window.BuildAccountMenu();
  const std::map<int, bool> state = MenuState(*menu);
  EXPECT_TRUE(state.at(kCopyPassword)) << "the context menu still offers Copy Password";
  EXPECT_FALSE(state.at(kEditAccount));
  EXPECT_FALSE(state.at(kPaste)) << "nothing was copied";
}

TEST_F(MainWindowListsTest, ClickingAHeaderTwiceSortsUpThenDownAndAnotherCategoryDropsTheSort) {
  MainWindow& window = OpenWindow();
  ShowLoginAndPassword(window);
  SelectCategory("All");

  // The first click on a column sorts it ascending and records it as the sort column; the Login
  // values then run from 'al' to 'zed'.
  ClickHeader(1);
  EXPECT_EQ(window.SortColumn(), 1);
  EXPECT_EQ(Column(MainWindow::kAccountListId, 1), (QStringList{"al", "bee", "del", "gam", "nobody", "zed"}));
  EXPECT_EQ(SortImage(1), SortHeader::kAscendingImage);
  EXPECT_FALSE(SortHeader::Icon(SortHeader::kAscendingImage).isNull());
  EXPECT_FALSE(SortHeader::Icon(SortHeader::kDescendingImage).isNull());

  // Kept only to compare with the descending and no-image drawings later; the pixels themselves
  // are never checked.
  const QImage ascending = HeaderSection(1);

  ClickHeader(1);
  // A second click on the same column reverses the order.
  EXPECT_EQ(Column(MainWindow::kAccountListId, 1), (QStringList{"zed", "nobody", "gam", "del", "bee", "al"}));
  EXPECT_EQ(SortImage(1), SortHeader::kDescendingImage);
  const QImage descending = HeaderSection(1);
  EXPECT_NE(ascending, descending) << "the image is drawn beside the text";

  // Another column starts ascending and takes the image over.
  ClickHeader(0);
  // Clicking another column clears the image from the old one.
  EXPECT_EQ(SortImage(1), SortHeader::kNoImage);
  EXPECT_EQ(SortImage(0), SortHeader::kAscendingImage);
  EXPECT_EQ(Column(MainWindow::kAccountListId, 0).first(), "alpha bank");
  const QImage plain = HeaderSection(1);
  EXPECT_NE(plain, ascending);
  EXPECT_NE(plain, descending);

  SelectCategory("Business");
  // Changing category drops the sort: SortColumn reports -1 and column 0's image is cleared.
  EXPECT_EQ(window.SortColumn(), -1);
  EXPECT_EQ(SortImage(0), SortHeader::kNoImage);
  ClickHeader(0);
  EXPECT_EQ(SortImage(0), SortHeader::kAscendingImage) << "a fresh sort starts ascending";
}

TEST_F(MainWindowListsTest, AnUnreadableAccountIsReportedAndTheOthersStillListed) {
  VaultFixture fixture = Demo();
  FixtureAccount damaged = FixtureAccount::Simple("Damaged", "x", "y");
  // A 40-byte payload written raw, unlike the other accounts, so it cannot be read as an account.
  damaged.rawPayload = true;
  damaged.payload = std::string(40, '\x5A');
  damaged.category = kBusiness;
  // Inserted second, between readable accounts, so the listing has to go on past the damaged one.
  fixture.accounts.insert(fixture.accounts.begin() + 1, damaged);
  WriteDatabase(fixture);
  MainWindow& window = OpenWindow();

  // The OK answer is queued before the select, because the error dialog comes up while All is
  // being filled; exactly one dialog is expected.
  prompter_.QueueDialogOk();
  SelectCategory("All");
  ASSERT_EQ(prompter_.Requests().size(), 1u);
  EXPECT_EQ(prompter_.Requests().back().caption, "Lockwell Error");
  // Six is the count All shows for the demo accounts, so only the damaged one is left out.
  EXPECT_EQ(Column(MainWindow::kAccountListId).size(), 6) << "every readable account is listed";
  (void)window;
}

// Columns that fill the width the viewport has once the rows are in: a list
// longer than the pane gets its vertical scroll bar and never a horizontal
// one, on the first fill, after a resize and after a sort.
TEST_F(MainWindowListsTest, ALongListFitsItsColumnsBesideTheScrollBarAndKeepsTheCurrentAccountInSight) {
  VaultFixture fixture = Demo();
  // Sixty more Business accounts, named 'account 100' to 'account 159', make the list longer than
  // its pane.
  for (int i = 0; i < 60; ++i) {
    FixtureAccount account = FixtureAccount::Simple("account " + std::to_string(100 + i), "user", "pw");
    account.category = kBusiness;
    fixture.accounts.push_back(account);
  }
  WriteDatabase(fixture);
  MainWindow& window = OpenWindow();
  ShowLoginAndPassword(window);
  QTreeWidget* list = List(MainWindow::kAccountListId);
  // processEvents lets pending resize and layout events run before measuring; the widths are
  // checked against the viewport, which excludes the vertical scroll bar, in the same 2:1:1 shares
  // as without scrolling.
  auto expectFitted = [&](const char* when) {
    SCOPED_TRACE(when);
    QApplication::processEvents();
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    const int w = list->viewport()->width();
    EXPECT_EQ(list->columnWidth(0), 2 * w / 4);
    EXPECT_EQ(list->columnWidth(1), w / 4);
    EXPECT_EQ(list->columnWidth(2), w / 4);
  };
  SelectCategory("Business");
  expectFitted("first fill");
  // Widening the window must refit the columns to the new viewport width.
  window.resize(window.width() + 37, window.height());
  expectFitted("resize");
  ClickHeader(1);
  expectFitted("sort");
  // The account the user is on stays in sight after a sort.
  SelectAccounts({"account 100"});
  // Makes the selected row current without touching the selection, since NoUpdate leaves the
  // selection model as it is.
  list->setCurrentItem(list->selectedItems().first(), 0, QItemSelectionModel::NoUpdate);
  ClickHeader(0);  // ascending by title: it comes first
  ClickHeader(0);  // descending: it moves to the bottom
  // Sorted descending by title, 'account 100', first by title in Business, ends on the last row.
  ASSERT_EQ(list->indexOfTopLevelItem(list->currentItem()), list->topLevelItemCount() - 1);
  QApplication::processEvents();
  // visualItemRect is in viewport coordinates, so containment means the list scrolled to the
  // current row.
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->currentItem())))
      << "scrolled into view";
  SelectAccounts({"gamma"});
  expectFitted("one account selected");
  QTreeWidget* view = List(MainWindow::kAccountViewId);
  // The view's columns take a third and two thirds by integer division, so their sum can fall
  // short of the width: a 301-pixel viewport gives 100 + 200 = 300.
  EXPECT_EQ(view->columnWidth(0) + view->columnWidth(1),
            view->viewport()->width() / 3 + 2 * view->viewport()->width() / 3);
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
}

}  // namespace
}  // namespace lockwell::testing
