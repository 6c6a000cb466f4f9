/*
 * Checks DatabaseFile both through its API and against the raw bytes of its file. The layout
 * relied on is a 20-byte head (eight magic bytes, then four-byte header size, index block offset
 * and data end), the caller's header, and index blocks holding a capacity, a flag word, a count
 * and four bytes of slot offset per record; each record slot starts with its total length and a
 * dead flag. Changes are copy-on-write: new slots go at the data end, the index flips between two
 * blocks, old slots are marked dead with their data zeroed, and a full index moves to a block of
 * double capacity. Other tests cover compaction and its .bak copy, the recover copy kept while
 * open, refusals on closed, doubly opened or malformed files, and how ReportIoError refines open
 * failures by errno.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <regex>

#include "DatabaseFileFixture.h"
#include "storage/DatabaseFile.h"
#include "storage/ModuleRegistry.h"

namespace lockwell {
namespace {

using namespace lockwell::testing;

// Compared byte for byte with the first eight bytes of every file the tests create or compact.
const std::string kMagic("\x8D\x31\x0B\xDC\x3C\xE7\x7B\x0A", 8);

class DatabaseFileTest : public ::testing::Test {
 protected:
  // Creates `db.lwdb` with `records` and opens it again.
  std::unique_ptr<DatabaseFile> OpenWith(const std::vector<std::string>& records, uint32_t headerSize = 0) {
    MakeDatabase(path_, records, headerSize);
    uint32_t size = 0;
    // The returned object holds the file, so a test must reset it before opening the path again or
    // the second open is refused.
    auto db = std::make_unique<DatabaseFile>(errors_, path_, DatabaseFile::kOpenExisting, size);
    EXPECT_TRUE(db->IsOpen()) << errors_.Summary();
    return db;
  }

  TempDir dir_;
  std::string path_ = dir_.File("db.lwdb");
  ErrorList errors_;
};

TEST_F(DatabaseFileTest, NewFileHasTheFixedLayout) {
  // Zero, a size that is not a multiple of four, and a larger header.
  for (uint32_t headerSize : {0u, 5u, 78u}) {
    SCOPED_TRACE(headerSize);
    std::string path = dir_.File("new" + std::to_string(headerSize) + ".lwdb");
    uint32_t size = headerSize;
    DatabaseFile db(errors_, path, DatabaseFile::kCreateNew, size);
    ASSERT_TRUE(db.IsOpen()) << errors_.Summary();
    EXPECT_TRUE(db.RecoverPath().empty());

    std::string bytes = ReadWhole(path);
    // 544 is the 20-byte head plus the 12-byte index head plus 128 slots of four bytes; a 5-byte
    // header gives 549.
    ASSERT_EQ(bytes.size(), headerSize + 544);
    EXPECT_EQ(bytes.substr(0, 8), kMagic);
    EXPECT_EQ(Word(bytes, 8), headerSize);
    // The index block starts right after the head and the header: 98 for a 78-byte header.
    EXPECT_EQ(Word(bytes, 12), 20 + headerSize);
    // With no records yet, the data end is the end of the file.
    EXPECT_EQ(Word(bytes, 16), headerSize + 544);
    EXPECT_EQ(bytes.substr(20, headerSize), std::string(headerSize, '\0'));
    EXPECT_EQ(Word(bytes, 20 + headerSize), 128u);  // capacity
    EXPECT_EQ(Word(bytes, 24 + headerSize), 0u);    // flags
    EXPECT_EQ(Word(bytes, 28 + headerSize), 0u);    // count
    // All 128 slot offsets start at zero.
    EXPECT_EQ(bytes.substr(32 + headerSize), std::string(512, '\0'));
    EXPECT_EQ(db.IndexBlockOffset(), 20 + headerSize);
    EXPECT_EQ(db.Capacity(), 128u);
  }
  // Creating leaves exactly one file per database, with no recover copy beside it.
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"new0.lwdb", "new5.lwdb", "new78.lwdb"}));
  EXPECT_STREQ(DatabaseFile::ModuleNameText(), "Tallmark Database Library");
  EXPECT_EQ(ModuleName(DatabaseFile::ModuleId()), "Tallmark Database Library");
}

TEST_F(DatabaseFileTest, RecordsSurviveReopenWhateverTheirBytes) {
  // Empty, one byte, binary with NUL and 0xFF bytes, and two records above 10 KiB.
  const std::vector<std::string> records = {
      "", "a", std::string("\0\x01\xFF\0", 4), std::string(10240, 'x'), std::string(25000, '\x8D'), "last",
  };
  MakeDatabase(path_, records, 7);
  EXPECT_EQ(RecordsOnDisk(path_), records);
  // An empty record is a bare slot of 8 bytes.
  std::string bytes = ReadWhole(path_);
  // 20 + 7 is where the index block begins for a seven-byte header, and +12 skips its head to the
  // first slot offset.
  uint32_t firstSlot = Word(bytes, 20 + 7 + 12);
  EXPECT_EQ(Word(bytes, firstSlot), 8u);
  EXPECT_EQ(Word(bytes, firstSlot + 4), 0u);
}

TEST_F(DatabaseFileTest, ReadRecordStartGivesAtMostTheLimit) {
  // Sizes around the 25-byte prefix and the window's 4 KiB block.
  std::vector<std::string> records;
  // Each size is tried with limits below, at and above it, so every record is cut, matched exactly
  // and read whole.
  for (size_t size : {0, 24, 25, 1015, 1016, 1017, 5000}) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + size);
    records.push_back(data);
  }
  auto db = OpenWith(records);
  for (uint32_t number = 0; number < records.size(); ++number) {
    for (size_t limit : {size_t{0}, size_t{25}, size_t{1016}, size_t{1017}, std::string::npos}) {
      SCOPED_TRACE(::testing::Message() << "record of " << records[number].size() << ", limit " << limit);
      // Preset to "stale" so the check proves the output is replaced, not appended to.
      std::string start = "stale";
      ASSERT_TRUE(db->ReadRecordStart(errors_, number, limit, start)) << errors_.Summary();
      // substr clips to the record, so any limit at or above its size, npos included, expects the
      // whole record.
      EXPECT_TRUE(SameBytes(start, records[number].substr(0, limit)));
    }
  }
  std::string data;
  // A number equal to the record count is already out of range.
  EXPECT_FALSE(db->ReadRecordStart(errors_, static_cast<uint32_t>(records.size()), 25, data));
  EXPECT_TRUE(HasError(errors_, DatabaseFile::kErrRecordNumber, "Invalid record number"));
}

TEST_F(DatabaseFileTest, HeaderIsReadAndWrittenWhole) {
  auto db = OpenWith({"r"}, 6);
  std::string header;
  ASSERT_TRUE(db->ReadHeader(errors_, header));
  EXPECT_EQ(header, std::string(6, '\0'));
  ASSERT_TRUE(db->WriteHeader(errors_, "HEADER"));
  // WriteHeader accepts only the exact size fixed at creation: empty, one byte short and one byte
  // long are all refused.
  for (std::string wrong : {"", "HEADE", "HEADER!"}) {
    ErrorList errors;
    EXPECT_FALSE(db->WriteHeader(errors, wrong));
    EXPECT_TRUE(HasError(errors, DatabaseFile::kErrHeaderSize, "Invalid header size specified!"));
  }
  db.reset();
  uint32_t size = 0;
  DatabaseFile again(errors_, path_, DatabaseFile::kOpenExisting, size);
  // Reopening reports the stored header size through the out parameter.
  EXPECT_EQ(size, 6u);
  ASSERT_TRUE(again.ReadHeader(errors_, header));
  EXPECT_EQ(header, "HEADER");
  EXPECT_EQ(AllRecords(again), std::vector<std::string>{"r"});
}

// A rewrite never touches the bytes the live state uses: the new data goes
// to a new slot at dataEnd, the index to a new block, and only once both
// are live is the old slot marked dead and its bytes zeroed.
TEST_F(DatabaseFileTest, WriteRecordGoesToANewSlotAndKillsTheOldOne) {
  const struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"same length", "abcdef", "ABCDEF"}, {"shorter", "abcdef", "AB"}, {"emptied", "abcdef", ""},
      {"longer", "abcdef", "abcdefg"},     {"from empty", "", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = OpenWith({"first", c.before, "third"});
    const std::string start = ReadWhole(path_);
    const uint32_t oldIndex = db->IndexBlockOffset();
    // Slot offset of record 1: index block start, plus its 12-byte head, plus 4 per preceding
    // record.
    const uint32_t offset = Word(start, oldIndex + 12 + 4);
    const uint32_t dataEnd = db->DataEnd();
    ASSERT_TRUE(db->WriteRecord(errors_, 1, c.after)) << errors_.Summary();
    EXPECT_EQ(AllRecords(*db), (std::vector<std::string>{"first", c.after, "third"}));

    std::string bytes = ReadWhole(path_);
    const uint32_t now = Word(bytes, db->IndexBlockOffset() + 12 + 4);
    // The new slot always lands at the old data end, whether the new data is shorter, equal or
    // longer.
    EXPECT_EQ(now, dataEnd);
    EXPECT_NE(db->IndexBlockOffset(), oldIndex);
    // The word at +4 of an index block is its flag; 1 marks the replaced block.
    EXPECT_EQ(Word(bytes, oldIndex + 4), 1u) << "old index block not marked dead";
    EXPECT_EQ(Word(bytes, offset + 4), 1u) << "old slot not marked dead";
    // Zeros where the old data was: the earlier contents no longer remain readable in the file.
    EXPECT_EQ(bytes.substr(offset + 8, c.before.size()), std::string(c.before.size(), '\0'))
        << "the old version's bytes stay behind";
    // The length word counts the 8-byte prefix: "AB" gives 10, an emptied record 8.
    EXPECT_EQ(Word(bytes, now), 8 + c.after.size());
    EXPECT_EQ(Word(bytes, now + 4), 0u);
    // The file head's index offset and data end track the object's own values.
    EXPECT_EQ(Word(bytes, 12), db->IndexBlockOffset());
    EXPECT_EQ(Word(bytes, 16), db->DataEnd());
    db.reset();
    EXPECT_EQ(RecordsOnDisk(path_), (std::vector<std::string>{"first", c.after, "third"}));
  }
}

// The index alternates between two blocks, so a long run of changes does
// not add an index block per change.
TEST_F(DatabaseFileTest, ChangesReuseTheSpareIndexBlockAndScrubDeletedRecords) {
  auto db = OpenWith({"first", "secret", "third"});
  const uint32_t secretAt = Word(ReadWhole(path_), db->IndexBlockOffset() + 12 + 4);
  ASSERT_TRUE(db->AppendRecord(errors_, "a")) << errors_.Summary();
  const uint32_t firstIndex = db->IndexBlockOffset();
  // Read right after the append, the head names the block now live; it is later expected to be
  // taken up again.
  const uint32_t spare = Word(ReadWhole(path_), 12);
  ASSERT_TRUE(db->DeleteRecord(errors_, 1)) << errors_.Summary();
  const uint32_t secondIndex = db->IndexBlockOffset();
  // The delete writes its index into the other block.
  EXPECT_NE(secondIndex, firstIndex);
  ASSERT_TRUE(db->AppendRecord(errors_, "b")) << errors_.Summary();
  // The third change returns to the first block, so the index flips between two blocks instead of
  // growing.
  EXPECT_EQ(db->IndexBlockOffset(), firstIndex) << "the block given up last time is used again";
  EXPECT_EQ(spare, firstIndex);
  const std::string bytes = ReadWhole(path_);
  // The deleted record's slot is marked dead and its six data bytes zeroed.
  EXPECT_EQ(Word(bytes, secretAt + 4), 1u);
  EXPECT_EQ(bytes.substr(secretAt + 8, 6), std::string(6, '\0')) << "a purged record's bytes stay behind";
  EXPECT_EQ(AllRecords(*db), (std::vector<std::string>{"first", "third", "a", "b"}));
}

TEST_F(DatabaseFileTest, InsertAndDeleteRenumber) {
  auto db = OpenWith({"b", "d"});
  ASSERT_TRUE(db->InsertRecord(errors_, 0, "a"));
  ASSERT_TRUE(db->InsertRecord(errors_, 2, "c"));
  ASSERT_TRUE(db->InsertRecord(errors_, 4, "e"));  // position count appends
  EXPECT_EQ(AllRecords(*db), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  // Slot of record 2 ("c"), captured before it is deleted.
  const uint32_t deadSlot = Word(ReadWhole(path_), db->IndexBlockOffset() + 12 + 4 * 2);
  ASSERT_TRUE(db->DeleteRecord(errors_, 2));
  EXPECT_EQ(Word(ReadWhole(path_), deadSlot + 4), 1u);
  ASSERT_TRUE(db->DeleteRecord(errors_, 0));
  // After removing "c" and then "a" the list is b, d, e, so number 2 is now "e".
  ASSERT_TRUE(db->DeleteRecord(errors_, 2));
  EXPECT_EQ(AllRecords(*db), (std::vector<std::string>{"b", "d"}));
  db.reset();
  EXPECT_EQ(RecordsOnDisk(path_), (std::vector<std::string>{"b", "d"}));
}

TEST_F(DatabaseFileTest, RecordNumbersOutOfRangeAreRefused) {
  auto db = OpenWith({"a", "b"});
  // Each call must fail with exactly one kErrRecordNumber error; insert allows positions up to
  // count, so its first bad value is count + 1, while the others already refuse count.
  struct Case {
    const char* name;
    std::function<bool(ErrorList&)> call;
    const char* text;
  } cases[] = {
      {"read at count",
       [&](ErrorList& e) {
         std::string s;
         return db->ReadRecord(e, 2, s);
       },
       "Invalid record number specified"},
      {"write at count", [&](ErrorList& e) { return db->WriteRecord(e, 2, "x"); },
       "Invalid record number specified"},
      {"insert past count", [&](ErrorList& e) { return db->InsertRecord(e, 3, "x"); },
       "Invalid record specified"},
      {"delete at count", [&](ErrorList& e) { return db->DeleteRecord(e, 2); }, "Invalid record specified"},
      {"read far away",
       [&](ErrorList& e) {
         std::string s;
         // The largest uint32 value must not wrap around to a valid record number.
         return db->ReadRecord(e, 0xFFFFFFFF, s);
       },
       "Invalid record number specified"},
  };
  for (const auto& c : cases) {
    ErrorList errors;
    EXPECT_FALSE(c.call(errors)) << c.name;
    EXPECT_TRUE(HasError(errors, DatabaseFile::kErrRecordNumber, c.text)) << c.name;
    EXPECT_EQ(errors.Size(), 1u) << c.name;
  }
  // Refused calls leave the records as they were.
  EXPECT_EQ(AllRecords(*db), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DatabaseFileTest, The129thInsertMovesTheIndexToADoubledBlock) {
  uint32_t size = 0;
  DatabaseFile db(errors_, path_, DatabaseFile::kCreateNew, size);
  // 128 appends fill the initial capacity exactly.
  for (int i = 0; i < 128; ++i) ASSERT_TRUE(db.AppendRecord(errors_, std::to_string(i)));
  EXPECT_EQ(db.Capacity(), 128u);
  const uint32_t oldBlock = db.IndexBlockOffset();
  const uint32_t formerEnd = db.DataEnd();

  // The 129th record does not fit, so a block of capacity 256 is written at the old data end and
  // the new record's slot follows it.
  ASSERT_TRUE(db.InsertRecord(errors_, 5, "new")) << errors_.Summary();
  std::string bytes = ReadWhole(path_);
  EXPECT_EQ(db.IndexBlockOffset(), formerEnd);
  EXPECT_EQ(Word(bytes, 12), formerEnd);
  EXPECT_EQ(Word(bytes, formerEnd), 256u);      // capacity
  EXPECT_EQ(Word(bytes, formerEnd + 4), 0u);    // live
  EXPECT_EQ(Word(bytes, formerEnd + 8), 129u);  // count
  EXPECT_EQ(Word(bytes, oldBlock + 4), 1u) << "old block not marked replaced";
  // The new record's slot follows the new block.
  EXPECT_EQ(Word(bytes, formerEnd + 12 + 4 * 5), formerEnd + 12 + 4 * 256);
  // That slot plus its 8-byte prefix plus the three bytes of "new".
  EXPECT_EQ(db.DataEnd(), formerEnd + 12 + 4 * 256 + 8 + 3);

  std::vector<std::string> expected;
  for (int i = 0; i < 128; ++i) expected.push_back(std::to_string(i));
  expected.insert(expected.begin() + 5, "new");
  EXPECT_EQ(AllRecords(db), expected);
  db.Close();
  EXPECT_EQ(RecordsOnDisk(path_), expected);
}

TEST_F(DatabaseFileTest, CompactionDropsDeadSpaceAndKeepsOrder) {
  // An empty result, one record, and 130, more than the first block's 128 slots.
  for (int n : {0, 1, 130}) {
    SCOPED_TRACE(n);
    auto db = OpenWith({}, 3);
    ASSERT_TRUE(db->WriteHeader(errors_, "hdr"));
    std::vector<std::string> expected;
    for (int i = 0; i < n + 3; ++i) ASSERT_TRUE(db->AppendRecord(errors_, "record " + std::to_string(i)));
    for (int i = 0; i < n + 3; ++i) expected.push_back("record " + std::to_string(i));
    // Dead space of every kind: deletes, a moved record, a shrunk one.
    ASSERT_TRUE(db->DeleteRecord(errors_, 0));
    ASSERT_TRUE(db->DeleteRecord(errors_, 0));
    expected.erase(expected.begin(), expected.begin() + 2);
    ASSERT_TRUE(db->WriteRecord(errors_, 0, "grown beyond its slot"));
    expected[0] = "grown beyond its slot";
    // With n = 0 only one record is left after the two front deletes, so there is no number 1 to
    // rewrite.
    if (n > 0) {
      ASSERT_TRUE(db->WriteRecord(errors_, 1, "s"));
      expected[1] = "s";
    }
    ASSERT_TRUE(db->DeleteRecord(errors_, static_cast<uint32_t>(expected.size() - 1)));
    expected.pop_back();
    ASSERT_EQ(expected.size(), static_cast<size_t>(n));
    const std::string before = ReadWhole(path_);

    ASSERT_TRUE(db->Compact(errors_)) << errors_.Summary();
    // Compaction first copies the file as it stood to path + ".bak".
    EXPECT_TRUE(SameBytes(ReadWhole(path_ + ".bak"), before));
    // Live records plus 128 free slots: 130 records give 258.
    EXPECT_EQ(db->Capacity(), n + 128u);
    // Compaction leaves no gaps: with n = 1, 20 + 3 + 12 + 4 × 129 = 551, plus 8 + 21 for "grown
    // beyond its slot" makes 580.
    size_t needed = 20 + 3 + 12 + 4 * (n + 128);
    for (const auto& record : expected) needed += 8 + record.size();
    std::string bytes = ReadWhole(path_);
    EXPECT_EQ(bytes.size(), needed);
    EXPECT_EQ(db->DataEnd(), needed);
    // The magic is in place again; a file with zero magic is refused at open.
    EXPECT_EQ(bytes.substr(0, 8), kMagic);
    EXPECT_EQ(bytes.substr(20, 3), "hdr");
    EXPECT_EQ(AllRecords(*db), expected);
    db.reset();
    EXPECT_EQ(RecordsOnDisk(path_), expected);
  }
}

TEST_F(DatabaseFileTest, OperationsOnAClosedObjectFailAndTouchNoFile) {
  // Preset to 99 so the test proves a failed open resets it to 0.
  uint32_t size = 99;
  DatabaseFile db(errors_, path_, DatabaseFile::kOpenExisting, size);  // no such file
  ASSERT_FALSE(db.IsOpen());
  EXPECT_EQ(size, 0u);
  std::string text;
  uint32_t count;
  // Every operation, compaction, backup and restore included, fails with exactly one kErrNotOpen
  // error, and none of them creates a file.
  std::function<bool(ErrorList&)> calls[] = {
      [&](ErrorList& e) { return db.ReadHeader(e, text); },
      [&](ErrorList& e) { return db.WriteHeader(e, ""); },
      [&](ErrorList& e) { return db.GetRecordCount(e, count); },
      [&](ErrorList& e) { return db.ReadRecord(e, 0, text); },
      [&](ErrorList& e) { return db.WriteRecord(e, 0, "x"); },
      [&](ErrorList& e) { return db.InsertRecord(e, 0, "x"); },
      [&](ErrorList& e) { return db.AppendRecord(e, "x"); },
      [&](ErrorList& e) { return db.DeleteRecord(e, 0); },
      [&](ErrorList& e) { return db.Compact(e); },
      [&](ErrorList& e) { return db.BackupToBak(e); },
      [&](ErrorList& e) { return db.RestoreFromBak(e); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    ErrorList errors;
    EXPECT_FALSE(calls[i](errors)) << "call " << i;
    EXPECT_TRUE(HasError(errors, DatabaseFile::kErrNotOpen, "Database not open!")) << "call " << i;
    EXPECT_EQ(errors.Size(), 1u) << "call " << i;
  }
  // Close on an object that never opened returns false.
  EXPECT_FALSE(db.Close());
  EXPECT_TRUE(dir_.Names().empty());
}

TEST_F(DatabaseFileTest, OpeningTwiceIsRefused) {
  auto db = OpenWith({"a"});
  ErrorList errors;
  EXPECT_FALSE(db->Open(errors));
  // Both Open and Create on an already open object fail and leave its state and records untouched.
  EXPECT_FALSE(db->Create(errors, 0, 128, false));
  EXPECT_EQ(errors.Size(), 2u);
  for (const auto& record : errors) {
    EXPECT_EQ(record->Code(), DatabaseFile::kErrAlreadyOpen);
    EXPECT_EQ(record->Detail(), "Database already open!");
  }
  EXPECT_TRUE(db->IsOpen());
  EXPECT_EQ(AllRecords(*db), std::vector<std::string>{"a"});
}

TEST_F(DatabaseFileTest, OpenKeepsARecoverCopyUntilClosed) {
  MakeDatabase(path_, {"one", "two"}, 4);
  const std::string atOpen = ReadWhole(path_);
  uint32_t size = 0;
  DatabaseFile db(errors_, path_, DatabaseFile::kOpenExisting, size);
  ASSERT_TRUE(db.IsOpen());
  EXPECT_EQ(size, 4u);
  const std::string recover = db.RecoverPath();
  // The path with its dots escaped, then two decimal numbers, then ".recover".
  EXPECT_TRUE(std::regex_match(recover, std::regex(std::regex_replace(path_, std::regex("[.]"), "\\.") +
                                                   "\\.[0-9]+\\.[0-9]+\\.recover")))
      << recover;
  ASSERT_TRUE(db.AppendRecord(errors_, "three"));
  // The recover copy keeps the bytes as they were at open, not later changes.
  EXPECT_TRUE(SameBytes(ReadWhole(recover), atOpen));  // the state at open, not now
  EXPECT_EQ(dir_.Names().size(), 2u);

  EXPECT_TRUE(db.Close());
  EXPECT_TRUE(db.RecoverPath().empty());
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"db.lwdb"});
  // A second Close returns false.
  EXPECT_FALSE(db.Close());
}

TEST_F(DatabaseFileTest, NotADatabaseIsRefusedAtOpen) {
  MakeDatabase(path_, {"a"});
  const std::string good = ReadWhole(path_);
  // Parsing stops at the first field it cannot read, so the error names that field: an empty file
  // fails on the magic, 8 bytes on the header size, and 18 bytes cut the data-end word at bytes 16
  // to 19.
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t code;
    const char* text;
  } cases[] = {
      {"zero magic (interrupted compaction)", std::string(8, '\0') + good.substr(8),
       DatabaseFile::kErrBadMagic, "Invalid magic number in database"},
      {"one byte off", "\x8E" + good.substr(1), DatabaseFile::kErrBadMagic,
       "Invalid magic number in database"},
      {"empty file", "", DatabaseFile::kErrRead, "Couldn't read magic number from database file: "},
      {"magic only", good.substr(0, 8), DatabaseFile::kErrRead, "Couldn't read header size from database: "},
      {"cut in the header", good.substr(0, 18), DatabaseFile::kErrRead,
       "Couldn't read database size from database: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWhole(path_, c.bytes);
    ErrorList errors;
    // Preset to 1 so the reset to 0 on refusal is visible.
    uint32_t size = 1;
    DatabaseFile db(errors, path_, DatabaseFile::kOpenExisting, size);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(HasError(errors, c.code, c.text));
    EXPECT_EQ(errors.Size(), 1u) << errors.Summary();
    // A refused file leaves no recover copy and is not modified.
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"db.lwdb"}) << "a recover copy was left";
    EXPECT_TRUE(SameBytes(ReadWhole(path_), c.bytes)) << "a refused file was changed";
  }
}

TEST_F(DatabaseFileTest, MissingFileIsToldApart) {
  uint32_t size = 0;
  // Opening a file that does not exist reports kErrNoSuchFile with the ENOENT text.
  DatabaseFile db(errors_, dir_.File("absent.lwdb"), DatabaseFile::kOpenExisting, size);
  EXPECT_FALSE(db.IsOpen());
  ASSERT_EQ(errors_.Size(), 1u);
  EXPECT_TRUE(errors_.Contains(DatabaseFile::ModuleId(), DatabaseFile::kErrNoSuchFile));
  EXPECT_EQ(errors_.begin()->get()->Detail(),
            std::string("Couldn't open database file: ") + std::strerror(ENOENT));

  ErrorList errors;
  uint32_t headerSize = 0;
  // Creating inside a missing folder is classed the same way as a missing file.
  DatabaseFile inMissingFolder(errors, dir_.File("no/such/folder.lwdb"), DatabaseFile::kCreateNew,
                               headerSize);
  EXPECT_FALSE(inMissingFolder.IsOpen());
  EXPECT_TRUE(HasError(errors, DatabaseFile::kErrNoSuchFile, "Couldn't create new database file: "));
}

// Linux refuses to open an immutable or append-only file for writing with
// EPERM, not EACCES.  Reported as a plain open failure, the user would be
// told to run a HotSync first; as "in use or not readable" they are told to
// fix the file's permissions, which is what such a file needs.
TEST_F(DatabaseFileTest, AnImmutableFileIsReportedAsNotWritableRatherThanAsAnUnexplainedOpenFailure) {
  MakeDatabase(path_, {"a"}, 0);
  const int fd = ::open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // Reading or setting the flag can fail, depending on the file system and the user's privileges;
  // either failure skips the test.
  bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (immutable) {
    flags |= FS_IMMUTABLE_FL;
    immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  if (!immutable) {
    ::close(fd);
    GTEST_SKIP() << "the file system or the user cannot make a file immutable";
  }
  {
    uint32_t size = 0;
    DatabaseFile db(errors_, path_, DatabaseFile::kOpenExisting, size);
    EXPECT_FALSE(db.IsOpen());
  }
  // Cleared again so the file can be changed and deleted after the test.
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  ASSERT_EQ(errors_.Size(), 1u) << errors_.Summary();
  // Exactly one error, with EPERM classed as in use.
  EXPECT_TRUE(HasError(errors_, DatabaseFile::kErrInUse,
                       std::string("Couldn't open database file: ") + std::strerror(EPERM)));
}

// Only open failures are refined: ENOENT becomes kErrNoSuchFile, EACCES and EPERM become
// kErrInUse, and any other errno keeps kErrOpen. Read and write codes stay as given, even with the
// same errno. The detail is the context, ": " and strerror, the module is DatabaseFile's, and the
// line is 0.
TEST(DatabaseFileReportTest, OpenFailuresAreRefinedByErrno) {
  struct Case {
    uint32_t code;
    int error;
    uint32_t reported;
  } cases[] = {
      {DatabaseFile::kErrOpen, ENOENT, DatabaseFile::kErrNoSuchFile},
      {DatabaseFile::kErrOpen, EACCES, DatabaseFile::kErrInUse},
      {DatabaseFile::kErrOpen, EPERM, DatabaseFile::kErrInUse},
      {DatabaseFile::kErrOpen, EISDIR, DatabaseFile::kErrOpen},
      {DatabaseFile::kErrOpen, ENOSPC, DatabaseFile::kErrOpen},
      {DatabaseFile::kErrRead, ENOENT, DatabaseFile::kErrRead},
      {DatabaseFile::kErrWrite, EACCES, DatabaseFile::kErrWrite},
  };
  for (const auto& c : cases) {
    ErrorList errors;
    // Set just before the call, since ReportIoError takes its cause from errno.
    errno = c.error;
    DatabaseFile::ReportIoError(errors, "Context", c.code);
    ASSERT_EQ(errors.Size(), 1u);
    const ErrorRecord& record = **errors.begin();
    EXPECT_EQ(record.Code(), c.reported) << std::hex << c.code << " errno " << std::dec << c.error;
    EXPECT_EQ(record.Detail(), std::string("Context: ") + std::strerror(c.error));
    EXPECT_EQ(record.ModuleId(), DatabaseFile::ModuleId());
    EXPECT_EQ(record.Line(), 0u);
  }
}

}  // namespace
}  // namespace lockwell
