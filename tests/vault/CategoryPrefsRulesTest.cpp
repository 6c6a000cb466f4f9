// The editing rules of the category preferences dialog, without the dialog:
// where editing starts, which controls are enabled, and what each button
// does to the lists and the selection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vault/CategoryPrefsRules.h"
#include "vault/CategoryPrefsTable.h"

namespace lockwell {
namespace {

using Strings = std::vector<std::string>;
// An ordinary category key; the cases expect it to act neither as All nor as the defaults, so all
// its controls follow the generic rules.
constexpr uint32_t kCategoryKey = 2;
// The two special keys: All, whose label buttons never change anything, and the default entry,
// which never follows itself and so has no use-default control.
constexpr uint32_t kAll = CategoryPrefsTable::allCategoriesKey;
constexpr uint32_t kDefaults = CategoryPrefsTable::defaultPrefsKey;

// Starting from the built-in defaults keeps the fields the test does not set, such as the default
// labels, filled in; the cases expect the result not to follow the defaults.
CategoryPrefs Own(Strings shown, Strings labels) {
  CategoryPrefs prefs = CategoryPrefs::BuiltInDefaults();
  prefs.shownFields = std::move(shown);
  prefs.availableLabels = std::move(labels);
  return prefs;
}

// Only the flag is set, so the lists stay empty; the case that stores this under the defaults key
// therefore sees empty lists and no selected column.
CategoryPrefs FollowingTheDefaults() {
  CategoryPrefs prefs;
  prefs.useDefault = true;
  return prefs;
}

// A table with the built-in defaults and, when given, `entry` under `key`.
CategoryPrefsTable Table(uint32_t key = kCategoryKey, const CategoryPrefs* entry = nullptr) {
  CategoryPrefsTable table;
  table.InstallDefaults();
  // Stored after InstallDefaults, so an entry given under the defaults key replaces the installed
  // one rather than being overwritten by it.
  if (entry != nullptr) table.Store(key, *entry);
  return table;
}

// Each case builds its own table because one case needs a table with no default entry at all,
// which Table() would always add.
TEST(CategoryPrefsRulesTest, StartsFromTheEntryOrTheDefaultsItFollows) {
  const CategoryPrefs builtIn = CategoryPrefs::BuiltInDefaults();
  const CategoryPrefs own = Own({"Title", "Email"}, {"Email:"});
  const CategoryPrefs noColumns = Own({}, {"Email:"});
  const CategoryPrefs following = FollowingTheDefaults();
  struct Case {
    const char* name;
    uint32_t key;
    const CategoryPrefs* entry;  // stored under `key`; null: none
    bool withDefaults;           // the table holds the built-in defaults
    bool useDefault;
    Strings shown;
    Strings labels;
    int selectedColumn;
  };
  // The column selection starts at 0 whenever the starting list has a column and at -1 when it is
  // empty; the label selection starts at -1 in every case.
  const Case cases[] = {
      {"no entry follows the defaults", kCategoryKey, nullptr, true, true, builtIn.shownFields,
       builtIn.availableLabels, 0},
      {"own entry", kCategoryKey, &own, true, false, {"Title", "Email"}, {"Email:"}, 0},
      {"a stored use-default shows the defaults", kCategoryKey, &following, true, true, builtIn.shownFields,
       builtIn.availableLabels, 0},
      {"no columns, none selected", kCategoryKey, &noColumns, true, false, {}, {"Email:"}, -1},
      {"no default entry: the built-in fallback",
       kCategoryKey,
       nullptr,
       false,
       true,
       {"Title"},
       {"Login:"},
       0},
      {"All with its own entry", kAll, &own, true, false, {"Title", "Email"}, {"Email:"}, 0},
      {"the defaults", kDefaults, nullptr, true, false, builtIn.shownFields, builtIn.availableLabels, 0},
      // The default entry never follows itself, even with the flag stored.
      {"the defaults stored as following", kDefaults, &following, true, false, {}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty table, filled from Table() only when the case wants the built-in defaults, so the
    // fallback case sees no default entry.
    CategoryPrefsTable table;
    if (c.withDefaults) table = Table();
    if (c.entry != nullptr) table.Store(c.key, *c.entry);
    const CategoryPrefsRules rules(table, c.key);
    EXPECT_EQ(rules.Key(), c.key);
    // True only for the defaults key, whatever entry is stored under it.
    EXPECT_EQ(rules.EditingDefaults(), c.key == kDefaults);
    EXPECT_EQ(rules.Working().useDefault, c.useDefault);
    EXPECT_EQ(rules.Working().shownFields, c.shown);
    EXPECT_EQ(rules.Working().availableLabels, c.labels);
    EXPECT_EQ(rules.SelectedColumn(), c.selectedColumn);
    // No label is selected at the start, even when the entry has labels.
    EXPECT_EQ(rules.SelectedLabel(), -1);
  }
}

// The names of the enabled controls, in the order of the struct.
std::string EnabledNames(const CategoryPrefsEnabled& e) {
  // The expected strings in the cases must name controls in this same order, because the pairs are
  // walked in struct order.
  const std::pair<bool, const char*> controls[] = {
      {e.defaults, "defaults"},
      {e.columns, "columns"},
      {e.removeColumn, "removeColumn"},
      {e.moveLeft, "moveLeft"},
      {e.moveRight, "moveRight"},
      {e.labels, "labels"},
      {e.up, "up"},
      {e.down, "down"},
      {e.removeLabel, "removeLabel"},
  };
  std::string names;
  for (const auto& [on, name] : controls) {
    if (!on) continue;
    // A space only goes between names, so a state with nothing enabled gives the empty string.
    if (!names.empty()) names += ' ';
    names += name;
  }
  return names;
}

TEST(CategoryPrefsRulesTest, EnablesWhatTheEntryAndTheSelectionAllow) {
  struct Case {
    const char* name;
    uint32_t key;
    bool useDefault;
    int columns;  // own entries have this many columns and three labels
    int column;
    int label;
    const char* enabled;
  };
  // For "last of both", column 2 of 3 leaves no column to its right, so moveRight is off, and
  // label 2 of 3 turns off down. With one column removeColumn, moveLeft and moveRight are all off,
  // so the last column cannot be removed. With no label selected, up, down and removeLabel are
  // off. All never enables its label controls, and the defaults key never offers the defaults
  // control.
  const Case cases[] = {
      {"following the defaults", kCategoryKey, true, 3, 1, 1, "defaults"},
      {"first column, no label", kCategoryKey, false, 3, 0, -1,
       "defaults columns removeColumn moveRight labels"},
      {"middle of both", kCategoryKey, false, 3, 1, 1,
       "defaults columns removeColumn moveLeft moveRight labels up down removeLabel"},
      {"last of both", kCategoryKey, false, 3, 2, 2,
       "defaults columns removeColumn moveLeft labels up removeLabel"},
      {"first label", kCategoryKey, false, 3, 0, 0,
       "defaults columns removeColumn moveRight labels down removeLabel"},
      {"the only column stays", kCategoryKey, false, 1, 0, -1, "defaults columns labels"},
      {"no column at all", kCategoryKey, false, 0, -1, -1, "defaults columns labels"},
      {"All: columns only", kAll, false, 3, 1, 1, "defaults columns removeColumn moveLeft moveRight"},
      {"All following the defaults", kAll, true, 3, 1, 1, "defaults"},
      {"the defaults", kDefaults, false, 3, 1, 1,
       "columns removeColumn moveLeft moveRight labels up down removeLabel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Strings columns;
    // Columns are named F0, F1, ... up to the case's count.
    for (int i = 0; i < c.columns; ++i) columns.push_back("F" + std::to_string(i));
    const CategoryPrefs own = Own(columns, {"A:", "B:", "C:"});
    // The own entry goes under the case's key, so All and the defaults key also start with their
    // own lists.
    const CategoryPrefsTable table = Table(c.key, &own);
    CategoryPrefsRules rules(table, c.key);
    // Selecting before SetUseDefault lets the assertions show that ticking use-default keeps both
    // selections while disabling everything except the defaults control.
    rules.SelectColumn(c.column);
    rules.SelectLabel(c.label);
    rules.SetUseDefault(c.useDefault);
    ASSERT_EQ(rules.SelectedColumn(), c.column);
    ASSERT_EQ(rules.SelectedLabel(), c.label);
    EXPECT_EQ(EnabledNames(rules.Enabled()), c.enabled);
  }
}

// Each case starts on an own entry of columns {A, B, C} and labels
// {x:, y:, z:} with the given selections, then presses one button.
TEST(CategoryPrefsRulesTest, EditsTheListsAndKeepsTheSelectionInside) {
  struct Case {
    const char* name;
    uint32_t key;
    int column;
    int label;
    std::function<bool(CategoryPrefsRules&)> press;
    bool changed;
    Strings columns;
    int columnAfter;
    Strings labels;
    int labelAfter;
  };
  // Column rules traced by the cases: a move swaps with the neighbour and the selection follows,
  // so Move Right at 1 gives A C B with 2 selected. AddColumn inserts after the selection and
  // selects the new column, or puts it first when none is selected. A trailing colon is dropped,
  // so "Fax:" becomes "Fax", and ":" or "" is refused. Removing keeps the index, or pulls it back
  // when the last column went, so removing C at 2 leaves 1.
  const Strings columns = {"A", "B", "C"};
  // Label rules traced by the cases: AddLabel adds a missing colon ("Fax" becomes "Fax:") but
  // keeps " " as it is. It inserts after the selected label, or at the end when none is selected,
  // and selects the new label. The empty string is refused. Up at the first label and Down at the
  // last return false and keep the selection.
  const Strings labels = {"x:", "y:", "z:"};
  // Each press returns whether a list changed. For All, the label buttons change nothing and keep
  // the label selection, while RemoveColumn still works.
  const Case cases[] = {
      {"Move Right",
       kCategoryKey,
       1,
       -1,
       [](auto& r) { return r.MoveColumn(1); },
       true,
       {"A", "C", "B"},
       2,
       labels,
       -1},
      {"Move Left",
       kCategoryKey,
       1,
       -1,
       [](auto& r) { return r.MoveColumn(-1); },
       true,
       {"B", "A", "C"},
       0,
       labels,
       -1},
      {"Move Left at the first", kCategoryKey, 0, -1, [](auto& r) { return r.MoveColumn(-1); }, false,
       columns, 0, labels, -1},
      {"Move Right at the last", kCategoryKey, 2, -1, [](auto& r) { return r.MoveColumn(1); }, false, columns,
       2, labels, -1},
      {"Move with none selected", kCategoryKey, -1, -1, [](auto& r) { return r.MoveColumn(1); }, false,
       columns, -1, labels, -1},
      {"Add column after the selected",
       kCategoryKey,
       0,
       -1,
       [](auto& r) { return r.AddColumn("Pwd"); },
       true,
       {"A", "Pwd", "B", "C"},
       1,
       labels,
       -1},
      {"Add column first when none is selected",
       kCategoryKey,
       -1,
       -1,
       [](auto& r) { return r.AddColumn("N"); },
       true,
       {"N", "A", "B", "C"},
       0,
       labels,
       -1},
      {"Add column loses its colon",
       kCategoryKey,
       2,
       -1,
       [](auto& r) { return r.AddColumn("Fax:"); },
       true,
       {"A", "B", "C", "Fax"},
       3,
       labels,
       -1},
      {"Add column of a colon alone", kCategoryKey, 0, -1, [](auto& r) { return r.AddColumn(":"); }, false,
       columns, 0, labels, -1},
      {"Add column of nothing", kCategoryKey, 0, -1, [](auto& r) { return r.AddColumn(""); }, false, columns,
       0, labels, -1},
      {"Remove column keeps the index",
       kCategoryKey,
       1,
       -1,
       [](auto& r) { return r.RemoveColumn(); },
       true,
       {"A", "C"},
       1,
       labels,
       -1},
      {"Remove the last column",
       kCategoryKey,
       2,
       -1,
       [](auto& r) { return r.RemoveColumn(); },
       true,
       {"A", "B"},
       1,
       labels,
       -1},
      {"Remove with none selected", kCategoryKey, -1, -1, [](auto& r) { return r.RemoveColumn(); }, false,
       columns, -1, labels, -1},
      {"Down",
       kCategoryKey,
       0,
       0,
       [](auto& r) { return r.MoveLabel(1); },
       true,
       columns,
       0,
       {"y:", "x:", "z:"},
       1},
      {"Up at the first", kCategoryKey, 0, 0, [](auto& r) { return r.MoveLabel(-1); }, false, columns, 0,
       labels, 0},
      {"Down at the last", kCategoryKey, 0, 2, [](auto& r) { return r.MoveLabel(1); }, false, columns, 0,
       labels, 2},
      {"Add label last when none is selected",
       kCategoryKey,
       0,
       -1,
       [](auto& r) { return r.AddLabel("Fax"); },
       true,
       columns,
       0,
       {"x:", "y:", "z:", "Fax:"},
       3},
      {"Add label after the selected",
       kCategoryKey,
       0,
       0,
       [](auto& r) { return r.AddLabel("PIN:"); },
       true,
       columns,
       0,
       {"x:", "PIN:", "y:", "z:"},
       1},
      {"Add the blank label",
       kCategoryKey,
       0,
       1,
       [](auto& r) { return r.AddLabel(" "); },
       true,
       columns,
       0,
       {"x:", "y:", " ", "z:"},
       2},
      {"Add label of nothing", kCategoryKey, 0, 1, [](auto& r) { return r.AddLabel(""); }, false, columns, 0,
       labels, 1},
      {"Remove label keeps the index",
       kCategoryKey,
       0,
       1,
       [](auto& r) { return r.RemoveLabel(); },
       true,
       columns,
       0,
       {"x:", "z:"},
       1},
      {"Remove the last label",
       kCategoryKey,
       0,
       2,
       [](auto& r) { return r.RemoveLabel(); },
       true,
       columns,
       0,
       {"x:", "y:"},
       1},
      {"Remove label with none selected", kCategoryKey, 0, -1, [](auto& r) { return r.RemoveLabel(); }, false,
       columns, 0, labels, -1},
      // All keeps no labels of its own: its label buttons are disabled.
      {"All: Add label", kAll, 0, 1, [](auto& r) { return r.AddLabel("Fax"); }, false, columns, 0, labels, 1},
      {"All: Remove label", kAll, 0, 1, [](auto& r) { return r.RemoveLabel(); }, false, columns, 0, labels,
       1},
      {"All: Up", kAll, 0, 1, [](auto& r) { return r.MoveLabel(-1); }, false, columns, 0, labels, 1},
      {"All: Remove column",
       kAll,
       1,
       1,
       [](auto& r) { return r.RemoveColumn(); },
       true,
       {"A", "C"},
       1,
       labels,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CategoryPrefs own = Own(columns, labels);
    // The own entry is stored under the case's key, so the All cases do have labels, which they
    // must still leave alone.
    const CategoryPrefsTable table = Table(c.key, &own);
    CategoryPrefsRules rules(table, c.key);
    rules.SelectColumn(c.column);
    rules.SelectLabel(c.label);
    // A false result must come with both lists and both selections unchanged, as the expected
    // values show.
    EXPECT_EQ(c.press(rules), c.changed);
    EXPECT_EQ(rules.Working().shownFields, c.columns);
    EXPECT_EQ(rules.SelectedColumn(), c.columnAfter);
    EXPECT_EQ(rules.Working().availableLabels, c.labels);
    EXPECT_EQ(rules.SelectedLabel(), c.labelAfter);
  }
}

TEST(CategoryPrefsRulesTest, FollowingTheDefaultsLocksEveryEdit) {
  const CategoryPrefs own = Own({"A", "B"}, {"x:", "y:"});
  const CategoryPrefsTable table = Table(kCategoryKey, &own);
  CategoryPrefsRules rules(table, kCategoryKey);
  rules.SelectColumn(1);
  rules.SelectLabel(0);
  // Ticking comes after the selections, so the refused presses below are refused because of the
  // flag, not because nothing is selected.
  rules.SetUseDefault(true);
  const std::function<bool(CategoryPrefsRules&)> presses[] = {
      [](auto& r) { return r.MoveColumn(-1); }, [](auto& r) { return r.AddColumn("N"); },
      [](auto& r) { return r.RemoveColumn(); }, [](auto& r) { return r.MoveLabel(1); },
      [](auto& r) { return r.AddLabel("N"); },  [](auto& r) { return r.RemoveLabel(); },
  };
  for (const auto& press : presses) EXPECT_FALSE(press(rules));
  // While use-default is ticked, Working still holds the entry's own lists, not the defaults'
  // lists.
  EXPECT_EQ(rules.Working().shownFields, own.shownFields);
  EXPECT_EQ(rules.Working().availableLabels, own.availableLabels);

  // Unticked again, the entry's own lists are there to edit.
  rules.SetUseDefault(false);
  // Column 1 stayed selected through the lock, so the press drops "B" and leaves {"A"}.
  EXPECT_TRUE(rules.RemoveColumn());
  EXPECT_EQ(rules.Working().shownFields, Strings({"A"}));
}

TEST(CategoryPrefsRulesTest, TheDefaultEntryCannotBeSetToFollowItself) {
  const CategoryPrefsTable table = Table();
  CategoryPrefsRules rules(table, kDefaults);
  // The request is ignored for the default entry, which keeps its column controls enabled.
  rules.SetUseDefault(true);
  EXPECT_FALSE(rules.Working().useDefault);
  EXPECT_TRUE(rules.Enabled().columns);
}

// After the defaults were edited in their own dialog.
TEST(CategoryPrefsRulesTest, AFollowingEntryTakesTheEditedDefaultsAndAnOwnOneKeepsItsLists) {
  // kCategoryKey gets no entry, so `following` starts following the defaults, while key 3 holds
  // its own three columns and three labels.
  CategoryPrefsTable table = Table();
  const CategoryPrefs own = Own({"A", "B", "C"}, {"x:", "y:", "z:"});
  table.Store(kCategoryKey + 1, own);
  CategoryPrefsRules following(table, kCategoryKey);
  CategoryPrefsRules owning(table, kCategoryKey + 1);
  // Unticking shows editable lists for both, and column 2 and label 2 are selected. The following
  // one is ticked again afterwards, so its selections then sit on the old default lists.
  for (CategoryPrefsRules* rules : {&following, &owning}) {
    rules->SetUseDefault(false);
    rules->SelectColumn(2);
    rules->SelectLabel(2);
  }
  following.SetUseDefault(true);

  CategoryPrefs edited = CategoryPrefs::BuiltInDefaults();
  edited.shownFields = {"Title"};
  edited.availableLabels = {"Login:", "Pwd:"};
  edited.defaultLabels = {"Pwd:", "Login:", " ", " ", " "};
  // The defaults change after both rules objects were built, so neither sees them until
  // TakeDefaultsAgain.
  table.Store(kDefaults, edited);

  // Returns true and copies every list of the new defaults. The selections are clamped: column 2
  // of one column becomes 0, and label 2 of two labels becomes 1.
  EXPECT_TRUE(following.TakeDefaultsAgain(table));
  EXPECT_TRUE(following.Working().useDefault);
  EXPECT_EQ(following.Working().shownFields, edited.shownFields);
  EXPECT_EQ(following.Working().availableLabels, edited.availableLabels);
  EXPECT_EQ(following.Working().defaultLabels, edited.defaultLabels);
  EXPECT_EQ(following.SelectedColumn(), 0) << "pulled back to the new last column";
  EXPECT_EQ(following.SelectedLabel(), 1) << "pulled back to the new last label";

  // An entry with its own lists returns false and keeps its working copy and its selection
  // unchanged.
  EXPECT_FALSE(owning.TakeDefaultsAgain(table));
  EXPECT_EQ(owning.Working(), own);
  EXPECT_EQ(owning.SelectedColumn(), 2);
}

TEST(CategoryPrefsRulesTest, ColumnChoicesAreTitleTheLabelsWithoutTheirColonAndNote) {
  const CategoryPrefs own = Own({"Title"}, {"Login:", " ", "Odd", "Exp.Date:"});
  const CategoryPrefsTable table = Table(kCategoryKey, &own);
  const CategoryPrefsRules rules(table, kCategoryKey);
  // "Title" comes first, then each label with a trailing colon dropped ("Login:" to "Login",
  // "Exp.Date:" to "Exp.Date"). Labels without a colon (" ", "Odd") stay as they are, and "Note"
  // comes last.
  EXPECT_EQ(rules.ColumnChoices(), Strings({"Title", "Login", " ", "Odd", "Exp.Date", "Note"}));
}

TEST(CategoryPrefsRulesTest, ASelectionOutsideItsListIsIgnored) {
  const CategoryPrefs own = Own({"A", "B"}, {"x:"});
  const CategoryPrefsTable table = Table(kCategoryKey, &own);
  CategoryPrefsRules rules(table, kCategoryKey);
  rules.SelectColumn(1);
  rules.SelectLabel(0);
  // With two columns, 2 is past the end and -2 is below the -1 that means none, so both are
  // ignored. With one label, 1 is already outside.
  for (int outside : {2, -2}) rules.SelectColumn(outside);
  for (int outside : {1, -2}) rules.SelectLabel(outside);
  EXPECT_EQ(rules.SelectedColumn(), 1);
  EXPECT_EQ(rules.SelectedLabel(), 0);
  // -1 is inside the allowed range: it clears the selection.
  rules.SelectColumn(-1);
  EXPECT_EQ(rules.SelectedColumn(), -1);
}

}  // namespace
}  // namespace lockwell
