// A database file is not trusted: broken sizes and offsets are refused as a
// corrupt database, never followed outside the file or the buffers.
#include <gtest/gtest.h>

#include <functional>

#include "DatabaseFileFixture.h"
#include "storage/DatabaseFile.h"

namespace lockwell {
namespace {

using namespace lockwell::testing;
using namespace lockwell::testing::sample;

// Every test starts from the sample file of MakeDatabase(path_, kSampleRecords, 4) and damages it
// by one word or by its length, so each case's offsets come from the sample constants.
class DatabaseFileCorruptTest : public ::testing::Test {
 protected:
  // Checks that the file really has the sample layout before any test damages it; if MakeDatabase
  // ever lays the file out differently, tests fail here instead of overwriting the wrong bytes.
  void SetUp() override {
    MakeDatabase(path_, kSampleRecords, 4);
    const std::string bytes = ReadWhole(path_);
    ASSERT_EQ(bytes.size(), kDataEnd);
    ASSERT_EQ(Word(bytes, kOffsets), kSlot0);
    ASSERT_EQ(Word(bytes, kOffsets + 4), kSlot1);
    ASSERT_EQ(Word(bytes, kOffsets + 8), kSlot2);
  }

  TempDir dir_;
  std::string path_ = dir_.File("db.lwdb");
};

// Each case breaks one structural word that open itself checks. Open must fail with exactly one
// kErrCorrupt whose detail is the whole expected text, leave the damaged bytes alone and create no
// companion file.
TEST_F(DatabaseFileCorruptTest, BrokenStructureIsRefusedAtOpen) {
  // Worked numbers: "index block pointer past the data" puts the index at 575, and 575 + 12 = 587
  // is past dataEnd 586; "capacity past the data" needs 24 + 12 + 4 * 200 = 836 bytes; 0xFFFFFFFF
  // and 0xFFFFFFFC cases make 32-bit sums wrap, so the checks must not add in 32 bits.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    const char* text;
  } cases[] = {
      {"dataEnd past the end of the file", [](auto& p) { CorruptWord(p, 16, kDataEnd + 1); },
       "Database size is past the end of the file!  Database corrupt!"},
      {"file cut inside the records", [](auto& p) { Truncate(p, kDataEnd - 3); },
       "Database size is past the end of the file!  Database corrupt!"},
      {"file cut inside the index", [](auto& p) { Truncate(p, 100); },
       "Database size is past the end of the file!  Database corrupt!"},
      {"header area past the data", [](auto& p) { CorruptWord(p, 8, kDataEnd); },
       "Header area is past the end of the data!  Database corrupt!"},
      {"header area of 4 GiB", [](auto& p) { CorruptWord(p, 8, 0xFFFFFFFF); },
       "Header area is past the end of the data!  Database corrupt!"},
      {"index block inside the header area", [](auto& p) { CorruptWord(p, 12, 20); },
       "Index block is outside the data!  Database corrupt!"},
      {"index block pointer past the data", [](auto& p) { CorruptWord(p, 12, kDataEnd - 11); },
       "Index block is outside the data!  Database corrupt!"},
      {"index block pointer near 4 GiB", [](auto& p) { CorruptWord(p, 12, 0xFFFFFFFC); },
       "Index block is outside the data!  Database corrupt!"},
      {"capacity past the data", [](auto& p) { CorruptWord(p, kIndex, 200); },
       "Index block is past the end of the data!  Database corrupt!"},
      {"capacity of 4 billion", [](auto& p) { CorruptWord(p, kIndex, 0xFFFFFFFF); },
       "Index block is past the end of the data!  Database corrupt!"},
      {"index block marked replaced", [](auto& p) { CorruptWord(p, kIndex + 4, 1); },
       "Index block is deleted!  Database corrupt!"},
      {"count above capacity", [](auto& p) { CorruptWord(p, kIndex + 8, 129); },
       "Index block holds more records than it has room for!  Database corrupt!"},
      {"count of 4 billion", [](auto& p) { CorruptWord(p, kIndex + 8, 0xFFFFFFFF); },
       "Index block holds more records than it has room for!  Database corrupt!"},
      {"record pointer at dataEnd", [](auto& p) { CorruptWord(p, kOffsets + 4, kDataEnd); },
       "Record pointer is outside the data!  Database corrupt!"},
      {"record pointer whose slot header passes dataEnd",
       [](auto& p) { CorruptWord(p, kOffsets + 8, kDataEnd - 7); },
       "Record pointer is outside the data!  Database corrupt!"},
      {"record pointer near 4 GiB", [](auto& p) { CorruptWord(p, kOffsets, 0xFFFFFFFC); },
       "Record pointer is outside the data!  Database corrupt!"},
      {"record pointer into the file header", [](auto& p) { CorruptWord(p, kOffsets, 8); },
       "Record pointer is outside the data!  Database corrupt!"},
      {"record pointer at the index block", [](auto& p) { CorruptWord(p, kOffsets + 4, kIndex); },
       "Record pointer is inside the index block!  Database corrupt!"},
      {"slot header ending inside the index block", [](auto& p) { CorruptWord(p, kOffsets + 4, kSlot0 - 1); },
       "Record pointer is inside the index block!  Database corrupt!"},
  };
  const std::string good = ReadWhole(path_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the good bytes every round so that one case's damage never leaks into the next.
    WriteWhole(path_, good);
    c.damage(path_);
    // Snapshot of the damaged file, compared after the failed open to prove open neither repaired
    // nor rewrote it.
    const std::string damaged = ReadWhole(path_);
    ErrorList errors;
    // Starts at 1, not 0, so the check below proves a failed open sets the header size to 0.
    uint32_t size = 1;
    DatabaseFile db(errors, path_, DatabaseFile::kOpenExisting, size);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(size, 0u);
    ASSERT_EQ(errors.Size(), 1u) << errors.Summary();
    EXPECT_EQ(errors.begin()->get()->Code(), DatabaseFile::kErrCorrupt);
    EXPECT_EQ(errors.begin()->get()->Detail(), c.text);
    EXPECT_TRUE(SameBytes(ReadWhole(path_), damaged));
    // No recover copy, .bak or other file may be left behind by a refused open.
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"db.lwdb"});
  }
}

// Damage to record 1's slot header is not seen at open; it must be refused by each call that
// reaches record 1. For "size one past dataEnd" the size is 586 - 561 + 1 = 26, so the slot would
// end at 587.
TEST_F(DatabaseFileCorruptTest, BrokenRecordIsRefusedWhenReached) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    const char* text;
  } cases[] = {
      {"slot marked dead", [](auto& p) { CorruptWord(p, kSlot1 + 4, 1); },
       "Record marked as deleted!  Database corrupt!"},
      {"size 0", [](auto& p) { CorruptWord(p, kSlot1, 0); },
       "Record size is smaller than its own header!  Database corrupt!"},
      {"size 7", [](auto& p) { CorruptWord(p, kSlot1, 7); },
       "Record size is smaller than its own header!  Database corrupt!"},
      {"size one past dataEnd", [](auto& p) { CorruptWord(p, kSlot1, kDataEnd - kSlot1 + 1); },
       "Record is past the end of the data!  Database corrupt!"},
      {"size of 4 GiB", [](auto& p) { CorruptWord(p, kSlot1, 0xFFFFFFFF); },
       "Record is past the end of the data!  Database corrupt!"},
  };
  const std::string good = ReadWhole(path_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWhole(path_, good);
    c.damage(path_);
    const std::string damaged = ReadWhole(path_);
    ErrorList errors;
    uint32_t size = 0;
    DatabaseFile db(errors, path_, DatabaseFile::kOpenExisting, size);
    ASSERT_TRUE(db.IsOpen()) << errors.Summary();

    // A sentinel value, so the test can tell that a failed read leaves the caller's string
    // untouched.
    std::string data = "unchanged";
    ErrorList readErrors, writeErrors, compactErrors;
    EXPECT_FALSE(db.ReadRecord(readErrors, 1, data));
    EXPECT_EQ(data, "unchanged");
    EXPECT_TRUE(HasError(readErrors, DatabaseFile::kErrCorrupt, c.text));
    // Writing is refused too, so a broken slot is never used as the place for new bytes.
    EXPECT_FALSE(db.WriteRecord(writeErrors, 1, "x"));
    EXPECT_TRUE(HasError(writeErrors, DatabaseFile::kErrCorrupt, c.text));
    // Compaction reads every record before it changes anything.
    EXPECT_FALSE(db.Compact(compactErrors));
    EXPECT_TRUE(HasError(compactErrors, DatabaseFile::kErrCorrupt, c.text));
    EXPECT_TRUE(SameBytes(ReadWhole(path_), damaged));

    // The undamaged records stay readable, and deleting the broken one only drops its pointer;
    // after closing, the file holds just alpha and gamma.
    ErrorList errors2;
    ASSERT_TRUE(db.ReadRecord(errors2, 0, data));
    EXPECT_EQ(data, "alpha");
    ASSERT_TRUE(db.ReadRecord(errors2, 2, data));
    EXPECT_EQ(data, "gamma");
    ASSERT_TRUE(db.DeleteRecord(errors2, 1)) << errors2.Summary();
    EXPECT_EQ(AllRecords(db), (std::vector<std::string>{"alpha", "gamma"}));
    db.Close();
    EXPECT_EQ(RecordsOnDisk(path_), (std::vector<std::string>{"alpha", "gamma"}));
  }
}

// 128 records fill the capacity of 128 exactly, so appending r128 makes the index grow.
TEST_F(DatabaseFileCorruptTest, SlotReachingIntoTheIndexBlockIsNeverWritten) {
  // After growing, the live index follows the record slots; stretch the
  // last slot before it over the block.
  std::vector<std::string> records;
  for (int i = 0; i < 128; ++i) records.push_back(std::string("r").append(std::to_string(i)));
  MakeDatabase(path_, records);
  {
    ErrorList grow;
    uint32_t size = 0;
    DatabaseFile db(grow, path_, DatabaseFile::kOpenExisting, size);
    ASSERT_TRUE(db.AppendRecord(grow, "r128")) << grow.Summary();
  }
  std::string bytes = ReadWhole(path_);
  const uint32_t index = Word(bytes, 12);
  // Pointer of record 127, the 128th word after the 12-byte block header.
  const uint32_t slot = Word(bytes, index + 12 + 4 * 127);
  ASSERT_LT(slot, index);
  // The new size makes the slot end at index + 8, eight bytes into the index block's header.
  CorruptWord(path_, slot, index - slot + 8);
  const std::string damaged = ReadWhole(path_);

  ErrorList errors;
  uint32_t size = 0;
  DatabaseFile db(errors, path_, DatabaseFile::kOpenExisting, size);
  ASSERT_TRUE(db.IsOpen()) << errors.Summary();
  std::string data;
  EXPECT_FALSE(db.ReadRecord(errors, 127, data));
  // A payload of index - slot bytes plus the 8-byte slot header would fit the stretched slot
  // exactly, so an in-place write would land on the index block.
  EXPECT_FALSE(db.WriteRecord(errors, 127, std::string(index - slot, 'x')));
  // Exactly one error each from the read and the write, both naming the overlap.
  EXPECT_EQ(errors.Size(), 2u);
  for (const auto& record : errors)
    EXPECT_EQ(record->Detail(), "Record overlaps the index block!  Database corrupt!");
  EXPECT_TRUE(SameBytes(ReadWhole(path_), damaged));
  // The index block is still intact: the record after it reads back as before.
  ASSERT_TRUE(db.ReadRecord(errors, 128, data));
  EXPECT_EQ(data, "r128");
}

// Hand-built file with no header area, the index block at 20 and dataEnd at 32: the 12-byte block
// with capacity, flags and count all 0, and no offset slots.
TEST_F(DatabaseFileCorruptTest, ZeroCapacityIndexStillGrows) {
  // An empty index block of capacity 0 is well formed; the first insert
  // must give it room rather than write past it.
  WriteWhole(path_, std::string("\x8D\x31\x0B\xDC\x3C\xE7\x7B\x0A", 8) + Le32(0) + Le32(20) + Le32(32) +
                        Le32(0) + Le32(0) + Le32(0));
  ErrorList errors;
  uint32_t size = 0;
  {
    DatabaseFile db(errors, path_, DatabaseFile::kOpenExisting, size);
    ASSERT_TRUE(db.IsOpen()) << errors.Summary();
    // With capacity 0 even the first append has no free slot, so it must grow the block first.
    ASSERT_TRUE(db.AppendRecord(errors, "first")) << errors.Summary();
    ASSERT_TRUE(db.AppendRecord(errors, "second")) << errors.Summary();
    // After two appends the block has room for at least both records.
    EXPECT_GE(db.Capacity(), 2u);
  }
  // Reopening from disk proves that both records and the grown index were written, not just kept
  // in memory.
  EXPECT_EQ(RecordsOnDisk(path_), (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace lockwell
