// What the category preferences dialog lets the user do with one entry of
// the preferences table, kept apart from the widgets so the rules can be
// tested without a display: the working copy it edits, the selected column
// and label, which controls are enabled, and what each button does to the
// lists.
//
// The entry is a category's (under its unique ID), the All view's
// (CategoryPrefsTable::allCategoriesKey, where only the shown fields apply)
// or the default preferences (defaultPrefsKey).  While the working copy
// follows the defaults nothing of it can be edited; the default entry never
// follows itself.
//
// Invariants: each selection is -1 (none) or an index of its list; every
// edit that changes a list leaves the selection inside it (a removed last
// item moves the selection to the new last one).  An edit whose button is
// disabled (see Enabled) changes nothing and returns false.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vault/CategoryPrefs.h"

namespace lockwell {

class CategoryPrefsTable;

// Which of the dialog's controls are enabled.
struct CategoryPrefsEnabled {
  bool defaults = false;  // the Default Preferences group, its check box and Edit Default Preferences
  bool columns = false;   // the Show These Fields group, its list and Add
  bool removeColumn = false;
  bool moveLeft = false;
  bool moveRight = false;
  bool labels = false;  // the Available Labels group, its list and Add; the Default Labels group
  bool up = false;
  bool down = false;
  bool removeLabel = false;

  bool operator==(const CategoryPrefsEnabled&) const = default;
};

class CategoryPrefsRules {
 public:
  // Nothing to edit yet: an empty working copy under key 0 with nothing
  // selected, as a dialog holds before it knows its category.
  CategoryPrefsRules() = default;
  // Starts on the entry of `table` under `key`: a copy of the entry's own
  // preferences, or, when it has none or follows the defaults, the defaults
  // as every lookup answers them, with use-default set.  The first column is
  // selected (none when there are no columns), no label.
  CategoryPrefsRules(const CategoryPrefsTable& table, uint32_t key);

  uint32_t Key() const { return key_; }
  bool EditingDefaults() const;
  const CategoryPrefs& Working() const { return working_; }
  int SelectedColumn() const { return selectedColumn_; }
  int SelectedLabel() const { return selectedLabel_; }

  CategoryPrefsEnabled Enabled() const;

  // The user's choice in a list; a value outside -1 .. size - 1 is ignored.
  void SelectColumn(int column);
  void SelectLabel(int label);

  // The check box; ignored for the default entry.
  void SetUseDefault(bool useDefault);
  // After the defaults were edited in a dialog of their own: a working copy
  // that follows them takes them afresh from `table` (true); one with
  // preferences of its own keeps them (false).
  bool TakeDefaultsAgain(const CategoryPrefsTable& table);

  // Move Left (-1) and Move Right (+1): swaps the selected column with its
  // neighbour and selects it where it went.
  bool MoveColumn(int step);
  // What Add offers for a new column: "Title", every available label
  // without its colon, "Note".
  std::vector<std::string> ColumnChoices() const;
  // Adds `chosen` (less a trailing colon; nothing when that leaves it empty)
  // after the selected column, or first when none is selected, and selects it.
  bool AddColumn(std::string chosen);
  // Removes the selected column; the last one stays.
  bool RemoveColumn();

  // Up (-1) and Down (+1), as MoveColumn.
  bool MoveLabel(int step);
  // Adds `chosen` after the selected label, or last when none is selected,
  // and selects it.  A colon is added unless it ends in one or is the single
  // blank that means "no label"; an empty text adds nothing.
  bool AddLabel(std::string chosen);
  bool RemoveLabel();

  // The five default labels as the user typed them, taken at OK.
  void SetDefaultLabels(std::array<std::string, 5> labels) { working_.defaultLabels = std::move(labels); }

 private:
  bool OwnPrefs() const { return !working_.useDefault; }
  bool LabelsEditable() const;
  // Pulls each selection back inside its list.
  void ClampSelections();

  uint32_t key_ = 0;
  CategoryPrefs working_;
  int selectedColumn_ = -1;
  int selectedLabel_ = -1;
};

}  // namespace lockwell
