// `lockwell check` end to end: one hostile file per fault it names, each
// found by kind, offset and record in both outputs, with exit status 7, no
// decrypted text printed, and the database and its companions left byte for
// byte as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliFixture.h"
#include "cli/CliRunner.h"
#include "cli/HandheldStyle.h"
#include "cli/JsonValue.h"
#include "support/LittleEndian.h"
#include "support/TempDir.h"

namespace lockwell::testing {
namespace {

constexpr uint64_t kArea = 20;  // the header area in the file
const char* const kSecrets[] = {"TopSecret", "8812"};
// A category name of 16 bytes without a NUL, with a terminal's escape
// sequence (a window title) in it.
const std::string kHostileName = "Unfiled\x1b]0;pwn\x07x";

// Where things lie in a sound file, read from its own fields.
struct Layout {
  explicit Layout(const std::string& bytes)
      : index(Word(bytes, 12)), dataEnd(Word(bytes, 16)), count(Word(bytes, index + 8)) {
    for (uint32_t n = 0; n < count; ++n) slots.push_back(Word(bytes, Entry(n)));
  }
  uint64_t Entry(uint32_t record) const { return index + 12 + 4ull * record; }
  uint64_t Prefix(uint32_t record) const { return slots.at(record) + 8; }
  // The record whose slot lies last in the file.
  uint32_t LastInFile() const {
    uint32_t last = 0;
    for (uint32_t n = 0; n < count; ++n)
      if (slots[n] > slots[last]) last = n;
    return last;
  }

  uint64_t index;
  uint64_t dataEnd;
  uint32_t count;
  std::vector<uint64_t> slots;
};

// The text line check prints for a finding, up to its text.
std::string WhereLine(const std::string& kind, uint64_t offset, std::optional<uint32_t> record) {
  char line[128];
  std::snprintf(line, sizeof line, "%s at offset 0x%llX (%llu)", kind.c_str(),
                static_cast<unsigned long long>(offset), static_cast<unsigned long long>(offset));
  std::string where = line;
  if (record) where += ", record " + std::to_string(*record) + " (";
  return where;
}

// The finding of `kind` at `offset` in check's JSON output, or null.
const JsonValue* FindInJson(const JsonValue& report, const std::string& kind, uint64_t offset) {
  for (const JsonValue& finding : report["findings"].items)
    if (finding["kind"].text == kind && finding["offset"].Integer() == static_cast<int64_t>(offset))
      return &finding;
  return nullptr;
}

class CheckTest : public ::testing::Test {
 protected:
  // Three accounts (Alpha, Mail, Zulu: records 1 to 3), categories Work and
  // Play, the ".bak" the last close took and a recover copy of an earlier
  // run beside it.
  void SetUp() override {
    WriteWhole(dir_.File("pw"), "correct horse\n");
    ASSERT_EQ(Run({"create", Db()}).code, 0);
    ASSERT_EQ(Run({"category", "add", Db(), "Work"}).code, 0);
    ASSERT_EQ(Run({"category", "add", Db(), "Play"}).code, 0);
    for (const Args& add :
         {Args{"--title", "Alpha", "--field", "Login=ann"}, Args{"--title", "Mail", "-c", "Work"},
          Args{"--title", "Zulu", "--field", "Pwd=TopSecret-Passw0rd", "--note", "code 8812"}}) {
      Args args = {"add", Db()};
      args.insert(args.end(), add.begin(), add.end());
      ASSERT_EQ(Run(args).code, 0);
    }
    sound_ = ReadWhole(Db());
    WriteWhole(Db() + ".1700000000.5.recover", sound_);
  }

  std::string Db() const { return dir_.File("vault.lwdb"); }
  CliResult Run(Args args) {
    args.insert(args.end(), {"--passphrase-file", dir_.File("pw")});
    return RunCli(dir_.File(""), args);
  }

  // Runs check and check --json on the file as it is, expecting exit status
  // `code`, and the files unchanged by either; the report parsed into `json`.
  CliResult Check(int code, JsonValue& json) {
    const auto before = Files(dir_);
    const CliResult text = Run({"check", Db()});
    EXPECT_EQ(text.code, code) << text.out << text.err;
    EXPECT_EQ(Files(dir_), before) << "check wrote";
    const CliResult structured = Run({"check", Db(), "--json"});
    EXPECT_EQ(structured.code, code) << structured.err;
    EXPECT_TRUE(JsonReader::Parse(structured.out, json)) << structured.out;
    EXPECT_EQ(Files(dir_), before) << "check --json wrote";
    for (const char* secret : kSecrets) {
      for (const std::string* out : {&text.out, &text.err, &structured.out, &structured.err})
        EXPECT_EQ(out->find(secret), std::string::npos) << "printed " << secret;
    }
    return text;
  }

  TempDir dir_;
  std::string sound_;
};

TEST_F(CheckTest, ASoundFileChecksCleanInBothOutputs) {
  JsonValue json;
  const CliResult r = Check(0, json);
  EXPECT_EQ(r.out, "3 accounts checked, 0 faults\n");
  ASSERT_EQ(json.type, JsonValue::Type::kObject);
  EXPECT_EQ(json["findings"].type, JsonValue::Type::kArray);
  EXPECT_TRUE(json["findings"].items.empty());
  EXPECT_EQ(json["accountsChecked"].Integer(), 3);
  EXPECT_TRUE(json["accountsDecrypted"].boolean);
  EXPECT_EQ(json["faults"].Integer(), 0);
  EXPECT_EQ(json["pending"]["resort"].type, JsonValue::Type::kBool);
  EXPECT_FALSE(json["pending"]["resort"].boolean);
  EXPECT_FALSE(json["pending"]["passphraseUpdate"].boolean);
}

TEST_F(CheckTest, EachFaultIsNamedWithWhereItLies) {
  const Layout at(sound_);
  ASSERT_EQ(at.count, 4u);
  const uint64_t playName = kArea + 2 + 16 * 2;  // Unfiled, Work, Play
  ASSERT_EQ(sound_.substr(playName, 5), std::string("Play\0", 5));
  const uint32_t last = at.LastInFile();
  const struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* kind;
    uint64_t offset;
    std::optional<uint32_t> record;
    bool opens;  // the accounts are decrypted as well
  } cases[] = {
      // Record 1's slot grows over record 2's header, which follows it.
      {"overlapping slots", [&](auto& b) { PutWordAt(b, at.slots[1], Word(b, at.slots[1]) + 16); },
       "overlapping-slots", at.slots[2], 2, true},
      {"a shared slot", [&](auto& b) { PutWordAt(b, at.Entry(3), static_cast<uint32_t>(at.slots[2])); },
       "shared-slot", at.slots[2], 3, true},
      {"a pointer into the header area", [&](auto& b) { PutWordAt(b, at.Entry(2), 100); },
       "pointer-into-header", at.Entry(2), 2, false},
      {"a pointer past dataEnd",
       [&](auto& b) { PutWordAt(b, at.Entry(2), static_cast<uint32_t>(at.dataEnd)); },
       "pointer-past-data-end", at.Entry(2), 2, false},
      {"a dead slot referenced", [&](auto& b) { PutWordAt(b, at.slots[2] + 4, 1); }, "dead-slot-referenced",
       at.slots[2] + 4, 2, false},
      {"an unterminated category name",
       [&](auto& b) { b.replace(kArea + 2, 16, kHostileName); },
       "unterminated-category-name",
       kArea + 2,
       {},
       true},
      {"a duplicate category name",
       [&](auto& b) { b.replace(playName, 5, std::string("Work\0", 5)); },
       "duplicate-category-name",
       playName,
       {},
       true},
      {"an account in an unnamed category", [&](auto& b) { PutWordAt(b, at.Prefix(2) + 13, 9); },
       "unnamed-category", at.Prefix(2) + 13, 2, true},
      {"a bad status", [&](auto& b) { PutWordAt(b, at.Prefix(2) + 5, 9); }, "bad-status", at.Prefix(2) + 5, 2,
       true},
      {"duplicate record IDs", [&](auto& b) { b.replace(at.Prefix(2), 5, b.substr(at.Prefix(1), 5)); },
       "duplicate-record-id", at.slots[2], 2, true},
      // The entry count of record 0's preferences, far past its bytes.
      {"preferences that do not parse", [&](auto& b) { PutWordAt(b, at.Prefix(0) + 8, 0x7FFFFFFF); },
       "bad-preferences", at.slots[0], 0, true},
      // The last byte of the file is the last record's stored digest.
      {"a digest failure", [&](auto& b) { b.back() = static_cast<char>(b.back() ^ 0x5A); }, "digest-mismatch",
       at.slots[last], last, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = sound_;
    c.damage(bytes);
    WriteWhole(Db(), bytes);
    JsonValue json;
    const CliResult r = Check(7, json);
    const std::string where = WhereLine(c.kind, c.offset, c.record);
    EXPECT_NE(r.out.find(where), std::string::npos) << where << "\n" << r.out;
    EXPECT_NE(r.out.find(c.opens ? " accounts checked, " : "the accounts could not be decrypted"),
              std::string::npos)
        << r.out;
    const JsonValue* finding = FindInJson(json, c.kind, c.offset);
    ASSERT_NE(finding, nullptr) << c.kind;
    EXPECT_EQ(finding->Has("record"), c.record.has_value());
    if (c.record) {
      EXPECT_EQ((*finding)["record"].Integer(), *c.record);
    }
    EXPECT_FALSE((*finding)["text"].text.empty());
    EXPECT_EQ(json["accountsDecrypted"].boolean, c.opens);
    EXPECT_EQ(json["faults"].Integer(), static_cast<int64_t>(json["findings"].items.size()));
  }
}

TEST_F(CheckTest, AFindingOnAnAccountCarriesItsRecordIdAndNothingDecrypted) {
  const Layout at(sound_);
  const uint32_t last = at.LastInFile();
  std::string bytes = sound_;
  bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
  WriteWhole(Db(), bytes);
  JsonValue json;
  const CliResult r = Check(7, json);
  const uint32_t recordId = Word(bytes, at.Prefix(last));
  const JsonValue* finding = FindInJson(json, "digest-mismatch", at.slots[last]);
  ASSERT_NE(finding, nullptr);
  EXPECT_EQ((*finding)["recordId"].Integer(), recordId);
  EXPECT_EQ((*finding)["desktopId"].type, JsonValue::Type::kBool);
  EXPECT_NE(r.out.find("record ID " + std::to_string(recordId) + ": "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 accounts checked, 1 fault\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Zulu"), std::string::npos);
}

TEST_F(CheckTest, ControlBytesOfACategoryNameReachTheTerminalEscaped) {
  std::string bytes = sound_;
  ASSERT_EQ(kHostileName.size(), 16u);
  bytes.replace(kArea + 2, 16, kHostileName);
  WriteWhole(Db(), bytes);
  JsonValue json;
  const CliResult r = Check(7, json);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find('\x07'), std::string::npos);
  EXPECT_NE(r.out.find("Unfiled\\x1b]0;pwn\\x07x\""), std::string::npos) << r.out;
  const JsonValue* finding = FindInJson(json, "unterminated-category-name", kArea + 2);
  ASSERT_NE(finding, nullptr);
  EXPECT_NE((*finding)["text"].text.find(kHostileName), std::string::npos);
}

TEST_F(CheckTest, AReadOnlyFileInAReadOnlyFolderIsCheckedAndLeftAlone) {
  // The folder is made writable again for its removal, however the test ends.
  struct Writable {
    std::string folder;
    ~Writable() { chmod(folder.c_str(), 0700); }
  } restore{dir_.File("")};
  ASSERT_EQ(chmod(Db().c_str(), 0400), 0);
  ASSERT_EQ(chmod(dir_.File("").c_str(), 0500), 0);
  const auto names = dir_.Names();
  JsonValue json;
  // The runner's own files exist already and stay writable; the folder
  // gains no new name.
  const CliResult r = Check(0, json);
  EXPECT_EQ(dir_.Names(), names);
  EXPECT_NE(r.out.find("3 accounts checked, 0 faults"), std::string::npos) << r.err;
}

TEST_F(CheckTest, WhatAHotSyncLeftToDoIsReportedNotDone) {
  std::filesystem::remove(Db());
  BuildHandheldDatabase(Db(), "correct horse",
                        {{"B", "b", "0ldPass", true, false}, {"A", "a", "", false, true}});
  JsonValue json;
  // B is still under the old passphrase: its digest fails until an update.
  const CliResult r = Check(7, json);
  EXPECT_NE(r.out.find("pending after a HotSync: a re-sort"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pending after a HotSync: a passphrase update"), std::string::npos) << r.out;
  EXPECT_TRUE(json["pending"]["resort"].boolean);
  EXPECT_TRUE(json["pending"]["passphraseUpdate"].boolean);
  ASSERT_EQ(json["findings"].items.size(), 1u);
  EXPECT_EQ(json["findings"].items[0]["kind"].text, "digest-mismatch");
}

}  // namespace
}  // namespace lockwell::testing
