// DatabaseFile: the record file, a single-file store of numbered
// variable-length records behind one index block.
//
// Byte layout (all integers 32-bit unsigned little-endian; offsets absolute).
// WARNING: these values are embedded in every .lwdb file and shared with the
// HotSync conduit; never change them.
//
//   File header, 20 bytes at offset 0
//   OFFSET SIZE  MEANING
//        0    8  magic 8D 31 0B DC 3C E7 7B 0A (eight zeros while compacting)
//        8    4  headerSize H: size of the header area
//       12    4  indexBlockOffset: the live index block
//       16    4  dataEnd: one past the last byte in use; new blocks go here
//       20    H  header area, opaque here, read and written whole
//
//   Index block, 12 + 4 * capacity bytes at indexBlockOffset
//        0    4  capacity
//        4    4  flags: 0 live, 1 replaced by a larger block
//        8    4  count: number of records
//       12  4*c  recordOffsets: slot i < count holds record i's offset
//
//   Record slot, 8 + n bytes
//        0    4  size = 8 + n
//        4    4  flags: 0 live, 1 dead (deleted or moved)
//        8    n  data
//
// Dead space is never reused; Compact rewrites the file without it.
//
// Crash safety.  The file on disk is at every moment a complete, valid
// database that the conduit can read, holding the state from before a
// change or from after it, never one in between:
//   - a change (or a batch of changes, BeginBatch .. CommitBatch) never
//     writes over a byte the file's live state uses: new and rewritten
//     records go to new slots at dataEnd, and the index goes to a spare
//     block (the one the previous commit left behind, or a new one at
//     dataEnd);
//   - the batch is made live by one write of at most 512 bytes at the start
//     of the file: indexBlockOffset, dataEnd and the changed part of the
//     header area.  That write lies in the file's first disk sector, which a
//     disk writes whole or not at all, and it is preceded and followed by a
//     flush, so after a power cut the file is at the state before or after;
//   - only then are the old slots and the old index block marked dead, the
//     old slots' bytes overwritten with zeros;
//   - a change of the header area beyond the first 492 bytes (this system
//     makes none), a compaction, a restore from ".bak" and the creation of a
//     new file write a whole new file beside the database, flush it and
//     rename it over the database's real path, holding the lock on the new
//     file from before the rename; the ".bak" copy is made the same way.
// A batch that fails, or is abandoned, leaves the file as it was and the
// cache as the file has it.  A long run is kept from growing the file
// without bound: when dataEnd passes twice its size at the last compaction
// (plus 8 MiB), the file is compacted there and then.
//
// Companion files (next to the database's real path P): P.bak, the recover
// copy P.<seconds>.<random>.recover made at every read-write open, and the
// short-lived P.<random>.new / P.bak.<random>.new files a rename publishes.
// Each is created new (O_EXCL | O_NOFOLLOW, another name on a clash), so no
// companion is written through a symbolic link or over another run's file.
// The recover copy is removed at a normal close unless a write of the run
// failed; then it is kept and named in the close's report.  Finding these
// copies and putting one in place of the database is Companions.h's job.
//
// A read-only open (kOpenReadOnly) locks the file like any other but never
// writes: changes the layers above make (the repairs of an open, say) stay
// in memory and are dropped at close; no recover copy, no ".bak", no
// compaction.  The file and its companions stay byte for byte as they were.
//
// A file is not trusted: an open refuses a header, index block or record
// pointer that reaches outside the data or the file, and a read refuses a
// slot whose size is below 8 or reaches past dataEnd, each as a corrupt
// database (kErrCorrupt).  Nothing is allocated before its size has been
// checked against the file's real length.
//
// Ownership and threads: one object owns the open file for its whole life and
// holds an exclusive lock on it, so no other opener (another program, the
// conduit, or a second object in this process) can use it meanwhile.  Not
// thread-safe; the program is single-threaded.
//
// Invariants while open (checked in debug builds by CheckInvariants):
//   1. outside a batch, the cache equals what the file holds (committed_);
//   2. recordOffsets has exactly `count` entries, count <= capacity;
//   3. the committed live index block lies inside [20 + H, dataEnd), and
//      the file's dataEnd is at most its length;
//   4. every cached offset leaves room for a slot header before dataEnd
//      and lies outside the live index block; a slot's size is checked
//      when the slot is reached.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "storage/ErrorList.h"
#include "storage/LockedFile.h"

namespace lockwell {

class DatabaseFile {
 public:
  static constexpr int kOpenExisting = 0;
  static constexpr int kCreateNew = 1;
  static constexpr int kOpenReadOnly = 2;
  // As kCreateNew, but the caller has more to write before the new file may
  // be seen: a batch is begun, and the file appears under its name only
  // when that batch commits (an abandoned one leaves no file behind).
  static constexpr int kCreateInBatch = 3;
  static constexpr uint32_t kInitialCapacity = 128;

  // Codes of this module (callers test them together with ModuleId()).
  static constexpr uint32_t kErrNotOpen = 0x80010001;
  static constexpr uint32_t kErrCorrupt = 0x80010002;
  static constexpr uint32_t kErrAlreadyOpen = 0x80010003;
  static constexpr uint32_t kErrBadMagic = 0x80010004;
  static constexpr uint32_t kErrSeek = 0x80020000;
  static constexpr uint32_t kErrRead = 0x80020001;
  static constexpr uint32_t kErrWrite = 0x80020002;
  static constexpr uint32_t kErrOpen = 0x80020003;
  static constexpr uint32_t kErrTruncate = 0x80020004;
  static constexpr uint32_t kErrNoSuchFile = 0x80020005;
  static constexpr uint32_t kErrInUse = 0x80020006;
  static constexpr uint32_t kErrHeaderSize = 0x80030000;
  static constexpr uint32_t kErrRecordNumber = 0x80040000;
  static constexpr uint32_t kErrBatchOpen = 0x80050000;
  static constexpr uint32_t kWarnRecoverKept = 0x40020000;
  // The texts of kErrRecordNumber: a read or write of a record that is not
  // there, and an insert or delete at a position that is not.  A layer above
  // that checks a number before it reaches the file refuses with these too.
  static constexpr const char* kTextNoSuchRecord = "Invalid record number specified";
  static constexpr const char* kTextNoSuchPosition = "Invalid record specified";
  // The commit write and every header change it carries lie below this
  // offset: the file's first disk sector.
  static constexpr uint32_t kAtomicSpan = 512;

  // Mode kOpenExisting opens `path` and stores the header size found in the
  // file into `headerSize` (0 when the open failed); kCreateNew creates the
  // file with a header area of `headerSize` bytes.  Test IsOpen afterwards;
  // the reasons for a failure are in `errors`.
  DatabaseFile(ErrorList& errors, std::string path, int mode, uint32_t& headerSize);
  // Closes (deleting the recover copy unless a write failed); never
  // compacts.  An open batch is abandoned.
  virtual ~DatabaseFile();

  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;

  // Virtual operations in their fixed slot order.
  virtual bool IsOpen() const;
  virtual bool ReadHeader(ErrorList& errors, std::string& header);
  virtual bool WriteHeader(ErrorList& errors, const std::string& header);
  virtual bool GetRecordCount(ErrorList& errors, uint32_t& count);
  virtual bool ReadRecord(ErrorList& errors, uint32_t number, std::string& data);
  virtual bool WriteRecord(ErrorList& errors, uint32_t number, const std::string& data);
  // Position `count` appends; records from `position` on move up by one.
  virtual bool InsertRecord(ErrorList& errors, uint32_t position, const std::string& data);
  virtual bool AppendRecord(ErrorList& errors, const std::string& data);
  virtual bool DeleteRecord(ErrorList& errors, uint32_t number);
  // Takes the ".bak" copy (only of a file that opened cleanly: see
  // MarkRepaired), then writes the file anew without dead space and renames
  // it over the old one.  When the ".bak" cannot be written the compaction
  // is skipped and the file stays as it is; the reason is reported.
  virtual bool Compact(ErrorList& errors);

  // Groups changes so that they reach the file together or not at all.
  // Batches nest; only the outermost CommitBatch writes.  Outside a batch
  // every changing call is a batch of its own.  An abandoned batch (at any
  // depth) is dropped whole once the outermost one ends, and the cache goes
  // back to what the file holds.
  void BeginBatch();
  // False, with the reasons, when the batch was abandoned or could not be
  // written; the file then holds the state from before the batch.
  bool CommitBatch(ErrorList& errors);
  void AbandonBatch();
  bool InBatch() const { return depth_ > 0; }
  // The open batch has changed records (not only the header area).
  bool RecordsChangedInBatch() const { return indexChanged_; }
  // The layer above repaired the file while opening it: its ".bak" copy is
  // then not replaced, since the file it would copy did not open cleanly.
  void MarkRepaired() { clean_ = false; }
  bool IsReadOnly() const { return readOnly_; }
  // True when a write of this run failed (the recover copy is then kept).
  bool WriteFailed() const { return writeFailed_; }

  // The first `limit` bytes of record `number` (all of a shorter record):
  // what a caller needs to index records without reading whole bodies.
  bool ReadRecordStart(ErrorList& errors, uint32_t number, size_t limit, std::string& data);

  bool Open(ErrorList& errors, bool readOnly = false);
  // Writes a new, empty file of the given header size and index capacity
  // beside `path` and puts it in place (see kCreateInBatch).
  bool Create(ErrorList& errors, uint32_t headerSize, uint32_t capacity, bool inBatch = false);
  // False without a record when not open.
  bool Close();
  // Also reports a recover copy that was kept because a write failed.
  bool Close(ErrorList& errors);
  // Copies the whole file to P.bak (through a new file and a rename).
  bool BackupToBak(ErrorList& errors);
  // Puts the ".bak" copy in place of the file (through a new file and a
  // rename) and reloads the cache; on failure the file stays as it was.
  bool RestoreFromBak(ErrorList& errors);

  const std::string& Path() const { return path_; }
  // The file's path with symbolic links resolved: where companions live.
  const std::string& RealPath() const { return realPath_; }
  // Empty when no recover copy exists.
  const std::string& RecoverPath() const { return recoverPath_; }
  uint32_t HeaderSize() const { return headerSize_; }
  // The cached index, for callers that check the layout.
  uint32_t IndexBlockOffset() const { return indexBlockOffset_; }
  uint32_t DataEnd() const { return dataEnd_; }
  uint32_t Capacity() const { return capacity_; }

  static const char* ModuleNameText();
  // 0 until the first DatabaseFile was constructed.
  static int32_t ModuleId();

  // Appends "<context>: <strerror(errno)>" under `code`.  An open or create
  // failure (kErrOpen) is refined by errno: ENOENT gives kErrNoSuchFile,
  // EACCES and EPERM give kErrInUse (EPERM is how Linux refuses to write an
  // immutable or append-only file: a permission the user must fix, as with
  // EACCES).
  static void ReportIoError(ErrorList& errors, const std::string& context, uint32_t code);

 private:
  // The state the file on disk holds: what a commit makes live and what an
  // abandoned batch goes back to.
  struct Committed {
    uint32_t indexBlockOffset = 0;
    uint32_t dataEnd = 0;
    uint32_t capacity = 0;
    std::vector<uint32_t> recordOffsets;
    std::string header;
  };
  // A slot or index block to mark dead once the change that freed it is
  // live.  A slot's bytes are overwritten with zeros too, so that no old
  // version of a record stays behind in dead space.
  struct Freed {
    uint32_t offset;
    bool isBlock;  // an index block (only its flags change)
  };

  bool CheckOpen(ErrorList& errors);
  bool CheckWritable(ErrorList& errors);
  // Asserts invariants 2 and 3 (debug builds only; cheap).
  void CheckInvariants() const;
  bool OpenFile(ErrorList& errors, bool readOnly);
  bool LoadCache(ErrorList& errors);
  bool MakeRecoverCopy(ErrorList& errors);
  void RemoveLeftoverTemporaries();
  // Checks a record and reads its slot header; `size` is the slot's size.
  bool Locate(ErrorList& errors, uint32_t number, uint32_t& size);
  // Refuses a slot header that is dead or reaches outside the data.
  bool CheckSlot(ErrorList& errors, uint32_t offset, uint32_t size, uint32_t flags);
  // Reads the file's bytes as the open batch has them (a read-only open
  // keeps its new blocks in memory).
  bool ReadData(uint64_t offset, void* data, size_t size, size_t& got);
  // Writes `bytes` at dataEnd and moves dataEnd past them (in the cache:
  // the file's dataEnd moves with the commit).
  bool AllocateBlock(ErrorList& errors, const std::string& bytes, uint32_t& offset);
  // Reserves a block of twice the capacity at dataEnd for the index.
  bool GrowIndex(ErrorList& errors);
  // Writes the cached index into a block no live state uses.
  bool RewriteIndex(ErrorList& errors, uint32_t& blockOffset);
  // Makes the batch live (see the header comment); on failure the cache
  // goes back to the committed state.
  bool Commit(ErrorList& errors);
  void Revert();
  // Marks what the last commit freed as dead; failures only set
  // writeFailed_, since the file is valid either way.
  void MarkFreed();
  // The whole file as it would be after a compaction of the cached state.
  bool BuildCompactImage(ErrorList& errors, std::string& image);
  // Writes `image` as a new file beside the database and renames it over
  // the real path; the object then holds the new file.
  bool ReplaceFile(ErrorList& errors, const std::string& image, const char* context);
  void CompactIfGrown();
  // kCreateInBatch: renames the new file into place once its batch is live.
  bool Publish(ErrorList& errors);
  // Runs one changing operation as a batch of its own unless one is open.
  template <typename Change>
  bool Changing(ErrorList& errors, Change change);

  LockedFile file_;
  bool open_ = false;
  bool readOnly_ = false;
  std::string path_;
  std::string realPath_;
  std::string recoverPath_;
  // Cached file header, header area and index block (see the layout above),
  // as the open batch has them.
  uint32_t headerSize_ = 0;
  uint32_t indexBlockOffset_ = 0;
  uint32_t dataEnd_ = 0;
  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
  std::vector<uint32_t> recordOffsets_;
  std::string header_;
  Committed committed_;

  int depth_ = 0;              // nesting of open batches
  bool abandoned_ = false;     // the open batch is to be dropped
  bool indexChanged_ = false;  // the batch changed the index
  uint32_t grownBlock_ = 0;    // a block GrowIndex reserved in this batch
  std::vector<Freed> freed_;   // marked dead after the commit
  uint32_t spareBlock_ = 0;    // an unused index block of capacity_ (0: none)
  uint32_t spareCapacity_ = 0;
  uint32_t compactedEnd_ = 0;  // dataEnd after the open or the last compaction
  bool clean_ = true;          // opened without repairs: fit to be the .bak
  bool writeFailed_ = false;
  std::string publishPath_;  // kCreateInBatch: the temporary file to rename
  LockedFile replaced_;      // the file a new one replaces, held locked
  // A read-only open's new blocks, by offset (all at or past diskEnd_).
  std::vector<std::pair<uint32_t, std::string>> overlay_;
  uint32_t diskEnd_ = 0;
};

}  // namespace lockwell
