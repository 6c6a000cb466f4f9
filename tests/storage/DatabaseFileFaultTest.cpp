// Failures of the file calls themselves (full disk, vanished file), made to
// happen at every call in turn through the ScopedIoFault seam.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "DatabaseFileFixture.h"
#include "storage/DatabaseFile.h"
#include "storage/IoFaults.h"
#include "support/RecordFileCheck.h"

namespace lockwell {
namespace {

using namespace lockwell::testing;

constexpr IoOp kAllOps[] = {IoOp::Open,     IoOp::Seek, IoOp::Read,   IoOp::Write,
                            IoOp::Truncate, IoOp::Sync, IoOp::Rename, IoOp::Unlink};

const char* Name(IoOp op) {
  switch (op) {
    case IoOp::Open:
      return "open";
    case IoOp::Seek:
      return "seek";
    case IoOp::Read:
      return "read";
    case IoOp::Write:
      return "write";
    case IoOp::Truncate:
      return "truncate";
    case IoOp::Sync:
      return "sync";
    case IoOp::Rename:
      return "rename";
    case IoOp::Unlink:
      return "unlink";
  }
  return "?";
}

// Enough records for several 10,240-byte copy chunks, with dead space of
// every kind so that compaction has work to do.
std::vector<std::string> MakeSample(const std::string& path) {
  std::vector<std::string> records;
  for (int i = 0; i < 12; ++i) records.push_back(std::string(1900 + i, static_cast<char>('a' + i)));
  MakeDatabase(path, records, 3);
  ErrorList errors;
  uint32_t size = 0;
  DatabaseFile db(errors, path, DatabaseFile::kOpenExisting, size);
  EXPECT_TRUE(db.WriteHeader(errors, "hdr"));
  EXPECT_TRUE(db.DeleteRecord(errors, 3));
  EXPECT_TRUE(db.WriteRecord(errors, 0, records[0] + "longer"));
  EXPECT_TRUE(db.WriteRecord(errors, 1, "short"));
  EXPECT_TRUE(errors.Empty()) << errors.Summary();
  records.erase(records.begin() + 3);
  records[0] += "longer";
  records[1] = "short";
  return records;
}

class DatabaseFileFaultTest : public ::testing::Test {
 protected:
  std::unique_ptr<DatabaseFile> Open(ErrorList& errors) {
    uint32_t size = 0;
    return std::make_unique<DatabaseFile>(errors, path_, DatabaseFile::kOpenExisting, size);
  }

  TempDir dir_;
  std::string path_ = dir_.File("db.lwdb");
};

TEST_F(DatabaseFileFaultTest, FailedOpenLeavesNoTrace) {
  const auto records = MakeSample(path_);
  const std::string before = ReadWhole(path_);
  for (IoOp op : kAllOps) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(Name(op)) + " " + std::to_string(n));
      ErrorList errors;
      std::unique_ptr<DatabaseFile> db;
      bool fired;
      {
        ScopedIoFault fault(op, n, EIO);
        db = Open(errors);
        fired = fault.Fired();
      }
      if (!fired) {
        EXPECT_TRUE(db->IsOpen()) << errors.Summary();
        EXPECT_EQ(AllRecords(*db), records);
        break;
      }
      EXPECT_FALSE(db->IsOpen());
      EXPECT_TRUE(errors.HasErrors());
      EXPECT_NE(errors.Summary().find(std::strerror(EIO)), std::string::npos) << errors.Summary();
      EXPECT_EQ(dir_.Names(), std::vector<std::string>{"db.lwdb"}) << "partial recover copy left behind";
      EXPECT_TRUE(SameBytes(ReadWhole(path_), before));
    }
  }
}

// What a reader of the file sees: the header area and the records, or
// nothing when it does not open.  The raw structure is checked first:
// magic, a live index block with flags 0 and count <= capacity, and every
// pointer at a live slot inside dataEnd.
struct FileState {
  bool opens = false;
  std::string header;
  std::vector<std::string> records;
  bool operator==(const FileState&) const = default;
};

FileState StateOnDisk(const std::string& path) {
  const std::string bytes = ReadWhole(path);
  EXPECT_GE(bytes.size(), 20u);
  if (bytes.size() < 20) return {};
  const uint32_t index = Word(bytes, 12), dataEnd = Word(bytes, 16);
  EXPECT_LE(dataEnd, bytes.size());
  EXPECT_LE(uint64_t{index} + 12, dataEnd);
  if (uint64_t{index} + 12 <= bytes.size()) {
    const uint32_t capacity = Word(bytes, index), flags = Word(bytes, index + 4),
                   count = Word(bytes, index + 8);
    EXPECT_EQ(flags, 0u) << "live index block marked dead";
    EXPECT_LE(count, capacity);
    for (uint32_t i = 0; i < count && uint64_t{index} + 16 + 4 * i <= bytes.size(); ++i) {
      const uint32_t slot = Word(bytes, index + 12 + 4 * i);
      EXPECT_LE(uint64_t{slot} + 8, dataEnd) << "record " << i;
      if (uint64_t{slot} + 8 > bytes.size()) continue;
      EXPECT_EQ(Word(bytes, slot + 4), 0u) << "record " << i << " points at a dead slot";
      EXPECT_LE(uint64_t{slot} + Word(bytes, slot), dataEnd) << "record " << i;
    }
  }
  ErrorList errors;
  uint32_t size = 0;
  DatabaseFile db(errors, path, DatabaseFile::kOpenReadOnly, size);
  FileState state;
  state.opens = db.IsOpen();
  if (!state.opens) return state;
  db.ReadHeader(errors, state.header);
  state.records = AllRecords(db);
  return state;
}

// One change of the record file, from a sample to the state it leads to.
struct Change {
  const char* name;
  bool growsIndex;  // starts from 128 records, so one more grows the index
  std::function<bool(DatabaseFile&, ErrorList&)> run;
  std::function<void(FileState&)> expect;  // turns the state before into the one after
};

const Change kChanges[] = {
    {"insert", false, [](DatabaseFile& db, ErrorList& e) { return db.InsertRecord(e, 1, "new"); },
     [](FileState& s) { s.records.insert(s.records.begin() + 1, "new"); }},
    {"insert that grows the index", true,
     [](DatabaseFile& db, ErrorList& e) { return db.InsertRecord(e, 1, "new"); },
     [](FileState& s) { s.records.insert(s.records.begin() + 1, "new"); }},
    {"append", false, [](DatabaseFile& db, ErrorList& e) { return db.AppendRecord(e, "new"); },
     [](FileState& s) { s.records.push_back("new"); }},
    {"delete", false, [](DatabaseFile& db, ErrorList& e) { return db.DeleteRecord(e, 1); },
     [](FileState& s) { s.records.erase(s.records.begin() + 1); }},
    {"longer rewrite", false,
     [](DatabaseFile& db, ErrorList& e) { return db.WriteRecord(e, 1, "longer one"); },
     [](FileState& s) { s.records[1] = "longer one"; }},
    {"rewrite of the same length", false,
     [](DatabaseFile& db, ErrorList& e) { return db.WriteRecord(e, 1, std::string(1901, 'Z')); },
     [](FileState& s) { s.records[1] = std::string(s.records[1].size(), 'Z'); }},
    {"header", false, [](DatabaseFile& db, ErrorList& e) { return db.WriteHeader(e, "HDR"); },
     [](FileState& s) { s.header = "HDR"; }},
    {"batch: move a record and change the header", false,
     [](DatabaseFile& db, ErrorList& e) {
       db.BeginBatch();
       std::string moved;
       if (!db.ReadRecord(e, 0, moved) || !db.DeleteRecord(e, 0) || !db.AppendRecord(e, moved) ||
           !db.WriteHeader(e, "HDR")) {
         db.AbandonBatch();
         return false;
       }
       return db.CommitBatch(e);
     },
     [](FileState& s) {
       std::rotate(s.records.begin(), s.records.begin() + 1, s.records.end());
       s.header = "HDR";
     }},
    {"compaction", false, [](DatabaseFile& db, ErrorList& e) { return db.Compact(e); }, [](FileState&) {}},
};

class DatabaseFileChangeTest : public DatabaseFileFaultTest {
 protected:
  // The sample each change starts from, with dead space of every kind.
  std::string MakeStart(const Change& change) {
    std::vector<std::string> records;
    for (int i = 0; i < (change.growsIndex ? 128 : 12); ++i)
      records.push_back(std::string(change.growsIndex ? 3 : 1900 + i, static_cast<char>('a' + i % 26)));
    Clear();
    MakeDatabase(path_, records, 3);
    ErrorList errors;
    {
      auto db = Open(errors);
      EXPECT_TRUE(db->WriteHeader(errors, "hdr"));
      if (!change.growsIndex) {
        EXPECT_TRUE(db->DeleteRecord(errors, 3));
      }
      EXPECT_TRUE(db->Close(errors)) << errors.Summary();
    }
    std::filesystem::remove(path_ + ".bak");
    return ReadWhole(path_);
  }
  // Only the database, as `start` has it: no companion of an earlier round.
  void Restart(const std::string& start) {
    Clear();
    WriteWhole(path_, start);
  }
  void Clear() {
    for (const std::string& name : dir_.Names()) std::filesystem::remove(dir_.File(name));
  }
};

// Every call of every change fails in turn, once (a vanished file, an I/O
// error) or from there on (a full disk): the change either happened or did
// not, the file says the same as the open object, and the result says which.
TEST_F(DatabaseFileChangeTest, EveryFailedCallLeavesTheStateBeforeOrAfter) {
  int failures = 0;
  for (const Change& change : kChanges) {
    const std::string start = MakeStart(change);
    Restart(start);
    const FileState before = StateOnDisk(path_);
    ASSERT_TRUE(before.opens);
    FileState after = before;
    change.expect(after);
    for (IoOp op : kAllOps) {
      for (int times : {1, ScopedIoFault::kForever}) {
        for (int n = 1;; ++n) {
          SCOPED_TRACE(std::string(change.name) + ": " + Name(op) + " " + std::to_string(n) +
                       (times == 1 ? " fails" : " and every later one fail"));
          Restart(start);
          ErrorList errors;
          auto db = Open(errors);
          ASSERT_TRUE(db->IsOpen()) << errors.Summary();
          bool changed, fired;
          {
            ScopedIoFault fault(op, n, ENOSPC, times);
            changed = change.run(*db, errors);
            fired = fault.Fired();
          }
          if (db->IsOpen()) {
            FileState seen{true, {}, {}};
            db->ReadHeader(errors, seen.header);
            seen.records = AllRecords(*db);
            EXPECT_EQ(seen, changed ? after : before);
          }
          if (!changed) {
            EXPECT_TRUE(errors.HasErrors());
            ++failures;
          }
          db.reset();
          EXPECT_TRUE(RecordFileIsSound(ReadWhole(path_)));
          EXPECT_EQ(StateOnDisk(path_), changed ? after : before);
          if (!fired) break;
        }
      }
    }
  }
  EXPECT_GT(failures, 0);
}

// The process dies right before each file-changing call of each change in
// turn (in a child, so the files are left exactly as a crash leaves them):
// the file then opens and holds the state before or the state after.
TEST_F(DatabaseFileChangeTest, ACrashAtEveryChangingCallLeavesTheStateBeforeOrAfter) {
  for (const Change& change : kChanges) {
    const std::string start = MakeStart(change);
    Restart(start);
    const FileState before = StateOnDisk(path_);
    FileState after = before;
    change.expect(after);
    int crashes = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(change.name) + ": crash before changing call " + std::to_string(n));
      Restart(start);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ErrorList errors;
        auto db = Open(errors);
        ScopedCrashPoint crash(n);
        const bool changed = db->IsOpen() && change.run(*db, errors);
        _exit(changed ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_TRUE(RecordFileIsSound(ReadWhole(path_)));
      const FileState now = StateOnDisk(path_);
      if (WEXITSTATUS(status) != ScopedCrashPoint::kCrashExitStatus) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(now, after);
        break;
      }
      ++crashes;
      EXPECT_TRUE(now == before || now == after);
    }
    EXPECT_GT(crashes, 0) << change.name;
  }
}

TEST_F(DatabaseFileFaultTest, CompactionOnAFullDiskSkipsItAndKeepsTheFile) {
  const auto records = MakeSample(path_);
  const std::string before = ReadWhole(path_);
  ErrorList errors;
  auto db = Open(errors);
  {
    ScopedIoFault fault(IoOp::Write, 1, ENOSPC, ScopedIoFault::kForever);
    EXPECT_FALSE(db->Compact(errors));
  }
  EXPECT_TRUE(HasError(errors, DatabaseFile::kErrWrite,
                       std::string("Couldn't backup database: ") + std::strerror(ENOSPC)))
      << errors.Summary();
  EXPECT_TRUE(db->IsOpen());
  EXPECT_TRUE(SameBytes(ReadWhole(path_), before));
  EXPECT_FALSE(std::filesystem::exists(path_ + ".bak"));
  // The run had a failed write: its recover copy is kept and named.
  const std::string recover = db->RecoverPath();
  ErrorList closing;
  EXPECT_FALSE(db->Close(closing));
  EXPECT_TRUE(closing.Contains(DatabaseFile::ModuleId(), DatabaseFile::kWarnRecoverKept));
  EXPECT_NE(closing.Summary().find(recover), std::string::npos) << closing.Summary();
  EXPECT_TRUE(std::filesystem::exists(recover));
  EXPECT_EQ(RecordsOnDisk(path_), records);
}

}  // namespace
}  // namespace lockwell
