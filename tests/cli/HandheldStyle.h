// Builds databases the way a HotSync leaves them: not owned by the PC,
// accounts still encrypted under the passphrase used before a change on the
// handheld (salted with their own extra bytes, as the handheld does), the
// passphrase-changed marker set, accounts appended out of order and marked
// unsorted with the header's re-sort flag.  Written by the shared
// VaultFixture; this header only says which of its fields a HotSync sets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "palmdb/PalmDatabaseRecord.h"
#include "support/VaultFixture.h"
#include "vault/CategoryPrefsTable.h"

namespace lockwell::testing {

struct HandheldAccount {
  std::string title;
  std::string login;
  // Encrypted under this passphrase instead of the current one, when set.
  std::string oldPassphrase;
  bool oldSet = false;
  bool unsorted = false;  // appended at the end with FLAG_UNSORTED
};

// Creates `path` with `passphrase` and the accounts in the given order.
// Sorted accounts go first, in sorted order; unsorted ones are appended in
// the order given.  Like a new database, it has the one category Unfiled and
// the built-in preferences; every account is synchronised (unchanged).
inline void BuildHandheldDatabase(const std::string& path, const std::string& passphrase,
                                  const std::vector<HandheldAccount>& accounts) {
  VaultFixture fixture;
  fixture.passphrase = passphrase;
  fixture.categories = {"Unfiled"};
  CategoryPrefsTable preferences;
  preferences.InstallDefaults();
  fixture.preferences = preferences.Serialize();
  std::vector<FixtureAccount> sorted;
  std::vector<FixtureAccount> unsorted;
  for (const HandheldAccount& account : accounts) {
    FixtureAccount stored;
    stored.title = account.title;
    stored.labels = {"Login:", "", "", "", ""};
    stored.values[0] = account.login;
    if (account.oldSet) {
      stored.key = FixtureAccount::Key::kOlder;
      stored.olderPassphrase = account.oldPassphrase;
      fixture.passphraseChanged = true;
    }
    if (account.unsorted) {
      stored.syncFlags = PalmDatabaseRecord::FLAG_UNSORTED;
      fixture.needsResort = true;
      unsorted.push_back(std::move(stored));
    } else {
      sorted.push_back(std::move(stored));
    }
  }
  std::stable_sort(sorted.begin(), sorted.end(), FixtureLess);
  fixture.accounts = std::move(sorted);
  fixture.accounts.insert(fixture.accounts.end(), unsorted.begin(), unsorted.end());
  std::string error;
  ASSERT_TRUE(fixture.Write(path, error)) << error;
}

}  // namespace lockwell::testing
