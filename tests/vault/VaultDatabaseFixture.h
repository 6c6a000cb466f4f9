// Helpers for the account database tests: a scratch folder, fixture files,
// and readers that look at a database the way the conduit would (raw record
// bytes) or the way the main window does (decrypted accounts).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "palmdb/PalmDatabaseRecord.h"
#include "storage/ErrorList.h"
#include "storage/ModuleRegistry.h"
#include "storage/SecureString.h"
#include "support/StoredRecord.h"
#include "support/TempDir.h"
#include "support/VaultFixture.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"

namespace lockwell::vaulttest {

using lockwell::testing::FixtureAccount;
using lockwell::testing::ReadStoredRecords;
using lockwell::testing::StoredRecord;

using lockwell::testing::TempDir;
using lockwell::testing::VaultFixture;

class VaultDatabaseTest : public ::testing::Test {
 protected:
  std::string Write(const VaultFixture& fixture, const std::string& name = "vault.lwdb") {
    std::string path = dir_.File(name);
    std::string error;
    EXPECT_TRUE(fixture.Write(path, error)) << error;
    return path;
  }

  std::unique_ptr<LockwellDatabase> Open(const std::string& path, const std::string& passphrase,
                                         bool create = false) {
    return std::make_unique<LockwellDatabase>(errors_, path, SecureString(passphrase), create);
  }

  // Every record in file order, deleted ones included, without decrypting.
  std::vector<StoredRecord> Stored(LockwellDatabase& db) { return ReadStoredRecords(errors_, db); }

  // The titles of the live records in file order, decrypted.
  std::vector<std::string> Titles(LockwellDatabase& db) {
    std::vector<std::string> titles;
    uint32_t count = 0;
    EXPECT_TRUE(db.GetRecordCount(errors_, false, count));
    for (uint32_t n = 0; n < count; ++n) {
      LockwellRecord record(&db);
      EXPECT_TRUE(db.ReadNthInCategory(errors_, ALL_CATEGORIES, n, record)) << errors_.Summary();
      SecureString title;
      record.getTitle(errors_, title);
      titles.emplace_back(title.view());
    }
    return titles;
  }

  // A new record with `title`, given a fresh desktop ID by `db`.
  static void Fill(LockwellRecord& record, const std::string& title, const std::string& login = "") {
    ErrorList errors;
    record.setTitle(errors, title);
    record.setField(errors, 0, "Login:", login);
  }

  // The single error record of `errors` is `code` of the database module
  // with exactly `text`.
  static void ExpectDatabaseError(const ErrorList& errors, uint32_t code, const std::string& text) {
    ASSERT_EQ(errors.Size(), 1u) << errors.Summary();
    const ErrorRecord& record = **errors.begin();
    EXPECT_EQ(ModuleName(record.ModuleId()), "Tallmark Lockwell Database Class");
    EXPECT_EQ(record.Code(), code);
    EXPECT_EQ(record.Detail(), text);
    EXPECT_EQ(record.Line(), 0u);
    EXPECT_TRUE(record.SourceFile().empty());
  }

  TempDir dir_;
  ErrorList errors_;
};

}  // namespace lockwell::vaulttest
