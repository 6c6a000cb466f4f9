// The vault scan names a preferences record an open would silently replace
// and header fields no account database can hold; the whole diagnosis
// merges the three layers' findings in file order.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "storage/DatabaseFile.h"
#include "support/FileBytes.h"
#include "support/LittleEndian.h"
#include "support/TempDir.h"
#include "support/VaultFixture.h"
#include "vault/CategoryPrefsTable.h"
#include "vault/DatabaseDiagnosis.h"

namespace lockwell::testing {
namespace {

// Findings in the header carry this offset plus their place in the header, such as 284 for the
// format version and 286 for the has-passphrase byte.
constexpr uint64_t kArea = 20;  // the header area in the file

// One finding as a test expects it: kind, byte offset in the file and, for a finding about a
// record, that record's index; empty for file and header findings.
struct Expected {
  const char* kind;
  uint64_t offset;
  std::optional<uint32_t> record;
};

::testing::AssertionResult FindingsAre(const std::vector<DiagnosisFinding>& found,
                                       const std::vector<Expected>& expected) {
  // Every finding is listed before comparing, so a failure shows all that was found.
  std::ostringstream listed;
  for (const auto& f : found)
    listed << "  " << f.kind << " @" << f.offset << " record " << (f.record ? std::to_string(*f.record) : "-")
           << ": " << f.text << "\n";
  // Order counts: the same findings in another order fail, which lets the merge test check file
  // order. The text is shown but not compared.
  bool same = found.size() == expected.size();
  for (size_t i = 0; same && i < found.size(); ++i)
    same = found[i].kind == expected[i].kind && found[i].offset == expected[i].offset &&
           found[i].record == expected[i].record;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "found:\n" << listed.str();
}

// Record 0's content in a sound file: the serialized table with its defaults installed.
std::string DefaultPreferences() {
  CategoryPrefsTable table;
  table.InstallDefaults();
  return table.Serialize();
}

// The little-endian word at `offset`.
class VaultDiagnosisTest : public ::testing::Test {
 protected:
  // Two accounts and default preferences; cases copy this and change their copy before writing it.
  VaultDiagnosisTest() {
    fixture_.passphrase = "secret";
    fixture_.preferences = DefaultPreferences();
    fixture_.accounts = {FixtureAccount::Simple("Bank", "joe", "pw"),
                         FixtureAccount::Simple("Mail", "ann", "pw2")};
  }

  // Overwrites path_ each time, so each case reads only the file its own fixture wrote.
  std::string Bytes(const VaultFixture& fixture) {
    std::string error;
    EXPECT_TRUE(fixture.Write(path_, error)) << error;
    return ReadWhole(path_);
  }

  TempDir dir_;
  std::string path_ = dir_.File("vault.lwdb");
  VaultFixture fixture_;
};

TEST_F(VaultDiagnosisTest, ASoundFileHasNoFindings) {
  for (const std::string& preferences : {DefaultPreferences(), std::string()}) {
    VaultFixture fixture = fixture_;
    // An empty record 0 must be accepted as well as a full one.
    fixture.preferences = preferences;  // the conduit leaves record 0 empty
    const std::string bytes = Bytes(fixture);
    const DatabaseDiagnosis d = DiagnoseDatabaseFile(bytes);
    EXPECT_TRUE(FindingsAre(d.findings, {}));
    EXPECT_TRUE(d.vault.headerRead);
    // The fixture leaves both pending flags unset.
    EXPECT_FALSE(d.vault.resortPending);
    EXPECT_FALSE(d.vault.passphraseUpdatePending);
  }
}

TEST_F(VaultDiagnosisTest, EachFaultIsNamedWhereItLies) {
  const std::string sound = DefaultPreferences();
  const struct Case {
    const char* name;
    std::function<void(VaultFixture&)> change;
    std::function<void(std::string&)> damage;
    const char* kind;
    uint64_t offset;  // 0: record 0's slot
    std::optional<uint32_t> record;
  } cases[] = {
      {"preferences that end early", [&](auto& f) { f.preferences = sound.substr(0, sound.size() - 3); },
       nullptr, "bad-preferences", 0, 0},
      {"preferences of one stray byte", [](auto& f) { f.preferences = "\x01"; }, nullptr, "bad-preferences",
       0, 0},
      {"an entry count past the bytes",
       [&](auto& f) {
         f.preferences = sound;
         f.preferences[8] = '\x7F';
       },
       nullptr, "bad-preferences", 0, 0},
      {"a newer format version",
       [](auto& f) { f.version = 1025; },
       nullptr,
       "newer-format-version",
       kArea + 284,
       {}},
      {"a has-passphrase byte of 2",
       nullptr,
       [](auto& b) { b[kArea + 286] = 2; },
       "bad-passphrase-flag",
       kArea + 286,
       {}},
  };
  // `change` alters the fixture before it is written and `damage` the bytes after; either may be
  // null.
  for (const Case& c : cases) {
    VaultFixture fixture = fixture_;
    if (c.change) c.change(fixture);
    std::string bytes = Bytes(fixture);
    if (c.damage) c.damage(bytes);
    const DatabaseDiagnosis d = DiagnoseDatabaseFile(bytes);
    // Record 0's place depends on the header written, so offset 0 is taken from the file layer's
    // own record list.
    const uint64_t offset = c.offset != 0 ? c.offset : d.file.records.at(0).offset;
    // The single finding must be the only one both in the merged list and in the vault layer's own
    // list.
    EXPECT_TRUE(FindingsAre(d.findings, {{c.kind, offset, c.record}})) << c.name;
    EXPECT_TRUE(FindingsAre(d.vault.findings, {{c.kind, offset, c.record}})) << c.name;
  }
}

TEST_F(VaultDiagnosisTest, AFileWithoutRecordZeroOrOfAnotherHeaderSize) {
  const struct {
    uint32_t headerSize;
    bool recordZero;
    std::vector<Expected> findings;  // offset 0 below: the index block's count
  } cases[] = {
      {4416, false, {{"missing-preferences-record", 0, {}}}},
      {5000, true, {{"wrong-header-size", 8, {}}}},
      // Below the Palm block's 284 bytes only the Palm scan speaks.
      {100, true, {{"header-area-too-small", 8, {}}}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(path_);
    {
      ErrorList errors;
      uint32_t headerSize = c.headerSize;
      // DatabaseFile is used directly so that the header size and the presence of record 0 can be
      // chosen freely.
      DatabaseFile file(errors, path_, DatabaseFile::kCreateNew, headerSize);
      ASSERT_TRUE(file.IsOpen()) << errors.Summary();
      std::string header(c.headerSize, '\0');
      // Puts "Unfiled" at header offset 2, where the merge test places category names.
      if (c.headerSize >= 284) header.replace(2, 7, "Unfiled");
      ASSERT_TRUE(file.WriteHeader(errors, header));
      if (c.recordZero) {
        ASSERT_TRUE(file.AppendRecord(errors, DefaultPreferences()));
      }
    }
    const std::string bytes = ReadWhole(path_);
    const DatabaseDiagnosis d = DiagnoseDatabaseFile(bytes);
    std::vector<Expected> expected = c.findings;
    for (Expected& e : expected)
      if (e.offset == 0) e.offset = Word(bytes, 12) + 8;
    EXPECT_TRUE(FindingsAre(d.findings, expected)) << c.headerSize;
  }
}

// Pending resort and passphrase update show only as flags, never as findings.
TEST_F(VaultDiagnosisTest, WhatAHotSyncLeftToDoIsReadNotFound) {
  fixture_.needsResort = true;
  fixture_.passphraseChanged = true;
  const std::string bytes = Bytes(fixture_);
  const DatabaseDiagnosis d = DiagnoseDatabaseFile(bytes);
  EXPECT_TRUE(FindingsAre(d.findings, {}));
  EXPECT_TRUE(d.vault.resortPending);
  EXPECT_TRUE(d.vault.passphraseUpdatePending);
}

// Four faults from different layers, expected in rising offset order: magic, a duplicated category
// name, version, preferences.
TEST_F(VaultDiagnosisTest, TheLayersFindingsAreMergedInFileOrder) {
  fixture_.version = 2000;
  fixture_.categories = {"Unfiled", "Business", "Business"};
  fixture_.preferences = "\x05";
  std::string bytes = Bytes(fixture_);
  // Flipping one bit of the first byte spoils the magic and changes nothing else.
  bytes[0] ^= 0x20;  // magic
  const DatabaseDiagnosis d = DiagnoseDatabaseFile(bytes);
  EXPECT_TRUE(FindingsAre(d.findings, {{"bad-magic", 0, {}},
                                       {"duplicate-category-name", kArea + 2 + 32, {}},
                                       {"newer-format-version", kArea + 284, {}},
                                       {"bad-preferences", d.file.records.at(0).offset, 0}}));
}

}  // namespace
}  // namespace lockwell::testing
