// What a user sees of a database, read without changing a byte of it: every
// account in stored order with its category and fields, the category names,
// the preferences blob and the two HotSync markers.  Crash tests compare it
// before, after and at every point in between.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "palmdb/PalmDatabaseRecord.h"
#include "palmdb/RecordPrefix.h"
#include "storage/ErrorList.h"
#include "storage/SecureString.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"

namespace lockwell::testing {

struct VaultState {
  std::string passphrase;  // the one that opens it
  std::vector<std::string> accounts;
  std::vector<std::string> categories;
  std::string preferences;
  bool passphraseChangedOnHandheld = false;
  bool needsResort = false;
  bool operator==(const VaultState&) const = default;
};

// nullopt when the file does not open with `passphrase`.  An account the
// passphrase cannot read (one still under a passphrase changed on the
// handheld) is listed by its record ID alone.
inline std::optional<VaultState> ReadState(const std::string& path, const char* passphrase) {
  ErrorList errors;
  LockwellDatabase db(errors, path, SecureString(passphrase), LockwellDatabase::OpenMode::kReadOnly);
  if (!db.IsOpen()) return std::nullopt;
  VaultState state;
  state.passphrase = passphrase;
  state.passphraseChangedOnHandheld = db.passphraseChangedOnHandheld();
  state.needsResort = db.needsResort();
  uint32_t count = 0;
  if (!db.GetRecordCount(errors, true, count)) return std::nullopt;
  for (uint32_t p = 0; p < count; ++p) {
    RecordPrefix prefix;
    if (!db.ReadPrefixAt(errors, p, prefix)) return std::nullopt;
    // A deleted account is gone for the user whether its record is still
    // marked for the next HotSync or already purged at close.
    if (prefix.status == PalmDatabaseRecord::STATUS_DELETED) continue;
    LockwellRecord record(&db);
    ErrorList one;
    if (!db.ReadRecordAt(one, p, record)) {
      state.accounts.push_back("unreadable record " + std::to_string(prefix.recordId));
      continue;
    }
    uint32_t category = 0;
    record.GetCategory(errors, category);
    std::string text = std::to_string(category) + "|" + std::string(record.fields().title().view());
    for (int i = 0; i < 5; ++i) {
      SecureString label, value;
      record.fields().getField(errors, i, label, value);
      text += "|" + std::string(label.view()) + std::string(value.view());
    }
    state.accounts.push_back(text);
  }
  std::vector<uint32_t> numbers;
  db.ListCategories(errors, state.categories, numbers);
  db.ReadReservedRecord(errors, state.preferences);
  return state;
}

}  // namespace lockwell::testing
