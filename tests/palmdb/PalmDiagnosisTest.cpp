// The Palm scan names what the category block and the record prefixes of a
// file get wrong, where an open would repair or refuse it, and repairs
// nothing itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "PalmFixture.h"
#include "palmdb/PalmDiagnosis.h"

namespace lockwell::palmtest {
namespace {

constexpr uint64_t kArea = 20;         // the header area in the file
// Names are 16 bytes apart, so name n starts at kName + 16 * n.
constexpr uint64_t kName = kArea + 2;  // category name 0
// Byte 276 of the area is where RawHeader::Bytes writes the 4-byte deleted count.
constexpr uint64_t kDeletedCount = kArea + 276;

// Where a finding is expected: a fixed offset, or one relative to the slot
// of its record (the slot header is 8 bytes, then the prefix).
struct Expected {
  const char* kind;
  // An absolute file offset, or, when inSlot is set, a delta from the start of that record's slot;
  // a Raw prefix puts status at 5 and category at 13 past the 8-byte slot header.
  uint64_t offset;
  std::optional<uint32_t> record;
  std::optional<uint32_t> recordId;
  bool inSlot = false;
};
// Needs a record, since FindingsAre looks up that record's slot offset to turn the delta into a
// file offset.
Expected InSlot(const char* kind, uint32_t record, uint64_t delta, std::optional<uint32_t> recordId) {
  return Expected{kind, delta, record, recordId, true};
}

class PalmDiagnosisTest : public ::testing::Test {
 protected:
  // Unfiled, Business, Personal; accounts 1 and 2 live, 3 deleted.
  void SetUp() override {
    header_.names = {"Unfiled", "Business", "Personal"};
    header_.uniqIds = {1, 2, 3};
    header_.deletedCount = 1;
    // Record 0 is the empty one WriteRawDatabase adds, so records_[i] is file record i + 1; record
    // 3 has status 1, which matches deletedCount.
    records_ = {Raw{1, 0, 0, 0, 0, "one"}.Bytes(), Raw{2, 0, 0, 0, 1, "two"}.Bytes(),
                Raw{3, 0, 1, 0, 2, std::string(3, '\0')}.Bytes()};
  }

  // Keeps the file bytes, the record-file scan and the Palm scan of one write together.
  struct Scanned {
    std::string bytes;
    RecordFileDiagnosis file;
    PalmDiagnosis palm;
  };
  std::unique_ptr<Scanned> Scan(const std::string& header) {
    // Removed first so that each scan, called once per case, writes the file afresh.
    std::filesystem::remove(path_);
    WriteRawDatabase(path_, header, records_);
    auto scanned = std::make_unique<Scanned>();
    scanned->bytes = ReadWhole(path_);
    scanned->file = DiagnoseRecordFile(scanned->bytes);
    scanned->palm = DiagnosePalmDatabase(scanned->file);
    return scanned;
  }

  // Matches findings in order against expected, each on kind, file offset, record and ID, and each
  // must carry some text; on a mismatch it lists every finding made.
  static ::testing::AssertionResult FindingsAre(const Scanned& s, const std::vector<Expected>& expected) {
    std::ostringstream found;
    for (const auto& f : s.palm.findings)
      found << "  " << f.kind << " @" << f.offset << " record "
            << (f.record ? std::to_string(*f.record) : "-") << " id "
            << (f.recordId ? std::to_string(*f.recordId) : "-") << ": " << f.text << "\n";
    bool same = s.palm.findings.size() == expected.size();
    for (size_t i = 0; same && i < expected.size(); ++i) {
      const Expected& e = expected[i];
      const DiagnosisFinding& f = s.palm.findings[i];
      // For a slot finding such as the category at 8 + 13, the file offset is that record's slot
      // offset plus 21.
      const uint64_t offset = e.inSlot ? s.file.records.at(*e.record).offset + e.offset : e.offset;
      same = f.kind == e.kind && f.offset == offset && f.record == e.record && f.recordId == e.recordId &&
             !f.text.empty();
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "found:\n" << found.str();
  }

  TempDir dir_;
  std::string path_ = dir_.File("palm.lwdb");
  RawHeader header_;
  std::vector<std::string> records_;
};

TEST_F(PalmDiagnosisTest, ASoundFileHasNoFindingsAndEveryPrefixIsDecoded) {
  const auto s = Scan(header_.Bytes());
  EXPECT_TRUE(FindingsAre(*s, {}));
  // There is one prefix entry per file record, record 0 included, which holds no bytes and so
  // decodes to none.
  ASSERT_EQ(s->palm.prefixes.size(), 4u);
  EXPECT_FALSE(s->palm.prefixes[0]) << "record 0 is not a Palm record";
  for (uint32_t n = 1; n <= 3; ++n) {
    ASSERT_TRUE(s->palm.prefixes[n]);
    EXPECT_EQ(s->palm.prefixes[n]->recordId, n);
  }
  EXPECT_EQ(s->palm.prefixes[3]->status, PalmDatabaseRecord::STATUS_DELETED);
}

// Each case rebuilds the sound file, damages it and expects exactly the listed findings, in order.
TEST_F(PalmDiagnosisTest, EachFaultIsNamedWhereItLies) {
  using Damage = std::function<void(RawHeader&, std::vector<std::string>&)>;
  const struct Case {
    const char* name;
    Damage damage;
    std::vector<Expected> findings;
  } cases[] = {
      {"a name filling its 16 bytes",
       [](auto& h, auto&) { h.names[1] = "BusinessAccounts"; },
       {{"unterminated-category-name", kName + 16, {}, {}}}},
      {"two categories of one name",
       [](auto& h, auto&) { h.names[2] = "Business"; },
       {{"duplicate-category-name", kName + 32, {}, {}}}},
      // An open cuts the first to 15 characters, the second's name.
      {"a name that is another once cut",
       [](auto& h, auto&) {
         // The 16-byte name has no terminator, and cut to 15 characters it equals name 2, so both
         // findings appear, the duplicate on the later name.
         h.names = {"Unfiled", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO"};
       },
       {{"unterminated-category-name", kName + 16, {}, {}}, {"duplicate-category-name", kName + 32, {}, {}}}},
      {"names that differ in case only are two", [](auto& h, auto&) { h.names[2] = "business"; }, {}},
      {"a live account in a category without a name",
       [](auto&, auto& r) { r[1] = Raw{2, 0, 0, 0, 5, "two"}.Bytes(); },
       {InSlot("unnamed-category", 2, 8 + 13, 2)}},
      {"a deleted account may keep a freed category",
       [](auto&, auto& r) { r[2] = Raw{3, 0, 1, 0, 9, std::string(3, '\0')}.Bytes(); },
       {}},
      {"a category number past 15",
       [](auto&, auto& r) { r[0] = Raw{1, 0, 0, 0, 16, "one"}.Bytes(); },
       {InSlot("bad-category", 1, 8 + 13, 1)}},
      {"an unknown status",
       [](auto&, auto& r) { r[1] = Raw{2, 0, 4, 0, 1, "two"}.Bytes(); },
       {InSlot("bad-status", 2, 8 + 5, 2)}},
      {"two accounts with one record ID",
       [](auto&, auto& r) { r[1] = Raw{1, 0, 0, 0, 1, "two"}.Bytes(); },
       {InSlot("duplicate-record-id", 2, 0, 1)}},
      {"the same number as a desktop ID is another key",
       [](auto&, auto& r) { r[1] = Raw{1, 1, 0, 0, 1, "two"}.Bytes(); },
       {}},
      // Without every prefix the deleted records cannot be counted.
      {"an account shorter than its prefix",
       [](auto& h, auto& r) {
         // Ten bytes is short of the 25-byte prefix (4+1+4+4+4+8); the deleted count of 5 draws no
         // mismatch finding because record 2 yields no prefix.
         r[1] = std::string(10, 'x');
         h.deletedCount = 5;
       },
       {InSlot("record-too-short", 2, 0, {})}},
      {"a deleted count that disagrees",
       [](auto& h, auto&) { h.deletedCount = 2; },
       {{"deleted-count-mismatch", kDeletedCount, {}, {}}}},
      {"faults of several records, in file order",
       [](auto&, auto& r) {
         // Status 7 and the unnamed category 3 both fall on record 1, and they are listed status
         // first, in offset order.
         r[0] = Raw{1, 0, 7, 0, 3, "one"}.Bytes();
         // Record 3 is deleted, yet its ID 1 still clashes with record 1's.
         r[2] = Raw{1, 0, 1, 0, 2, std::string(3, '\0')}.Bytes();
       },
       {InSlot("bad-status", 1, 8 + 5, 1), InSlot("unnamed-category", 1, 8 + 13, 1),
        InSlot("duplicate-record-id", 3, 0, 1)}},
  };
  for (const Case& c : cases) {
    // The fixture is reused across cases, so its header and records are reset before each damage;
    // otherwise the faults would pile up.
    SetUp();
    c.damage(header_, records_);
    const auto s = Scan(header_.Bytes());
    EXPECT_TRUE(FindingsAre(*s, c.findings)) << c.name;
  }
}

TEST_F(PalmDiagnosisTest, AHeaderAreaTooSmallForTheCategoryBlock) {
  // A 100-byte area is short of the 284 bytes the category block spans.
  const auto s = Scan(std::string(100, '\0'));
  EXPECT_TRUE(FindingsAre(*s, {{"header-area-too-small", 8, {}, {}}}));
}

TEST_F(PalmDiagnosisTest, RecordsTheRecordFileCannotHandOnAreLeftToItsFindings) {
  WriteRawDatabase(path_, header_.Bytes(), records_);
  std::string bytes = ReadWhole(path_);
  RecordFileDiagnosis file = DiagnoseRecordFile(bytes);
  // Record 0 plus the three accounts.
  ASSERT_EQ(file.records.size(), 4u);
  // Record 2's slot flagged dead: its ID is not counted, nor the deleted
  // records (record 3 could be one more).
  bytes.replace(file.records[2].offset + 4, 4, Le32(1));
  // Rescanned after the patch so the record file sees record 2's slot as dead.
  file = DiagnoseRecordFile(bytes);
  PalmDiagnosis palm = DiagnosePalmDatabase(file);
  // The kind is streamed only when the check fails, so front() is never reached on an empty list.
  EXPECT_TRUE(palm.findings.empty()) << palm.findings.front().kind;
  EXPECT_FALSE(palm.prefixes.at(2));
  EXPECT_TRUE(palm.prefixes.at(3));
}

}  // namespace
}  // namespace lockwell::palmtest
