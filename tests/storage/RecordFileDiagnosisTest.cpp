// The record-file scan names every structural fault of a damaged file by
// kind, offset and record, without stopping at the first, and hands on only
// the records whose slots can be read.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

#include "DatabaseFileFixture.h"
#include "storage/RecordFileDiagnosis.h"

namespace lockwell {
namespace {

using namespace lockwell::testing;

using namespace lockwell::testing::sample;

// One finding a case wants; `record` is empty for faults of the file header, the header area or
// the index block as a whole.
struct Expected {
  const char* kind;
  uint64_t offset;
  std::optional<uint32_t> record;
};

// Lists the findings one per line, with '-' for no record, for the failure message.
std::string Describe(const std::vector<DiagnosisFinding>& findings) {
  std::ostringstream out;
  for (const auto& f : findings)
    out << "  " << f.kind << " @" << f.offset << " record " << (f.record ? std::to_string(*f.record) : "-")
        << ": " << f.text << "\n";
  return out.str();
}

::testing::AssertionResult FindingsAre(const std::vector<DiagnosisFinding>& found,
                                       const std::vector<Expected>& expected) {
  // Equal only when the sizes match and each finding matches at its own position, so the order of
  // the findings is checked too; the text must be non-empty, but its wording is not compared.
  bool same = found.size() == expected.size();
  for (size_t i = 0; same && i < found.size(); ++i)
    same = found[i].kind == expected[i].kind && found[i].offset == expected[i].offset &&
           found[i].record == expected[i].record && !found[i].text.empty();
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "found:\n" << Describe(found);
}

class RecordFileDiagnosisTest : public ::testing::Test {
 protected:
  // The constants of the sample namespace describe these bytes. The two asserts check that the
  // file ends at kDataEnd and that record 2's entry, the third word from kOffsets, points at
  // kSlot2. Together they make every damage land on the field it names.
  void SetUp() override {
    MakeDatabase(dir_.File("db"), kSampleRecords, 4);
    sample_ = ReadWhole(dir_.File("db"));
    ASSERT_EQ(sample_.size(), kDataEnd);
    ASSERT_EQ(Word(sample_, kOffsets + 8), kSlot2);
  }

  // The sample with its index block moved to the end of the data, as the
  // commits of a used file leave it: the records then lie before the block.
  std::string IndexAtEnd() const {
    // Appends a copy of the block's 12-byte head and its 128 entries, points the index word at 12
    // to the old end, and moves dataEnd at 16 to the new length; the old block stays where it was,
    // unreferenced and unchanged.
    std::string bytes = sample_;
    bytes += sample_.substr(kIndex, 12 + 4 * 128);
    PutWordAt(bytes, 12, kDataEnd);
    PutWordAt(bytes, 16, static_cast<uint32_t>(bytes.size()));
    return bytes;
  }

  TempDir dir_;
  std::string sample_;
};

TEST_F(RecordFileDiagnosisTest, ASoundFileHasNoFindingsAndEveryRecordIsReadable) {
  // Both layouts must be sound: no findings, a 4-byte header area, and all three records readable
  // at their slots with their texts.
  for (const std::string& bytes : {sample_, IndexAtEnd()}) {
    const RecordFileDiagnosis d = DiagnoseRecordFile(bytes);
    EXPECT_TRUE(FindingsAre(d.findings, {}));
    EXPECT_TRUE(d.headerAreaReadable);
    EXPECT_EQ(d.headerArea.size(), 4u);
    ASSERT_TRUE(d.indexRead);
    EXPECT_EQ(d.count, 3u);
    ASSERT_EQ(d.records.size(), 3u);
    const char* texts[] = {"alpha", "beta", "gamma"};
    const uint32_t slots[] = {kSlot0, kSlot1, kSlot2};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(d.records[i].readable);
      EXPECT_EQ(d.records[i].offset, slots[i]);
      EXPECT_EQ(d.records[i].data, texts[i]);
    }
  }
}

// Each case damages one word, or the length, of a fresh sample and lists the findings in order,
// plus the readable flag of each record handed on. An empty readable list means no records were
// handed on, as when the header is cut short or the index block lies outside the data. Findings
// lie at the damaged word, except overlap and sharing findings, which name the slot reached and
// the later record. With kSlot0's size set to 20, the finding lies at kSlot1 for record 1, and all
// three records stay readable.
TEST_F(RecordFileDiagnosisTest, EachFaultIsNamedWhereItLies) {
  using Damage = std::function<void(std::string&)>;
  const struct Case {
    const char* name;
    Damage damage;
    std::vector<Expected> findings;
    // One flag per record handed on, in index order. A pointer of 22 falls between the 20-byte
    // file header and the header area's end at 24, so only record 1 is unreadable. A pointer of
    // 0xFFFFFFFC or a size of 0xFFFFFFFF must come out as past dataEnd rather than wrap to a small
    // offset. A count of 129 over the capacity of 128 is named, yet all three records are still
    // read.
    std::vector<bool> readable;  // of the records handed on
  } cases[] = {
      {"file shorter than its header", [](auto& b) { b.resize(10); }, {{"file-header-cut-short", 0, {}}}, {}},
      {"bad magic", [](auto& b) { b[3] ^= 1; }, {{"bad-magic", 0, {}}}, {true, true, true}},
      {"dataEnd past the file",
       [](auto& b) { PutWordAt(b, 16, kDataEnd + 1); },
       {{"data-end-past-file", 16, {}}},
       {true, true, true}},
      {"file cut inside the last record",
       [](auto& b) { b.resize(kDataEnd - 3); },
       {{"data-end-past-file", 16, {}}, {"slot-past-file-end", kSlot2, 2}},
       {true, true, false}},
      {"file cut inside the last slot header",
       [](auto& b) { b.resize(kSlot2 + 3); },
       {{"data-end-past-file", 16, {}}, {"pointer-past-file-end", kOffsets + 8, 2}},
       {true, true, false}},
      {"header area past the data",
       [](auto& b) { PutWordAt(b, 8, kDataEnd); },
       {{"header-area-outside-data", 8, {}}, {"index-block-outside-data", 12, {}}},
       {}},
      {"index block inside the header area",
       [](auto& b) { PutWordAt(b, 12, 20); },
       {{"index-block-outside-data", 12, {}}},
       {}},
      {"index block past the data",
       [](auto& b) { PutWordAt(b, 12, kDataEnd - 11); },
       {{"index-block-outside-data", 12, {}}},
       {}},
      {"live index block flagged replaced",
       [](auto& b) { PutWordAt(b, kIndex + 4, 1); },
       {{"index-block-dead", kIndex + 4, {}}},
       {true, true, true}},
      // The larger block reaches over every slot.
      {"capacity past the data",
       [](auto& b) { PutWordAt(b, kIndex, 200); },
       {{"index-block-past-data-end", kIndex, {}},
        {"pointer-into-index", kOffsets, 0},
        {"pointer-into-index", kOffsets + 4, 1},
        {"pointer-into-index", kOffsets + 8, 2}},
       {false, false, false}},
      // The entries end at the first unused one.
      {"count above capacity",
       [](auto& b) { PutWordAt(b, kIndex + 8, 129); },
       {{"count-over-capacity", kIndex + 8, {}}},
       {true, true, true}},
      {"pointer into the file header",
       [](auto& b) { PutWordAt(b, kOffsets + 4, 8); },
       {{"pointer-into-header", kOffsets + 4, 1}},
       {true, false, true}},
      {"pointer into the header area",
       [](auto& b) { PutWordAt(b, kOffsets + 4, 22); },
       {{"pointer-into-header", kOffsets + 4, 1}},
       {true, false, true}},
      {"pointer at dataEnd",
       [](auto& b) { PutWordAt(b, kOffsets + 4, kDataEnd); },
       {{"pointer-past-data-end", kOffsets + 4, 1}},
       {true, false, true}},
      {"slot header across dataEnd",
       [](auto& b) { PutWordAt(b, kOffsets + 8, kDataEnd - 7); },
       {{"pointer-past-data-end", kOffsets + 8, 2}},
       {true, true, false}},
      {"pointer near 4 GiB",
       [](auto& b) { PutWordAt(b, kOffsets, 0xFFFFFFFC); },
       {{"pointer-past-data-end", kOffsets, 0}},
       {false, true, true}},
      {"pointer into the index block",
       [](auto& b) { PutWordAt(b, kOffsets + 4, kIndex + 6); },
       {{"pointer-into-index", kOffsets + 4, 1}},
       {true, false, true}},
      {"slot smaller than its header",
       [](auto& b) { PutWordAt(b, kSlot1, 4); },
       {{"slot-too-small", kSlot1, 1}},
       {true, false, true}},
      {"slot past dataEnd",
       [](auto& b) { PutWordAt(b, kSlot2, 100); },
       {{"slot-past-data-end", kSlot2, 2}},
       {true, true, false}},
      {"slot of 4 GiB",
       [](auto& b) { PutWordAt(b, kSlot0, 0xFFFFFFFF); },
       {{"slot-past-data-end", kSlot0, 0}},
       {false, true, true}},
      {"dead slot referenced",
       [](auto& b) { PutWordAt(b, kSlot1 + 4, 1); },
       {{"dead-slot-referenced", kSlot1 + 4, 1}},
       {true, false, true}},
      {"unknown slot flags",
       [](auto& b) { PutWordAt(b, kSlot1 + 4, 7); },
       {{"bad-slot-flags", kSlot1 + 4, 1}},
       {true, false, true}},
      {"two entries share a slot",
       [](auto& b) { PutWordAt(b, kOffsets + 8, kSlot0); },
       {{"shared-slot", kSlot0, 2}},
       {true, true, false}},
      {"a slot reaches into the next",
       [](auto& b) { PutWordAt(b, kSlot0, 20); },
       {{"overlapping-slots", kSlot1, 1}},
       {true, true, true}},
      // Record 2's slot starts inside record 0's, which is listed after it.
      {"an earlier record's slot covers a later one",
       [](auto& b) { PutWordAt(b, kSlot0, kSlot2 + 13 - kSlot0); },
       {{"overlapping-slots", kSlot1, 1}, {"overlapping-slots", kSlot2, 2}},
       {true, true, true}},
  };
  // A fresh copy per case keeps one case's damage out of the next.
  for (const Case& c : cases) {
    std::string bytes = sample_;
    c.damage(bytes);
    const RecordFileDiagnosis d = DiagnoseRecordFile(bytes);
    EXPECT_TRUE(FindingsAre(d.findings, c.findings)) << c.name;
    std::vector<bool> readable;
    // The readable flags in record order, compared as one vector with the case's list.
    for (const RecordSlotView& record : d.records) readable.push_back(record.readable);
    EXPECT_EQ(readable, c.readable) << c.name;
  }
}

// With the block moved to kDataEnd, the records lie before it; a slot's size may then not carry it
// into the block, and an entry may not point inside the block.
TEST_F(RecordFileDiagnosisTest, ASlotBeforeTheIndexBlockMayNotReachIntoIt) {
  std::string bytes = IndexAtEnd();
  PutWordAt(bytes, kSlot2, 20);  // reaches 7 bytes into the block at 586
  RecordFileDiagnosis d = DiagnoseRecordFile(bytes);
  EXPECT_TRUE(FindingsAre(d.findings, {{"slot-overlaps-index", kSlot2, 2}}));
  EXPECT_FALSE(d.records.at(2).readable);

  bytes = IndexAtEnd();
  // kDataEnd + 12 + 4 is record 1's entry in the moved block, and the finding is reported at that
  // entry, kDataEnd + 16.
  PutWordAt(bytes, kDataEnd + 12 + 4, kDataEnd + 20);  // record 1 inside the block
  d = DiagnoseRecordFile(bytes);
  EXPECT_TRUE(FindingsAre(d.findings, {{"pointer-into-index", kDataEnd + 16, 1}}));
}

// Four faults written out of order come back sorted by offset (0, 16, kOffsets + 4, kSlot2 + 4),
// and the untouched record 0 is still read as alpha despite them.
TEST_F(RecordFileDiagnosisTest, FindingsComeInFileOrderAndTheScanGoesOnPastEachFault) {
  std::string bytes = sample_;
  bytes[0] = 0;                         // magic
  PutWordAt(bytes, kSlot2 + 4, 1);      // record 2 dead
  PutWordAt(bytes, kOffsets + 4, 22);   // record 1 into the header area
  PutWordAt(bytes, 16, kDataEnd + 50);  // dataEnd past the file
  const RecordFileDiagnosis d = DiagnoseRecordFile(bytes);
  EXPECT_TRUE(FindingsAre(d.findings, {{"bad-magic", 0, {}},
                                       {"data-end-past-file", 16, {}},
                                       {"pointer-into-header", kOffsets + 4, 1},
                                       {"dead-slot-referenced", kSlot2 + 4, 2}}));
  ASSERT_EQ(d.records.size(), 3u);
  EXPECT_EQ(d.records[0].data, "alpha");
}

}  // namespace
}  // namespace lockwell
