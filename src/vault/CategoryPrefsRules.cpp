/*
 * Edits a working copy of one category's preferences, loaded from the table when constructed,
 * together with a selected column and a selected label, where -1 means none. Enabled derives which
 * controls apply from OwnPrefs(), the key and the selections. Each edit first checks the same
 * conditions, changes working_, and keeps the selections in range.
 */
#include "vault/CategoryPrefsRules.h"

#include <utility>

#include "vault/CategoryPrefsTable.h"

namespace lockwell {
namespace {

// Signed, so the -1 "no selection" compares correctly against sizes.
int Size(const std::vector<std::string>& list) { return static_cast<int>(list.size()); }

// A copy of the default preferences as every lookup answers them (the
// built-in fallback when the table has no default entry), with use-default
// set.
CategoryPrefs DefaultsToFollow(const CategoryPrefsTable& table) {
  const uint32_t defaults = CategoryPrefsTable::defaultPrefsKey;
  CategoryPrefs prefs;
  prefs.useDefault = true;
  // Each field is read through the table's lookups for the default key, so a table with no default
  // entry yields the built-in fallback.
  prefs.shownFields = table.ShownFields(defaults);
  prefs.availableLabels = table.AvailableLabels(defaults);
  for (int n = 0; n < 5; ++n) prefs.defaultLabels[n] = table.DefaultLabel(defaults, n);
  return prefs;
}

// Swaps `list[selected]` with its neighbour `step` away and follows it.
bool MoveSelected(std::vector<std::string>& list, int& selected, int step) {
  const int from = selected;
  const int to = from + step;
  // Example: selection 0 with step -1 gives to = -1 and is refused. A -1 selection is refused too.
  if (from < 0 || from >= Size(list) || to < 0 || to >= Size(list)) return false;
  std::swap(list[from], list[to]);
  selected = to;
  return true;
}

}  // namespace

CategoryPrefsRules::CategoryPrefsRules(const CategoryPrefsTable& table, uint32_t key) : key_(key) {
  const CategoryPrefs* existing = table.Find(key);
  // A stored entry is copied only when it exists and does not follow the defaults. Otherwise a
  // fresh snapshot of the defaults is taken.
  working_ = existing != nullptr && !existing->useDefault ? *existing : DefaultsToFollow(table);
  // The default entry can not follow itself; a stored flag there would
  // leave every control locked.
  if (EditingDefaults()) working_.useDefault = false;
  // The first column starts selected when there is one. No label starts selected.
  selectedColumn_ = working_.shownFields.empty() ? -1 : 0;
  selectedLabel_ = -1;
}

bool CategoryPrefsRules::EditingDefaults() const { return key_ == CategoryPrefsTable::defaultPrefsKey; }

bool CategoryPrefsRules::LabelsEditable() const {
  // The All view lists every category's accounts; only its columns apply.
  return OwnPrefs() && key_ != CategoryPrefsTable::allCategoriesKey;
}

CategoryPrefsEnabled CategoryPrefsRules::Enabled() const {
  const bool own = OwnPrefs();
  const int columns = Size(working_.shownFields);
  const int column = selectedColumn_;
  const int labels = Size(working_.availableLabels);
  const int label = selectedLabel_;
  const bool labelsOn = LabelsEditable();

  CategoryPrefsEnabled on;
  on.defaults = !EditingDefaults();
  on.columns = own;
  // At least two columns are needed, so the last column can never be removed. RemoveColumn refuses
  // on the same grounds.
  on.removeColumn = own && column >= 0 && columns >= 2;
  on.moveLeft = own && column > 0;
  on.moveRight = own && column >= 0 && column < columns - 1;
  on.labels = labelsOn;
  on.up = labelsOn && label > 0;
  on.down = labelsOn && label >= 0 && label < labels - 1;
  on.removeLabel = labelsOn && label >= 0;
  return on;
}

void CategoryPrefsRules::SelectColumn(int column) {
  // -1 clears the selection. Out-of-range values leave the selection unchanged.
  if (column >= -1 && column < Size(working_.shownFields)) selectedColumn_ = column;
}

void CategoryPrefsRules::SelectLabel(int label) {
  if (label >= -1 && label < Size(working_.availableLabels)) selectedLabel_ = label;
}

void CategoryPrefsRules::SetUseDefault(bool useDefault) {
  if (!EditingDefaults()) working_.useDefault = useDefault;
}

bool CategoryPrefsRules::TakeDefaultsAgain(const CategoryPrefsTable& table) {
  if (OwnPrefs()) return false;
  // The snapshot may differ in length from the old one, so the selections are clamped.
  working_ = DefaultsToFollow(table);
  ClampSelections();
  return true;
}

bool CategoryPrefsRules::MoveColumn(int step) {
  return OwnPrefs() && MoveSelected(working_.shownFields, selectedColumn_, step);
}

std::vector<std::string> CategoryPrefsRules::ColumnChoices() const {
  std::vector<std::string> choices = {"Title"};
  for (const std::string& label : working_.availableLabels) {
    // The trailing colon is stripped, so "Pwd:" offers "Pwd", and the blank " " is offered as it
    // is.
    choices.push_back(!label.empty() && label.back() == ':' ? label.substr(0, label.size() - 1) : label);
  }
  choices.push_back("Note");
  return choices;
}

bool CategoryPrefsRules::AddColumn(std::string chosen) {
  if (!OwnPrefs()) return false;
  // Example: "Pwd:" becomes "Pwd". A lone ":" becomes empty and is refused.
  if (!chosen.empty() && chosen.back() == ':') chosen.pop_back();
  if (chosen.empty()) return false;
  // Inserted after the selected column, or first when none is selected. The new column becomes the
  // selection.
  const int at = selectedColumn_ < 0 ? 0 : selectedColumn_ + 1;
  working_.shownFields.insert(working_.shownFields.begin() + at, std::move(chosen));
  selectedColumn_ = at;
  return true;
}

bool CategoryPrefsRules::RemoveColumn() {
  const int count = Size(working_.shownFields);
  if (!OwnPrefs() || selectedColumn_ < 0 || selectedColumn_ >= count || count < 2) return false;
  working_.shownFields.erase(working_.shownFields.begin() + selectedColumn_);
  ClampSelections();
  return true;
}

bool CategoryPrefsRules::MoveLabel(int step) {
  return LabelsEditable() && MoveSelected(working_.availableLabels, selectedLabel_, step);
}

bool CategoryPrefsRules::AddLabel(std::string chosen) {
  if (!LabelsEditable() || chosen.empty()) return false;
  // A label ends in a colon, or is the single blank that means "no label".
  if (chosen != " " && chosen.back() != ':') chosen.push_back(':');
  // Inserted after the selected label, or appended when none is selected.
  const int at = selectedLabel_ < 0 ? Size(working_.availableLabels) : selectedLabel_ + 1;
  working_.availableLabels.insert(working_.availableLabels.begin() + at, std::move(chosen));
  selectedLabel_ = at;
  return true;
}

bool CategoryPrefsRules::RemoveLabel() {
  if (!LabelsEditable() || selectedLabel_ < 0 || selectedLabel_ >= Size(working_.availableLabels))
    return false;
  // The selection stays at its index, or moves to the new last label.
  working_.availableLabels.erase(working_.availableLabels.begin() + selectedLabel_);
  ClampSelections();
  return true;
}

void CategoryPrefsRules::ClampSelections() {
  // After an erase at the last index the selection moves back by one. An emptied list gives -1.
  if (selectedColumn_ >= Size(working_.shownFields)) selectedColumn_ = Size(working_.shownFields) - 1;
  if (selectedLabel_ >= Size(working_.availableLabels)) selectedLabel_ = Size(working_.availableLabels) - 1;
}

}  // namespace lockwell
