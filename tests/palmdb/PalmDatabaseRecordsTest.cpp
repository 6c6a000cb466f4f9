/*
 * Tests PalmDatabase's record-level operations on files the fixture writes byte by byte, then
 * checks the results through the database and by rereading the raw file. Record 0 of the file is
 * reserved, so position p is file record p + 1. The tests cover modified and pending scans, live
 * and full counts, a header deleted count taken from the records, and the zeroing of payloads on
 * delete and purge in both the file and its .bak copy. They also cover refused duplicate and zero
 * keys, repair of duplicate keys on open, category scans and how many file reads they make, bounds
 * on positions, and memory staying in line with the file when writes fail.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "PalmFixture.h"
#include "palmdb/PalmDatabase.h"
#include "storage/IoFaults.h"

namespace lockwell::palmtest {
namespace {

using D = PalmDatabase;
using R = PalmDatabaseRecord;

class PalmDatabaseRecordsTest : public PalmTest {
 protected:
  // Every record of `db` in file order, deleted ones included.
  std::vector<StoredRecord> All(PalmDatabase& db) {
    return lockwell::testing::ReadStoredRecords(errors_, db);
  }
  // With includeDeleted false, the count leaves deleted records out. Neither count includes the
  // reserved record 0.
  uint32_t Count(PalmDatabase& db, bool includeDeleted) {
    uint32_t count = 0;
    EXPECT_TRUE(db.GetRecordCount(errors_, includeDeleted, count));
    return count;
  }
};

TEST_F(PalmDatabaseRecordsTest, ReadNextModifiedVisitsEveryChangedRecordOnce) {
  // File records 1-4 hold IDs 1-4 with statuses unchanged, modified, deleted and new. Records 1
  // and 4 carry FLAG_PENDING.
  WriteRawDatabase(path_,
                   {{1, 0, R::STATUS_UNCHANGED, R::FLAG_PENDING, 0, "u"},
                    {2, 0, R::STATUS_MODIFIED, 0, 0, "m"},
                    {3, 0, R::STATUS_DELETED, 0, 0, std::string(1, '\0')},
                    {4, 1, R::STATUS_NEW, R::FLAG_PENDING, 0, "n"}},
                   RawHeader{.deletedCount = 1});
  auto db = Open();
  // Each scan takes k as the last record number seen and searches from k + 1, so starting from 0
  // the pending scan finds record 1.
  struct Scan {
    const char* name;
    std::function<bool(ErrorList&, uint32_t&, R&)> next;
    std::vector<uint32_t> numbers;
    std::string end;
  } scans[] = {
      {"modified",
       [&](ErrorList& e, uint32_t& k, R& r) { return db->ReadNextModified(e, k, r); },
       {2, 3, 4},
       "Could not find next modified record"},
      {"pending",
       [&](ErrorList& e, uint32_t& k, R& r) { return db->ReadNextPending(e, k, r); },
       {1, 4},
       "Could not find next pending record"},
  };
  for (const Scan& scan : scans) {
    SCOPED_TRACE(scan.name);
    std::vector<uint32_t> numbers;
    uint32_t k = 0;
    R record(db.get());
    ErrorList errors;
    while (scan.next(errors, k, record)) {
      EXPECT_EQ(See(record).recordId, k);  // the fixture's IDs equal their record numbers
      numbers.push_back(k);
    }
    // The modified scan covers every status but unchanged, deleted included, giving 2, 3 and 4.
    // The pending scan follows the flag alone, giving 1 and 4.
    EXPECT_EQ(numbers, scan.numbers);
    EXPECT_TRUE(HasDbError(errors, D::kErrNotFound, scan.end));
    // A start past the end, or one that would wrap onto the reserved
    // record, finds nothing either.
    for (uint32_t start : {4u, 0xFFFFFFFFu}) {
      ErrorList more;
      uint32_t from = start;
      // A failed scan leaves k as it was. 4 is the last record, and 0xFFFFFFFF + 1 would wrap to
      // the reserved record 0.
      EXPECT_FALSE(scan.next(more, from, record));
      EXPECT_EQ(from, start);
    }
  }
}

TEST_F(PalmDatabaseRecordsTest, RecordCountLeavesOutTheReservedRecordAndDeletedOnes) {
  // Statuses 0, 1, 2, 1, 3 mean two records are deleted, so 3 of the 5 are live.
  WriteRawDatabase(path_,
                   {{1, 0, 0, 0, 0, "a"},
                    {2, 0, 1, 0, 0, ""},
                    {3, 0, 2, 0, 0, "c"},
                    {4, 0, 1, 0, 0, ""},
                    {5, 0, 3, 0, 0, "e"}},
                   RawHeader{.deletedCount = 2});
  auto db = Open();
  EXPECT_EQ(Count(*db, false), 3u);
  EXPECT_EQ(Count(*db, true), 5u);
}

// An open writes no deletedCount of its own: the counts come from the
// records whatever the header says, and the first change stores the count
// the records show.
TEST_F(PalmDatabaseRecordsTest, AnOpenLeavesTheStoredDeletedCountAndCountsTheRecords) {
  for (uint32_t stored : {0u, 7u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(stored);
    // Two of the three records are deleted whatever the header claims: 0, 7, or a value that would
    // wrap on any increment.
    WriteRawDatabase(path_, {{1, 0, 1, 0, 0, ""}, {2, 0, 0, 0, 0, "b"}, {3, 0, 1, 0, 0, ""}},
                     RawHeader{.deletedCount = stored});
    {
      auto db = Open();
      EXPECT_EQ(Count(*db, false), 1u);
      EXPECT_EQ(Count(*db, true), 3u);
      // Offset 276 of the header holds the deleted count as the fixture wrote it. Opening the file
      // rewrites it neither in memory nor on disk.
      EXPECT_EQ(Word(db->GetHeader(), 276), stored);
      EXPECT_TRUE(db->CheckInvariants());
    }
    EXPECT_EQ(Word(ReadRawDatabase(path_).header, 276), stored);
    {
      auto db = Open();
      // Purging both deleted records is the first change. It stores 0, the count the records show,
      // not the stored value minus 2.
      ASSERT_TRUE(db->PurgeAllDeleted(errors_)) << errors_.Summary();
      EXPECT_EQ(Count(*db, false), 1u);
      EXPECT_EQ(Count(*db, true), 1u);
      EXPECT_TRUE(db->CheckInvariants());
    }
    EXPECT_EQ(Word(ReadRawDatabase(path_).header, 276), 0u);
  }
}

// Adding one at a delete and taking one at a purge would carry a wrong
// count along and make it worse: a purge of a deleted record in a file that
// counts none would wrap it to 0xFFFFFFFF, and deleting a record that is
// deleted already would count it twice.  Whatever reads the live records as
// the records less this count would then miss accounts or find phantoms.
TEST_F(PalmDatabaseRecordsTest, TheDeletedCountIsTakenFromTheRecordsSoItNeitherWrapsNorCountsTwice) {
  // Each case changes a file whose position 0 is already deleted and whose position 1 is live,
  // starting from a given stored count. After the change the count must be 0 when the dead record
  // is purged, even from a stored 0, and 1 when it is deleted again, not 2.
  struct Case {
    const char* name;
    uint32_t stored;
    std::function<bool(PalmDatabase&, ErrorList&)> change;
    uint32_t after;
  } cases[] = {
      {"purge with none counted", 0, [](PalmDatabase& db, ErrorList& e) { return db.PurgeRecordAt(e, 0); },
       0},
      {"purge by ID with none counted", 0,
       [](PalmDatabase& db, ErrorList& e) { return db.PurgeRecordById(e, 1, false); }, 0},
      {"deleted again", 1,
       [](PalmDatabase& db, ErrorList& e) {
         // Reads the already deleted record back and deletes it once more.
         R record(&db);
         return db.ReadRecordAt(e, 0, record) && db.DeleteRecord(e, record);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRawDatabase(path_, {{1, 0, R::STATUS_DELETED, 0, 0, ""}, {2, 0, 0, 0, 0, "b"}},
                     RawHeader{.deletedCount = c.stored});
    {
      auto db = Open();
      ErrorList errors;
      ASSERT_TRUE(c.change(*db, errors)) << errors.Summary();
      EXPECT_EQ(Word(db->GetHeader(), 276), c.after);
      EXPECT_EQ(Count(*db, false), 1u);
      EXPECT_TRUE(db->CheckInvariants());
    }
    // The same count reaches the file once the handle is closed.
    EXPECT_EQ(Word(ReadRawDatabase(path_).header, 276), c.after);
  }
}

TEST_F(PalmDatabaseRecordsTest, DeletingANewRecordPurgesItAndAnUnchangedOneKeepsAZeroedPayload) {
  WriteRawDatabase(path_, {{1, 0, R::STATUS_UNCHANGED, 0, 0, "handheld-secret"},
                           {2, 1, R::STATUS_NEW, 0, 0, "desktop-secret"}});
  {
    auto db = Open();
    R fresh(db.get());
    ASSERT_TRUE(db->ReadRecordById(errors_, 2, true, fresh));
    // Deleting a new record removes it outright: one record is left, the stored count stays 0 and
    // the key is gone.
    ASSERT_TRUE(db->DeleteRecord(errors_, fresh)) << errors_.Summary();
    EXPECT_EQ(Count(*db, true), 1u);
    EXPECT_EQ(Word(db->GetHeader(), 276), 0u);
    EXPECT_FALSE(db->HasRecordId({2, true}));

    R old(db.get());
    ASSERT_TRUE(db->ReadRecordById(errors_, 1, false, old));
    // The unchanged record stays as a deleted slot, leaving a live count of 0 and a header count
    // of 1.
    ASSERT_TRUE(db->DeleteRecord(errors_, old)) << errors_.Summary();
    EXPECT_EQ(Count(*db, true), 1u);
    EXPECT_EQ(Count(*db, false), 0u);
    EXPECT_EQ(Word(db->GetHeader(), 276), 1u);
    EXPECT_TRUE(db->CheckInvariants());
  }
  RawContents raw = ReadRawDatabase(path_);
  ASSERT_EQ(raw.records.size(), 2u);
  // raw.records[0] is the reserved record. The payload is 15 zero bytes, the length of the old
  // secret.
  EXPECT_EQ(raw.records[1], (Raw{1, 0, R::STATUS_DELETED, 0, 0, std::string(15, '\0')}.Bytes()));
  EXPECT_EQ(Word(raw.header, 276), 1u);
  // The ".bak" copy taken before compaction still holds the dead slots:
  // neither payload may be left in them.
  std::string bak = ReadWhole(path_ + ".bak");
  ASSERT_FALSE(bak.empty());
  EXPECT_EQ(bak.find("handheld-secret"), std::string::npos);
  EXPECT_EQ(bak.find("desktop-secret"), std::string::npos);
}

TEST_F(PalmDatabaseRecordsTest, PurgeZeroesThePayloadInTheFileBeforeGivingUpTheSlot) {
  // Each case purges file record 2 (position 1) in a different way, with a status that way
  // accepts. The secret must then be gone from memory, from the file and from its .bak copy.
  struct Case {
    const char* name;
    uint32_t status;
    std::function<bool(PalmDatabase&, ErrorList&)> purge;
  } cases[] = {
      {"by position", R::STATUS_UNCHANGED,
       [](PalmDatabase& db, ErrorList& e) { return db.PurgeRecordAt(e, 1); }},
      {"by ID", R::STATUS_MODIFIED,
       [](PalmDatabase& db, ErrorList& e) { return db.PurgeRecordById(e, 2, false); }},
      {"all deleted", R::STATUS_DELETED,
       [](PalmDatabase& db, ErrorList& e) { return db.PurgeAllDeleted(e); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRawDatabase(
        path_, {{1, 0, 0, 0, 0, "first"}, {2, 0, c.status, 0, 0, "purged-secret"}, {3, 0, 0, 0, 0, "third"}},
        RawHeader{.deletedCount = c.status == R::STATUS_DELETED ? 1u : 0u});
    {
      auto db = Open();
      // ChangeCount rises by exactly one for a purge, whichever way it is called.
      const uint32_t changes = db->ChangeCount();
      ErrorList errors;
      ASSERT_TRUE(c.purge(*db, errors)) << errors.Summary();
      EXPECT_EQ(db->ChangeCount(), changes + 1);
      EXPECT_FALSE(db->HasRecordId({2, false}));
      EXPECT_EQ(All(*db),
                (std::vector<StoredRecord>{{1, false, 0, 0, 0, "first"}, {3, false, 0, 0, 0, "third"}}));
      // The header count is 0 after each purge; in the all-deleted case it was 1 before.
      EXPECT_EQ(Word(db->GetHeader(), 276), 0u);
      EXPECT_TRUE(db->CheckInvariants());
    }
    EXPECT_EQ(ReadWhole(path_ + ".bak").find("purged-secret"), std::string::npos);
    EXPECT_EQ(ReadWhole(path_).find("purged-secret"), std::string::npos);
  }
}

TEST_F(PalmDatabaseRecordsTest, InsertingAKeyThatExistsOrIdZeroFailsAndLeavesTheFileAlone) {
  {
    auto db = Create();
    R first = MakeRecord(db.get(), 5, false, 0, 0, "first");
    ASSERT_TRUE(db->AppendNew(errors_, first, false));
    struct Case {
      uint32_t recordId;
      uint32_t code;
      std::string message;
    } cases[] = {
        {5, D::kErrDuplicateId,
         "Attempt to insert record with duplicate record ID!  Contact support@tallmark.com!"},
        {0, D::kErrInvalidId,
         "Attempt to insert record with invalid record ID!  Contact support@tallmark.com!"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.recordId);
      for (int how = 0; how < 3; ++how) {
        ErrorList errors;
        // how 0 appends, how 1 inserts at position 0 and how 2 inserts before the first live
        // record; every path must refuse.
        R again = MakeRecord(db.get(), c.recordId, false, 0, 0, "second");
        bool ok = how == 0   ? db->AppendNew(errors, again, false)
                  : how == 1 ? db->InsertAt(errors, again, 0, false)
                             : db->InsertBeforeNth(errors, 0, again);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(HasDbError(errors, c.code, c.message));
        // Only the first record remains, so nothing was added even in memory.
        EXPECT_EQ(Count(*db, true), 1u);
      }
    }
    EXPECT_TRUE(db->CheckInvariants());
  }
  // After closing, the file holds the reserved record plus the one account.
  EXPECT_EQ(ReadRawDatabase(path_).records.size(), 2u);
}

TEST_F(PalmDatabaseRecordsTest, DuplicateKeysAreRepairedWithFreshDesktopIdsOnOpen) {
  // records is the raw file, lastDesktopId is the header counter at open, after is the expected
  // record list, and lastAfter is the counter once the repair is done.
  struct Case {
    const char* name;
    std::vector<Raw> records;
    uint32_t lastDesktopId;
    std::vector<StoredRecord> after;
    uint32_t lastAfter;
  } cases[] = {
      {"handheld key twice",
       {{3, 0, 0, 0, 1, "r1"},
        {7, 0, 0, 0, 2, "r2"},
        {4, 1, 2, 0, 1, "r3"},
        {9, 0, 0, 0, 1, "r4"},
        {7, 0, 2, 0, 3, "r5"}},
       4,
       {{3, false, 0, 0, 1, "r1"},
        {5, true, 3, 0, 2, "r2"},
        {4, true, 2, 0, 1, "r3"},
        {9, false, 0, 0, 1, "r4"},
        {6, true, 3, 0, 3, "r5"}},
       6},
      // A damaged counter below an ID in use: the repair skips that ID.
      {"fresh ID already taken",
       {{3, 0, 0, 0, 1, "r1"},
        {7, 0, 0, 0, 2, "r2"},
        {5, 1, 2, 0, 1, "r3"},
        {9, 0, 0, 0, 1, "r4"},
        {7, 0, 2, 0, 3, "r5"}},
       4,
       {{3, false, 0, 0, 1, "r1"},
        {6, true, 3, 0, 2, "r2"},
        {5, true, 2, 0, 1, "r3"},
        {9, false, 0, 0, 1, "r4"},
        {7, true, 3, 0, 3, "r5"}},
       7},
      {"desktop key three times",
       {{2, 1, 0, 0, 0, "a"}, {2, 1, 2, 0, 0, "b"}, {2, 1, 3, 0, 0, "c"}},
       2,
       {{3, true, 3, 0, 0, "a"}, {4, true, 3, 0, 0, "b"}, {5, true, 3, 0, 0, "c"}},
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the first case, handheld key 7 is held at positions 1 and 4. Both holders take fresh
    // desktop IDs from counter 4, becoming 5 and 6 with status 3. Desktop key 4 at position 2
    // keeps status 2, and the counter ends at 6. In the second case desktop ID 5 is in use, so the
    // fresh IDs are 6 and 7. In the third case all three holders of desktop key 2, the first
    // included, become 3, 4 and 5.
    RawHeader header{.deletedCount = 0, .lastDesktopRecordId = c.lastDesktopId};
    WriteRawDatabase(path_, c.records, header);
    {
      ErrorList errors;
      D db(errors, path_, D::kOpenExisting, D::kPalmHeaderSize);
      ASSERT_TRUE(db.IsOpen()) << errors.Summary();
      // The repair is a warning: the open succeeds and HasErrors stays false.
      EXPECT_FALSE(errors.HasErrors()) << errors.Summary();
      EXPECT_TRUE(errors.IsWarning());
      EXPECT_TRUE(
          HasDbError(errors, D::kWarnDuplicateIds,
                     "Duplicate record IDs found in this database!  Attempting to repair! Close "
                     "Lockwell/PC, backup your Palm Desktop folder, and perform a HotSync immediately.  "
                     "Email support@tallmark.com if you see this message."));
      EXPECT_EQ(All(db), c.after);
      // This is the key that was duplicated: desktop 2 in the third case and handheld 7 in the
      // others. Afterwards no record may answer to it, either in the key set or by lookup.
      const RecordKey duplicated = c.records[1].desktopByte ? RecordKey{2, true} : RecordKey{7, false};
      EXPECT_FALSE(db.HasRecordId(duplicated));
      uint32_t number = 0;
      ErrorList lookup;
      EXPECT_FALSE(db.FindPositionById(lookup, duplicated.recordId, duplicated.desktopId, number));
      // Offset 280 holds the desktop ID counter, which must have moved past every ID given out.
      EXPECT_EQ(Word(db.GetHeader(), 280), c.lastAfter);
      EXPECT_TRUE(db.CheckInvariants());
    }
    // The repair is in the file: a second open finds nothing to repair.
    ErrorList errors;
    D db(errors, path_, D::kOpenExisting, D::kPalmHeaderSize);
    // The second open gives no warning and the same records, so the repair was written to the file
    // and not only made in memory.
    EXPECT_TRUE(errors.Empty()) << errors.Summary();
    EXPECT_EQ(All(db), c.after);
  }
}

// A record deleted on the PC has a zeroed payload.  Made new like the
// other holders of its key, it would go to the handheld at the next HotSync
// as a new account whose body is zeros; it takes a fresh desktop ID but
// stays deleted.
TEST_F(PalmDatabaseRecordsTest, ADeletedDuplicateStaysDeletedSoNoZeroedRecordGoesToTheHandheldAsNew) {
  // Both records hold handheld key 7. The second is deleted with 16 zero bytes, and the desktop
  // counter stands at 2.
  const std::string zeros(16, '\0');
  WriteRawDatabase(path_, {{7, 0, 0, 0, 1, "live"}, {7, 0, R::STATUS_DELETED, 0, 1, zeros}},
                   RawHeader{.deletedCount = 1, .lastDesktopRecordId = 2});
  {
    ErrorList errors;
    D db(errors, path_, D::kOpenExisting, D::kPalmHeaderSize);
    ASSERT_TRUE(db.IsOpen()) << errors.Summary();
    EXPECT_TRUE(HasDbError(errors, D::kWarnDuplicateIds));
    // The live holder becomes 3 and new. The deleted one becomes 4 but stays deleted, so only one
    // live record remains.
    EXPECT_EQ(All(db), (std::vector<StoredRecord>{{3, true, R::STATUS_NEW, 0, 1, "live"},
                                                  {4, true, R::STATUS_DELETED, 0, 1, zeros}}));
    EXPECT_EQ(Count(db, false), 1u);
  }
  RawContents raw = ReadRawDatabase(path_);
  ASSERT_EQ(raw.records.size(), 3u);
  // File record 2 is the deleted record under desktop ID 4, and the header still counts one
  // deleted.
  EXPECT_EQ(raw.records[2], (Raw{4, 1, R::STATUS_DELETED, 0, 1, zeros}.Bytes()));
  EXPECT_EQ(Word(raw.header, 276), 1u);
}

TEST_F(PalmDatabaseRecordsTest, RecordsTooShortForAPrefixRefuseTheOpen) {
  // Record 2 is cut to 0, 4 or 24 bytes, each below the 25-byte prefix.
  for (size_t length : {0u, 4u, 24u}) {
    SCOPED_TRACE(length);
    WriteRawDatabase(path_, RawHeader().Bytes(),
                     {Raw{1}.Bytes(), Raw{2}.Bytes().substr(0, length), Raw{3}.Bytes()});
    ErrorList errors;
    D db(errors, path_, D::kOpenExisting, D::kPalmHeaderSize);
    EXPECT_TRUE(HasRecordError(errors, R::kErrShortRecord, "Insufficient data read from record"));
    // The open stops with the record's short-read error, and no other message appears in the
    // summary.
    EXPECT_EQ(errors.Summary(), "Insufficient data read from record");
  }
  // Exactly 25 bytes is a record with an empty payload.
  WriteRawDatabase(path_, {Raw{1, 0, 0, 0, 0, ""}});
  auto db = Open();
  EXPECT_EQ(All(*db), (std::vector<StoredRecord>{{1, false, 0, 0, 0, ""}}));
}

// Record 0 holds the preferences and is never an account.  In a file that
// lacks it, the first account stored would become record 0: taken for the
// preferences by this program and the conduit alike, and never listed or
// sent to the handheld.  An open inserts the empty record 0 a new database
// has.
TEST_F(PalmDatabaseRecordsTest, AFileWithoutTheReservedRecordGetsOneSoNoAccountIsTakenForThePreferences) {
  WriteRawDatabase(path_, {}, RawHeader());
  {
    ErrorList errors;
    uint32_t size = 0;
    // Opens the file through the lower-level DatabaseFile and deletes its record 0, so no reserved
    // record is left.
    DatabaseFile file(errors, path_, DatabaseFile::kOpenExisting, size);
    ASSERT_TRUE(file.DeleteRecord(errors, 0)) << errors.Summary();
  }
  {
    auto db = Open();
    // Counts leave the reserved record out, so a file holding no accounts counts none.
    EXPECT_EQ(Count(*db, true), 0u);
    R record = MakeRecord(db.get(), 1, false, 0, 0, "first");
    ASSERT_TRUE(db->AppendNew(errors_, record, false)) << errors_.Summary();
    std::string reserved = "x";
    // reserved starts as x so the test can see it overwritten by the empty reserved record.
    ASSERT_TRUE(db->ReadReservedRecord(errors_, reserved));
    EXPECT_EQ(reserved, "");
  }
  // The file holds the reserved record plus the one account.
  EXPECT_EQ(ReadRawDatabase(path_).records.size(), 2u);
}

TEST_F(PalmDatabaseRecordsTest, ScansByCategorySkipDeletedRecords) {
  // Positions 0-7: categories and statuses.
  WriteRawDatabase(path_,
                   {{1, 0, 0, 0, 1, ""},
                    {2, 0, 1, 0, 1, ""},
                    {3, 0, 0, 0, 2, ""},
                    {4, 0, 2, 0, 1, ""},
                    {5, 0, 1, 0, 2, ""},
                    {6, 0, 3, 0, 2, ""},
                    {7, 0, 0, 0, 1, ""},
                    {8, 0, 1, 0, 1, ""}},
                   RawHeader{.deletedCount = 3});
  auto db = Open();
  // For category 1 the live IDs are 1, 4 and 7, because 2 and 8 are deleted. For category 2 they
  // are 3 and 6, because 5 is deleted. All categories give the five live records.
  struct Case {
    uint32_t category;
    std::vector<uint32_t> ids;  // live records in order
  } cases[] = {
      {1, {1, 4, 7}},
      {2, {3, 6}},
      {ALL_CATEGORIES, {1, 3, 4, 6, 7}},
      {5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    const uint32_t n = static_cast<uint32_t>(c.ids.size());
    // Forward, backward and out of order, as callers walk.
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < n; ++i) order.push_back(i);
    // For three IDs the order is 0, 1, 2, 2, 1, 0, 0, 2, which reads backward and repeats
    // positions.
    for (uint32_t i = n; i-- > 0;) order.push_back(i);
    for (uint32_t i = 0; i < n; i += 2) order.push_back(i);
    for (uint32_t i : order) {
      R record(db.get());
      ASSERT_TRUE(db->ReadNthInCategory(errors_, c.category, i, record)) << errors_.Summary();
      EXPECT_EQ(See(record).recordId, c.ids[i]);
    }
    ErrorList errors;
    R record(db.get());
    // An n equal to the live count is past the end.
    EXPECT_FALSE(db->ReadNthInCategory(errors, c.category, n, record));
    EXPECT_TRUE(HasDbError(errors, D::kErrNotFound, "Could not find record"));

    // ReadNthInCategory for the first, then ReadNextInCategory until it fails.
    std::vector<uint32_t> walked;
    ErrorList walk;
    R cursor(db.get());
    // ReadNextInCategory continues after the record the cursor holds, so the walk yields the same
    // IDs as the indexed reads.
    for (bool ok = db->ReadNthInCategory(walk, c.category, 0, cursor); ok;
         ok = db->ReadNextInCategory(walk, c.category, cursor))
      walked.push_back(See(cursor).recordId);
    EXPECT_EQ(walked, c.ids);
    EXPECT_TRUE(HasDbError(walk, D::kErrNotFound, "Could not find record"));
  }
}

TEST_F(PalmDatabaseRecordsTest, ScansReadOnlyTheRecordsTheyReturn) {
  constexpr uint32_t kCount = 200;
  std::vector<Raw> records;
  // Every seventh record is deleted, 28 of 200, and categories cycle 1, 2, 0 by i % 3. That makes
  // the header count 200 / 7 = 28.
  for (uint32_t i = 1; i <= kCount; ++i) records.push_back({i, 0, i % 7 == 0 ? 1u : 0u, 0, i % 3, "body"});
  RawHeader header;
  header.deletedCount = kCount / 7;
  WriteRawDatabase(path_, records, header);
  auto db = Open();
  {
    // Searches, prefixes and counts come from memory: not one file read.
    ScopedIoFault noReads(IoOp::Read, 1, EIO);
    uint32_t value = 0;
    std::vector<uint32_t> positions;
    RecordPrefix prefix;
    EXPECT_TRUE(db->GetRecordCount(errors_, false, value));
    EXPECT_TRUE(db->FindNextInCategory(errors_, 2, 0, value));
    EXPECT_TRUE(db->FindPrevInCategory(errors_, 2, kCount - 1, value));
    EXPECT_TRUE(db->FindNthInCategory(errors_, ALL_CATEGORIES, 150, value));
    EXPECT_TRUE(db->FindPositionById(errors_, 123, false, value));
    EXPECT_TRUE(db->ReadPrefixAt(errors_, 99, prefix));
    EXPECT_TRUE(db->ListSortedPositions(errors_, positions));
    // Fired stays false only if no file read reached the armed fault.
    EXPECT_FALSE(noReads.Fired());
  }
  // Reading every n-th record, forward then backward, reads each record
  // a bounded number of times, not every record before it.
  uint32_t live = 0;
  ASSERT_TRUE(db->GetRecordCount(errors_, false, live));
  // With 28 of 200 records deleted, live is 172. The fault sits at 2 * 172 * 8 = 2752 reads: eight
  // per record for each of the two passes below.
  ScopedIoFault budget(IoOp::Read, static_cast<int>(2 * live * 8), EIO);
  R record(db.get());
  for (uint32_t n = 0; n < live; ++n) ASSERT_TRUE(db->ReadNthInCategory(errors_, ALL_CATEGORIES, n, record));
  for (uint32_t n = live; n-- > 0;) ASSERT_TRUE(db->ReadNthInCategory(errors_, ALL_CATEGORIES, n, record));
  EXPECT_FALSE(budget.Fired());
  EXPECT_TRUE(errors_.Empty()) << errors_.Summary();
}

TEST_F(PalmDatabaseRecordsTest, FindNextAndPrevLookAtTheStartItselfAndNeverAtTheReservedRecord) {
  // Positions 0-3 are category 1, a deleted record in category 1, category 2, and category 1.
  WriteRawDatabase(path_,
                   {{1, 0, 0, 0, 1, ""}, {2, 0, 1, 0, 1, ""}, {3, 0, 0, 0, 2, ""}, {4, 0, 0, 0, 1, ""}},
                   RawHeader{.deletedCount = 1});
  auto db = Open();
  // found is the expected position, and the start itself counts: next in category 1 from 0 is 0,
  // but from 1 the deleted record is skipped and 3 is found. Prev in category 1 from 2 passes
  // category 2 and the deleted record to reach 0. Starting at the count or at 0xFFFFFFFF finds
  // nothing.
  struct Case {
    bool forward;
    uint32_t category;
    uint32_t start;
    int64_t found;  // -1: "Could not find record"
  } cases[] = {
      {true, 1, 0, 0},   {true, 1, 1, 3},
      {true, 2, 3, -1},  {true, ALL_CATEGORIES, 1, 2},
      {true, 1, 4, -1},  {true, 1, 0xFFFFFFFF, -1},
      {false, 1, 0, 0},  {false, 1, 2, 0},
      {false, 2, 1, -1}, {false, ALL_CATEGORIES, 3, 3},
      {false, 1, 4, -1}, {false, 1, 0xFFFFFFFF, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.forward ? "next" : "prev") << " " << c.category << " from " << c.start);
    ErrorList errors;
    uint32_t position = 77;
    bool ok = c.forward ? db->FindNextInCategory(errors, c.category, c.start, position)
                        : db->FindPrevInCategory(errors, c.category, c.start, position);
    EXPECT_EQ(ok, c.found >= 0);
    if (c.found >= 0) {
      EXPECT_EQ(position, c.found);
    } else {
      EXPECT_TRUE(HasDbError(errors, D::kErrNotFound, "Could not find record"));
    }
  }
}

TEST_F(PalmDatabaseRecordsTest, InsertBeforeNthCountsLiveRecordsAndMarksNew) {
  WriteRawDatabase(path_, {{1, 0, 0, 0, 0, "a"}, {2, 0, 1, 0, 0, ""}, {3, 0, 0, 0, 0, "c"}},
                   RawHeader{.deletedCount = 1});
  auto db = Open();
  R before = MakeRecord(db.get(), 10, true, R::STATUS_UNCHANGED, 0, "x");
  // n = 1 names the second live record, c at position 2, so x goes in there and the deleted record
  // stays ahead of it.
  ASSERT_TRUE(db->InsertBeforeNth(errors_, 1, before)) << errors_.Summary();
  R atEnd = MakeRecord(db.get(), 11, true, R::STATUS_UNCHANGED, 0, "y");
  // The file now has 4 records and n = 4 reaches the full count, so y is appended.
  ASSERT_TRUE(db->InsertBeforeNth(errors_, 4, atEnd)) << errors_.Summary();
  EXPECT_TRUE(errors_.Empty()) << errors_.Summary();

  // A modified record cannot be marked new: the refusal is reported, the
  // insert goes on.
  ErrorList errors;
  R modified = MakeRecord(db.get(), 12, true, R::STATUS_MODIFIED, 0, "z");
  // z goes to the front with status 2 kept, and the MarkNew refusal lands in errors.
  EXPECT_TRUE(db->InsertBeforeNth(errors, 0, modified));
  EXPECT_TRUE(HasRecordError(errors, R::kErrCannotMarkNew));

  EXPECT_EQ(All(*db), (std::vector<StoredRecord>{{12, true, 2, 0, 0, "z"},
                                                 {1, false, 0, 0, 0, "a"},
                                                 {2, false, 1, 0, 0, ""},
                                                 {10, true, 3, 0, 0, "x"},
                                                 {3, false, 0, 0, 0, "c"},
                                                 {11, true, 3, 0, 0, "y"}}));
  // With a deleted record present, an n between the live and the full count
  // names no live record.
  ErrorList gap;
  R lost = MakeRecord(db.get(), 13, true, 0, 0, "");
  // There are now 6 records, 5 of them live, so n = 5 names neither a live record nor the end. The
  // key stays unregistered.
  EXPECT_FALSE(db->InsertBeforeNth(gap, 5, lost));
  EXPECT_TRUE(HasDbError(gap, D::kErrNotFound));
  EXPECT_FALSE(db->HasRecordId({13, true}));
  EXPECT_TRUE(db->CheckInvariants());
}

// A new account is made with a fresh ID, which makes it new, and then
// inserted with the mark asked for.  MarkNew would refuse a record that is
// new already and leave that refusal in the caller's list: the insert would
// succeed while HasErrors tells the caller it failed.
TEST_F(PalmDatabaseRecordsTest, InsertingARecordThatIsNewAlreadyLeavesNoRefusalToReadAsAFailure) {
  auto db = Create();
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    ErrorList errors;
    // The record is constructed with a fresh ID, so it is already new before the insert asks to
    // mark it.
    R fresh(errors, db.get(), true);
    fresh.SetPayload(errors, "w");
    const bool ok = how == 0   ? db->AppendNew(errors, fresh, true)
                    : how == 1 ? db->InsertAt(errors, fresh, 0, true)
                               : db->InsertBeforeNth(errors, 0, fresh);
    EXPECT_TRUE(ok);
    // No refusal from the mark may remain in the list.
    EXPECT_FALSE(errors.HasErrors()) << errors.Summary();
    R stored(db.get());
    ASSERT_TRUE(db->ReadRecordById(errors, See(fresh).recordId, true, stored));
    EXPECT_EQ(See(stored).status, R::STATUS_NEW);
  }
}

TEST_F(PalmDatabaseRecordsTest, WriteRecordRegistersAChangedKey) {
  WriteRawDatabase(path_, {{1, 0, 0, 0, 0, "a"}, {2, 0, 0, 0, 0, "b"}});
  {
    auto db = Open();
    R record(db.get());
    ASSERT_TRUE(db->ReadRecordAt(errors_, 0, record));
    // Key 2 is held by position 1, so this write is refused and position 0 keeps key 1.
    record.SetRecordId(errors_, 2, false);
    EXPECT_FALSE(db->WriteRecord(errors_, record));
    EXPECT_TRUE(HasDbError(errors_, D::kErrDuplicateId));
    EXPECT_TRUE(db->HasRecordId({1, false}));

    ErrorList errors;
    record.SetRecordId(errors, 9, true);
    // One write carries both a changed key and a longer payload.
    record.SetPayload(errors, "longer payload than before");
    ASSERT_TRUE(db->WriteRecord(errors, record)) << errors.Summary();
    EXPECT_FALSE(db->HasRecordId({1, false}));
    uint32_t number = 0;
    ASSERT_TRUE(db->FindPositionById(errors, 9, true, number));
    // FindPositionById gives the file record number, so the record at position 0 is number 1.
    EXPECT_EQ(number, 1u);
    EXPECT_TRUE(db->CheckInvariants());
  }
  RawContents raw = ReadRawDatabase(path_);
  ASSERT_EQ(raw.records.size(), 3u);
  // The record stays in file record 1 under the new desktop key 9, with status 2 from the setters.
  EXPECT_EQ(raw.records[1], (Raw{9, 1, 2, 0, 0, "longer payload than before"}.Bytes()));
}

TEST_F(PalmDatabaseRecordsTest, ARecordCanBeWrittenRightAfterItWasInserted) {
  auto db = Create();
  {
    ErrorList errors;
    R never(errors, db.get(), true);
    // Writing a record that was never inserted fails and adds no error.
    EXPECT_FALSE(db->WriteRecord(errors, never));
    EXPECT_TRUE(errors.Empty()) << "a record never stored fails without a reason: " << errors.Summary();
  }
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    ErrorList errors;
    R record(errors, db.get(), true);
    bool ok = how == 0   ? db->AppendNew(errors, record, true)
              : how == 1 ? db->InsertAt(errors, record, 0, true)
                         : db->InsertBeforeNth(errors, 0, record);
    ASSERT_TRUE(ok) << errors.Summary();
    // Each insert path leaves the record ready to be written again at once.
    record.SetPayload(errors, "edited");
    ASSERT_TRUE(db->WriteRecord(errors, record)) << errors.Summary();
    uint32_t id = 0;
    bool desktop = false;
    record.GetRecordId(errors, id, desktop);
    R read(db.get());
    ASSERT_TRUE(db->ReadRecordById(errors, id, desktop, read));
    EXPECT_EQ(See(read).payload, "edited");
  }
}

// Positions are record-file records p + 1, refused as the record file
// refuses them (its module and text), -1 included: it must not wrap onto
// the reserved record 0.
TEST_F(PalmDatabaseRecordsTest, PositionsOutsideTheRecordsAreRefusedAndRecordZeroStaysReserved) {
  auto db = Create();
  // Content is written to the reserved record so that any refused operation touching record 0
  // would show up.
  ASSERT_TRUE(db->WriteReservedRecord(errors_, "preferences"));
  R one = MakeRecord(db.get(), 1, false, 0, 0, "one");
  ASSERT_TRUE(db->AppendNew(errors_, one, false));
  const std::string noRecord = "Invalid record number specified";
  const std::string noPosition = "Invalid record specified";
  struct Case {
    const char* name;
    std::function<bool(ErrorList&)> op;
    std::string message;
  } cases[] = {
      {"read at -1",
       [&](ErrorList& e) {
         R r(db.get());
         // 0xFFFFFFFF + 1 would wrap to record 0.
         return db->ReadRecordAt(e, 0xFFFFFFFF, r);
       },
       noRecord},
      {"read at count",
       [&](ErrorList& e) {
         R r(db.get());
         return db->ReadRecordAt(e, 1, r);
       },
       noRecord},
      {"prefix at -1",
       [&](ErrorList& e) {
         RecordPrefix p;
         return db->ReadPrefixAt(e, 0xFFFFFFFF, p);
       },
       noRecord},
      {"purge at -1", [&](ErrorList& e) { return db->PurgeRecordAt(e, 0xFFFFFFFF); }, noRecord},
      {"purge at count", [&](ErrorList& e) { return db->PurgeRecordAt(e, 1); }, noRecord},
      {"insert at -1",
       [&](ErrorList& e) {
         R r = MakeRecord(db.get(), 2, false, 0, 0, "");
         return db->InsertAt(e, r, 0xFFFFFFFF, false);
       },
       noPosition},
      {"insert past count",
       [&](ErrorList& e) {
         R r = MakeRecord(db.get(), 2, false, 0, 0, "");
         // Inserts accept positions 0 up to the count, here 1, so 2 is past the end.
         return db->InsertAt(e, r, 2, false);
       },
       noPosition},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorList errors;
    EXPECT_FALSE(c.op(errors));
    // Each refusal adds exactly one error, under DatabaseFile's module and with the record file's
    // own text.
    ASSERT_EQ(errors.Size(), 1u) << errors.Summary();
    EXPECT_TRUE(HasError(errors, DatabaseFile::ModuleId(), DatabaseFile::kErrRecordNumber, c.message));
    EXPECT_EQ(errors.Summary(), c.message);
  }
  EXPECT_FALSE(db->HasRecordId({2, false})) << "a refused insert registers no key";
  std::string reserved;
  ASSERT_TRUE(db->ReadReservedRecord(errors_, reserved));
  EXPECT_EQ(reserved, "preferences");
  // None of the refused cases added or changed anything.
  EXPECT_EQ(All(*db), (std::vector<StoredRecord>{{1, false, 0, 0, 0, "one"}}));
}

TEST_F(PalmDatabaseRecordsTest, PrefixesAndSortedPositionsComeFromTheRecords) {
  // Positions 0-3 are: extra bytes ABCDEFGH in category 3; FLAG_UNSORTED; deleted; and desktop,
  // new and pending.
  WriteRawDatabase(path_,
                   {{1, 0, 0, 0, 3, "a", "ABCDEFGH"},
                    {2, 0, 0, R::FLAG_UNSORTED, 0, "b"},
                    {3, 0, 1, 0, 0, ""},
                    {4, 1, 3, R::FLAG_PENDING, 0, "d"}},
                   RawHeader{.deletedCount = 1});
  auto db = Open();
  // The list starts with 99 so the test can see it replaced rather than appended to.
  std::vector<uint32_t> positions{99};
  ASSERT_TRUE(db->ListSortedPositions(errors_, positions));
  // Position 1 is flagged unsorted and position 2 is deleted, which leaves 0 and 3.
  EXPECT_EQ(positions, (std::vector<uint32_t>{0, 3}));

  RecordPrefix prefix;
  ASSERT_TRUE(db->ReadPrefixAt(errors_, 0, prefix));
  EXPECT_EQ(prefix.recordId, 1u);
  EXPECT_EQ(prefix.category, 3u);
  EXPECT_EQ(std::string(prefix.extra.begin(), prefix.extra.end()), "ABCDEFGH");
  ASSERT_TRUE(db->ReadPrefixAt(errors_, 3, prefix));
  EXPECT_TRUE(prefix.desktopId);
  EXPECT_EQ(prefix.status, R::STATUS_NEW);
  EXPECT_EQ(prefix.syncFlags, R::FLAG_PENDING);

  R first(db.get());
  // The first desktop record is ID 4 at position 3, the only desktop key.
  ASSERT_TRUE(db->ReadFirstDesktopRecord(errors_, first));
  EXPECT_EQ(See(first).recordId, 4u);
}

TEST_F(PalmDatabaseRecordsTest, ReloadFromBackupPutsTheCopyBackAndReloadsTheRecords) {
  WriteRawDatabase(path_, {{1, 0, 0, 0, 0, "a"}});
  auto db = Open();
  // The backup is taken before the record and the category are added.
  ASSERT_TRUE(db->BackupNow(errors_));
  R added = MakeRecord(db.get(), 2, false, 0, 0, "b");
  ASSERT_TRUE(db->AppendNew(errors_, added, true));
  uint32_t category = 0;
  ASSERT_TRUE(db->AddCategory(errors_, "Later", category));
  const uint32_t changes = db->ChangeCount();

  ASSERT_TRUE(db->ReloadFromBackup(errors_)) << errors_.Summary();
  // Reloading counts as a change.
  EXPECT_GT(db->ChangeCount(), changes);
  EXPECT_EQ(All(*db), (std::vector<StoredRecord>{{1, false, 0, 0, 0, "a"}}));
  EXPECT_FALSE(db->HasRecordId({2, false}));
  std::string name;
  ASSERT_TRUE(db->GetCategoryName(errors_, 1, name));
  EXPECT_EQ(name, "");
  EXPECT_TRUE(db->CheckInvariants());
}

TEST_F(PalmDatabaseRecordsTest, FailedFileWritesLeaveMemoryInLineWithTheFile) {
  WriteRawDatabase(path_, {{1, 0, 0, 0, 0, "a"}, {2, 0, 0, 0, 0, "b"}});
  auto db = Open();
  {
    // A failed insert gives its key back, so the same key can be inserted
    // later.
    ErrorList errors;
    R record = MakeRecord(db.get(), 3, false, 0, 0, "c");
    // The first write fails with ENOSPC, so the insert fails.
    ScopedIoFault fault(IoOp::Write, 1, ENOSPC);
    EXPECT_FALSE(db->InsertAt(errors, record, 0, true));
    EXPECT_TRUE(fault.Fired());
  }
  EXPECT_FALSE(db->HasRecordId({3, false}));
  EXPECT_TRUE(db->CheckInvariants());
  {
    // A failed key change keeps the old key.
    ErrorList errors;
    R record(db.get());
    ASSERT_TRUE(db->ReadRecordAt(errors, 1, record));
    // The record at position 1 (key 2) is moved to key 8 in memory before the write fails.
    record.SetRecordId(errors, 8, false);
    ScopedIoFault fault(IoOp::Write, 1, ENOSPC);
    EXPECT_FALSE(db->WriteRecord(errors, record));
    EXPECT_TRUE(fault.Fired());
  }
  EXPECT_TRUE(db->HasRecordId({2, false}));
  EXPECT_FALSE(db->HasRecordId({8, false}));
  EXPECT_TRUE(db->CheckInvariants());

  R record = MakeRecord(db.get(), 3, false, 0, 0, "c");
  // Key 3 was given back by the failed insert, so it can now be inserted at position 0.
  ASSERT_TRUE(db->InsertAt(errors_, record, 0, false)) << errors_.Summary();
  EXPECT_EQ(All(*db), (std::vector<StoredRecord>{
                          {3, false, 0, 0, 0, "c"}, {1, false, 0, 0, 0, "a"}, {2, false, 0, 0, 0, "b"}}));
}

TEST_F(PalmDatabaseRecordsTest, AClosedDatabaseRefusesEveryOperation) {
  // A default-constructed database is not open, and each operation below must refuse with the same
  // not-open error.
  D db;
  EXPECT_FALSE(db.IsOpen());
  R record(&db);
  uint32_t value = 0;
  std::string text;
  struct Case {
    const char* name;
    std::function<bool(ErrorList&)> op;
  } cases[] = {
      {"count", [&](ErrorList& e) { return db.GetRecordCount(e, true, value); }},
      {"read nth", [&](ErrorList& e) { return db.ReadNthInCategory(e, ALL_CATEGORIES, 0, record); }},
      {"append", [&](ErrorList& e) { return db.AppendNew(e, record, true); }},
      {"write", [&](ErrorList& e) { return db.WriteRecord(e, record); }},
      {"purge deleted", [&](ErrorList& e) { return db.PurgeAllDeleted(e); }},
      {"category name", [&](ErrorList& e) { return db.GetCategoryName(e, 0, text); }},
      {"add category", [&](ErrorList& e) { return db.AddCategory(e, "x", value); }},
      {"save header", [&](ErrorList& e) { return db.SaveHeader(e); }},
      {"reserved", [&](ErrorList& e) { return db.ReadReservedRecord(e, text); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorList errors;
    EXPECT_FALSE(c.op(errors));
    EXPECT_TRUE(HasDbError(errors, D::kErrNotOpen, "Database not open!"));
  }
}

}  // namespace
}  // namespace lockwell::palmtest
