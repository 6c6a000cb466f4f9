/*
 * Keeps a record file open under a lock and serves its records from an in-memory cache of the
 * header area and the index of record offsets. Open checks the magic number and LoadCache fills
 * the cache from the file. Every change runs through Changing, which wraps a lone change in a
 * batch of its own and commits it, while a change inside an open batch only alters the cache. New
 * record images and grown index blocks are placed at dataEnd by AllocateBlock rather than written
 * over old ones, and the slots they replace are queued in freed_. A read-only open keeps those new
 * blocks in overlay_ instead of the file, and ReadData reads them back from there.
 */
#include "storage/DatabaseFile.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include "storage/DatabaseFileImage.h"
#include "storage/FileOps.h"
#include "storage/ModuleRegistry.h"

namespace lockwell {

using namespace record_file;

namespace {

// Every error this file appends carries this module's id.
Module module("Tallmark Database Library");

}  // namespace

const char* DatabaseFile::ModuleNameText() { return module.Name(); }

int32_t DatabaseFile::ModuleId() { return module.Id(); }

// errno is taken first, before anything here can change it. Only kErrOpen is refined: ENOENT
// becomes kErrNoSuchFile, and EACCES or EPERM become kErrInUse, the code for a database another
// program holds.
void DatabaseFile::ReportIoError(ErrorList& errors, const std::string& context, uint32_t code) {
  int error = errno;
  if (code == kErrOpen) {
    if (error == ENOENT) {
      code = kErrNoSuchFile;
    } else if (error == EACCES || error == EPERM) {
      code = kErrInUse;
    }
  }
  errors.Append(ModuleId(), code, context + ": " + std::strerror(error));
}

DatabaseFile::DatabaseFile(ErrorList& errors, std::string path, int mode, uint32_t& headerSize)
    : path_(std::move(path)) {
  // The module is registered before any error can be reported under its id.
  module.Register();
  // headerSize is passed to Create as is; an open sets it to the size found in the file, or 0 when
  // the open fails. Any mode but the three named ones opens read-write.
  switch (mode) {
    case kCreateNew:
      Create(errors, headerSize, kInitialCapacity, false);
      break;
    case kCreateInBatch:
      Create(errors, headerSize, kInitialCapacity, true);
      break;
    case kOpenReadOnly:
      headerSize = Open(errors, true) ? headerSize_ : 0;
      break;
    default:
      headerSize = Open(errors) ? headerSize_ : 0;
      break;
  }
}

DatabaseFile::~DatabaseFile() { Close(); }

bool DatabaseFile::IsOpen() const { return open_; }

template <typename Change>
bool DatabaseFile::Changing(ErrorList& errors, Change change) {
  // Inside a batch a failed change leaves the cache as it was before it;
  // the batch's owner decides what becomes of the rest.
  if (depth_ > 0) return change();
  // Outside a batch the change gets a batch of its own, abandoned on failure and committed on
  // success, so a lone change either commits or is abandoned.
  BeginBatch();
  if (!change()) {
    AbandonBatch();
    return false;
  }
  return CommitBatch(errors);
}

bool DatabaseFile::CheckOpen(ErrorList& errors) {
  if (open_) return true;
  errors.Append(ModuleId(), kErrNotOpen, "Database not open!");
  return false;
}

// Checked only when asserts are on: the offset list matches count_, count_ fits the capacity, and
// the committed index block lies after the file header and header area with all its slots before
// dataEnd.
void DatabaseFile::CheckInvariants() const {
  assert(recordOffsets_.size() == count_);
  assert(count_ <= capacity_);
  assert(committed_.indexBlockOffset >= kFileHeaderSize + headerSize_);
  assert(committed_.indexBlockOffset + kIndexHeaderSize + 4ull * committed_.capacity <= committed_.dataEnd);
}

// Symbolic links are resolved first and the lock is taken on the real path, kept in realPath_; a
// path that is no regular file gets its own sentence instead of an errno text.
bool DatabaseFile::OpenFile(ErrorList& errors, bool readOnly) {
  if (!lockwell::RealPath(path_, realPath_)) {
    ReportIoError(errors, "Couldn't open database file", kErrOpen);
    return false;
  }
  if (file_.Open(realPath_, readOnly ? LockedFile::Mode::kReadOnly : LockedFile::Mode::kReadWrite))
    return true;
  if (file_.NotRegularFile()) {
    errors.Append(
        ModuleId(), kErrOpen,
        "Couldn't open database file: " + path_ + " is not a regular file (a folder, a device or a pipe)");
  } else {
    ReportIoError(errors, "Couldn't open database file", kErrOpen);
  }
  return false;
}

bool DatabaseFile::Open(ErrorList& errors, bool readOnly) {
  if (open_) {
    errors.Append(ModuleId(), kErrAlreadyOpen, "Database already open!");
    return false;
  }
  if (!OpenFile(errors, readOnly)) return false;
  // These are set before the first read so that Close, called on every failure below, sees an open
  // file and releases it.
  open_ = true;
  readOnly_ = readOnly;
  clean_ = true;
  writeFailed_ = false;
  char magic[sizeof kMagic];
  if (!file_.Read(magic, sizeof magic)) {
    ReportIoError(errors, "Couldn't read magic number from database file", kErrRead);
    Close();
    return false;
  }
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
    errors.Append(ModuleId(), kErrBadMagic, "Invalid magic number in database");
    Close();
    return false;
  }
  if (!LoadCache(errors)) {
    Close();
    return false;
  }
  // Only a writable open removes leftover temporaries and takes a recover copy, and failing to
  // make that copy refuses the open.
  if (!readOnly_) {
    RemoveLeftoverTemporaries();
    if (!MakeRecoverCopy(errors)) {
      Close();
      return false;
    }
  }
  return true;
}

// Reads the file header, the header area and the live index block into the
// cache.  The file is not trusted: every size and offset is checked against
// the file's real length before anything is allocated, and nothing reaches
// the cache unless all of it holds together.
bool DatabaseFile::LoadCache(ErrorList& errors) {
  auto corrupt = [&](const char* text) {
    errors.Append(ModuleId(), kErrCorrupt, text);
    return false;
  };
  if (!file_.Seek(kHeaderSizeField)) {
    ReportIoError(errors, "Couldn't cache data from database", kErrSeek);
    return false;
  }
  uint32_t headerSize, indexBlockOffset, dataEnd;
  if (!ReadWord(file_, headerSize)) {
    ReportIoError(errors, "Couldn't read header size from database", kErrRead);
    return false;
  }
  if (!ReadWord(file_, indexBlockOffset)) {
    ReportIoError(errors, "Couldn't read index block location from database", kErrRead);
    return false;
  }
  if (!ReadWord(file_, dataEnd)) {
    ReportIoError(errors, "Couldn't read database size from database", kErrRead);
    return false;
  }
  uint64_t fileLength = 0;
  if (!file_.Length(fileLength)) {
    ReportIoError(errors, "Couldn't read database size from database", kErrRead);
    return false;
  }
  // The checks build on each other: dataEnd within the file, the header area within dataEnd, then
  // the index header within the data, so each later bound rests on the earlier ones.
  if (dataEnd > fileLength) return corrupt("Database size is past the end of the file!  Database corrupt!");
  // The header area follows the fixed file header, so no record or index block can start before
  // this point.
  const uint64_t dataStart = kFileHeaderSize + headerSize;
  if (dataStart > dataEnd) return corrupt("Header area is past the end of the data!  Database corrupt!");
  if (indexBlockOffset < dataStart || indexBlockOffset + kIndexHeaderSize > dataEnd)
    return corrupt("Index block is outside the data!  Database corrupt!");

  // dataStart <= dataEnd <= the file's length bounds this allocation.
  std::string header(headerSize, '\0');
  if (!header.empty() && !file_.Read(header.data(), header.size())) {
    ReportIoError(errors, "Couldn't read database header", kErrRead);
    return false;
  }
  if (!file_.Seek(indexBlockOffset)) {
    ReportIoError(errors, "Couldn't seek to index block from database", kErrSeek);
    return false;
  }
  uint32_t capacity, flags, count;
  if (!ReadWord(file_, capacity)) {
    ReportIoError(errors, "Couldn't read index block from database", kErrRead);
    return false;
  }
  if (!ReadWord(file_, flags)) {
    ReportIoError(errors, "Couldn't read index block flags from database", kErrRead);
    return false;
  }
  // A nonzero flags word marks a dead block, which the live index must never be.
  if (flags != 0) return corrupt("Index block is deleted!  Database corrupt!");
  if (!ReadWord(file_, count)) {
    ReportIoError(errors, "Couldn't read in-use records in index block from database", kErrRead);
    return false;
  }
  // 4ull makes the sum 64-bit, so a huge capacity cannot wrap round to a small value and slip
  // under dataEnd.
  if (indexBlockOffset + kIndexHeaderSize + 4ull * capacity > dataEnd)
    return corrupt("Index block is past the end of the data!  Database corrupt!");
  if (count > capacity)
    return corrupt("Index block holds more records than it has room for!  Database corrupt!");

  // count <= capacity and the block lies inside the file, so this
  // allocation is bounded by the file's length.
  std::vector<uint32_t> offsets;
  if (count > 0) {
    std::vector<unsigned char> raw(4ull * count);
    if (!file_.Read(raw.data(), raw.size())) {
      ReportIoError(errors, "Couldn't read record pointers from database", kErrRead);
      return false;
    }
    // A slot header inside the live block would let a delete mark the
    // block itself dead.
    const uint64_t indexEnd = indexBlockOffset + kIndexHeaderSize + 4ull * capacity;
    offsets.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      // Each pointer must leave a whole slot header inside the data, so that Locate can always
      // read one.
      uint32_t offset = LoadLE32(&raw[4ull * i]);
      if (offset < dataStart || offset + kSlotHeaderSize > dataEnd)
        return corrupt("Record pointer is outside the data!  Database corrupt!");
      // The ranges overlap when each starts before the other ends: [offset, offset +
      // kSlotHeaderSize) against [indexBlockOffset, indexEnd).
      if (offset < indexEnd && offset + kSlotHeaderSize > indexBlockOffset)
        return corrupt("Record pointer is inside the index block!  Database corrupt!");
      offsets.push_back(offset);
    }
  }
  // Nothing is stored until every check has passed, so a rejected file never leaves partial values
  // in the members.
  headerSize_ = headerSize;
  indexBlockOffset_ = indexBlockOffset;
  dataEnd_ = dataEnd;
  capacity_ = capacity;
  count_ = count;
  recordOffsets_ = std::move(offsets);
  header_ = std::move(header);
  // committed_ holds the state as loaded, while later changes alter the live members; CheckSlot
  // measures the index against committed_.
  committed_ = Committed{indexBlockOffset_, dataEnd_, capacity_, recordOffsets_, header_};
  // diskEnd_ marks where the file's own bytes end: ReadData serves offsets past it from overlay_
  // on a read-only open.
  diskEnd_ = dataEnd_;
  compactedEnd_ = dataEnd_;
  spareBlock_ = spareCapacity_ = grownBlock_ = 0;
  indexChanged_ = false;
  freed_.clear();
  overlay_.clear();
  CheckInvariants();
  return true;
}

bool DatabaseFile::Close() {
  // Returns false only when nothing is open; an unfinished batch is reverted here rather than
  // committed.
  if (!open_) return false;
  if (depth_ > 0) {
    depth_ = 0;
    abandoned_ = false;
    Revert();
  }
  file_.Close();
  open_ = false;
  if (!publishPath_.empty()) {
    // A new file whose batch never committed: it never had a name of its own.
    RemoveFile(publishPath_);
    publishPath_.clear();
  }
  replaced_.Close();
  // The recover copy outlives a run in which a write failed.
  if (!recoverPath_.empty() && !writeFailed_) RemoveFile(recoverPath_);
  recoverPath_.clear();
  indexBlockOffset_ = dataEnd_ = capacity_ = count_ = 0;
  recordOffsets_.clear();
  committed_ = Committed{};
  overlay_.clear();
  freed_.clear();
  return true;
}

bool DatabaseFile::Close(ErrorList& errors) {
  if (!open_) return false;
  // Taken before Close, which clears recoverPath_; a path is kept only when a write failed, the
  // one case in which Close leaves the copy on disk.
  const std::string kept = writeFailed_ ? recoverPath_ : std::string();
  Close();
  if (kept.empty()) return true;
  errors.Append(ModuleId(), kWarnRecoverKept,
                "Some changes could not be written to the database.  The copy of the database as it was "
                "when it was opened is kept in " +
                    kept);
  return false;
}

bool DatabaseFile::ReadHeader(ErrorList& errors, std::string& header) {
  if (!CheckOpen(errors)) return false;
  header = header_;
  return true;
}

bool DatabaseFile::WriteHeader(ErrorList& errors, const std::string& header) {
  if (!CheckOpen(errors)) return false;
  // The area keeps the size read from the file, so a replacement must have exactly that length.
  if (header.size() != headerSize_) {
    errors.Append(ModuleId(), kErrHeaderSize, "Invalid header size specified!");
    return false;
  }
  // Only header_ changes here; writing it out is left to the commit that Changing runs.
  return Changing(errors, [&] {
    header_ = header;
    return true;
  });
}

bool DatabaseFile::GetRecordCount(ErrorList& errors, uint32_t& count) {
  if (!CheckOpen(errors)) return false;
  count = count_;
  return true;
}

bool DatabaseFile::ReadData(uint64_t offset, void* data, size_t size, size_t& got) {
  // A writable open, or any offset before diskEnd_, reads the file itself.
  if (!readOnly_ || offset < diskEnd_) return file_.ReadAt(offset, data, size, got);
  // A read-only open keeps its new blocks in memory, in offset order.
  got = 0;
  // upper_bound finds the first block that starts after offset, so only the block before it can
  // hold offset. With blocks at 1000 (20 bytes) and 1020, offset 1005 lands in the first, and at
  // most 15 bytes are copied from its sixth byte on.
  auto after = std::upper_bound(overlay_.begin(), overlay_.end(), offset,
                                [](uint64_t at, const auto& block) { return at < block.first; });
  // An offset in no block is no error: got stays 0 and the caller sees a short read.
  if (after == overlay_.begin()) return true;
  const auto& [start, bytes] = *(after - 1);
  if (offset >= start + bytes.size()) return true;
  // A read that runs past the block's end comes back short; Locate and ReadRecordStart treat got
  // below the size asked as a failure.
  got = std::min<size_t>(size, start + bytes.size() - offset);
  std::memcpy(data, bytes.data() + (offset - start), got);
  return true;
}

// Reads the slot header of record `number` and checks it with CheckSlot; `size` is the slot's
// whole length, header included.
bool DatabaseFile::Locate(ErrorList& errors, uint32_t number, uint32_t& size) {
  if (number >= count_) {
    errors.Append(ModuleId(), kErrRecordNumber, kTextNoSuchRecord);
    return false;
  }
  const uint32_t offset = recordOffsets_[number];
  // Invariant 4 leaves room for the slot header before dataEnd.
  unsigned char header[kSlotHeaderSize];
  size_t got = 0;
  const bool readOk = ReadData(offset, header, sizeof header, got);
  if (!readOk || got < sizeof header) {
    if (readOk) errno = ENODATA;  // the file ends before dataEnd says
    ReportIoError(errors, "Couldn't read record size", kErrRead);
    return false;
  }
  size = LoadLE32(header);
  return CheckSlot(errors, offset, size, LoadLE32(header + kFlagsInBlock));
}

bool DatabaseFile::CheckSlot(ErrorList& errors, uint32_t offset, uint32_t size, uint32_t flags) {
  auto corrupt = [&](const char* text) {
    errors.Append(ModuleId(), kErrCorrupt, text);
    return false;
  };
  if (flags != 0) return corrupt("Record marked as deleted!  Database corrupt!");
  if (size < kSlotHeaderSize)
    return corrupt("Record size is smaller than its own header!  Database corrupt!");
  // The end is 64-bit, so an offset plus a size near 2^32 cannot wrap below dataEnd.
  const uint64_t end = static_cast<uint64_t>(offset) + size;
  if (end > dataEnd_) return corrupt("Record is past the end of the data!  Database corrupt!");
  // Marking such a record dead would write into the live index.
  const uint64_t indexEnd = committed_.indexBlockOffset + kIndexHeaderSize + 4ull * committed_.capacity;
  if (offset < indexEnd && end > committed_.indexBlockOffset)
    return corrupt("Record overlaps the index block!  Database corrupt!");
  return true;
}

bool DatabaseFile::ReadRecord(ErrorList& errors, uint32_t number, std::string& data) {
  // SIZE_MAX as the limit reads the whole record.
  return ReadRecordStart(errors, number, std::numeric_limits<size_t>::max(), data);
}

bool DatabaseFile::ReadRecordStart(ErrorList& errors, uint32_t number, size_t limit, std::string& data) {
  if (!CheckOpen(errors)) return false;
  uint32_t size;
  if (!Locate(errors, number, size)) return false;
  const uint32_t offset = recordOffsets_[number];
  // CheckSlot bounded the slot by dataEnd, so this allocation is bounded too.
  std::string bytes(static_cast<size_t>(std::min<uint64_t>(size - kSlotHeaderSize, limit)), '\0');
  if (!bytes.empty()) {
    // The header read left the bytes after it in the file's read window.
    size_t got = 0;
    const bool readOk = ReadData(offset + kSlotHeaderSize, bytes.data(), bytes.size(), got);
    if (!readOk || got < bytes.size()) {
      if (readOk) errno = ENODATA;
      ReportIoError(errors, "Couldn't read record", kErrRead);
      return false;
    }
  }
  // `data` is replaced only on success.
  data = std::move(bytes);
  return true;
}

bool DatabaseFile::WriteRecord(ErrorList& errors, uint32_t number, const std::string& data) {
  if (!CheckOpen(errors)) return false;
  uint32_t size;
  // The old slot is checked before anything changes, so a record that fails the checks is not
  // rewritten.
  if (!Locate(errors, number, size)) return false;
  // Never in place: the live state keeps its bytes until the commit.
  return Changing(errors, [&] {
    uint32_t moved;
    // The new image goes to dataEnd, the old slot is queued in freed_ and the index entry points
    // to the new one, which is why indexChanged_ is set although the count stays the same.
    if (!AllocateBlock(errors, SlotImage(data), moved)) return false;
    freed_.push_back(Freed{recordOffsets_[number], false});
    recordOffsets_[number] = moved;
    indexChanged_ = true;
    return true;
  });
}

bool DatabaseFile::AllocateBlock(ErrorList& errors, const std::string& bytes, uint32_t& offset) {
  // The end is computed in 64 bits so the test itself cannot overflow: a 10-byte block with
  // dataEnd at kMaxOffset - 5 is refused with EFBIG.
  const uint64_t newEnd = static_cast<uint64_t>(dataEnd_) + bytes.size();
  if (newEnd > kMaxOffset) {
    // Offsets are 32 bits wide; a block past 4 GiB could not be addressed.
    errno = EFBIG;
    ReportIoError(errors, "Couldn't allocate data block", kErrWrite);
    return false;
  }
  if (readOnly_) {
    // A read-only open never writes: each block joins overlay_ at the current dataEnd_, the order
    // ReadData's search relies on.
    overlay_.emplace_back(dataEnd_, bytes);
  } else if (!file_.WriteAt(dataEnd_, bytes.data(), bytes.size())) {
    // writeFailed_ makes Close keep the recover copy and Close(errors) report where it is.
    writeFailed_ = true;
    ReportIoError(errors, "Couldn't allocate data block", kErrWrite);
    return false;
  }
  // dataEnd_ moves only after the block is in place, so a failed allocation takes no room.
  offset = dataEnd_;
  dataEnd_ = static_cast<uint32_t>(newEnd);
  return true;
}

bool DatabaseFile::InsertRecord(ErrorList& errors, uint32_t position, const std::string& data) {
  if (!CheckOpen(errors)) return false;
  // position may equal count_, which appends; anything past it is refused.
  if (position > count_) {
    errors.Append(ModuleId(), kErrRecordNumber, kTextNoSuchPosition);
    return false;
  }
  return Changing(errors, [&] {
    // A full index is grown before the record's block is allocated, so when growing fails no
    // record bytes have been written.
    if (count_ >= capacity_ && !GrowIndex(errors)) return false;
    uint32_t offset;
    if (!AllocateBlock(errors, SlotImage(data), offset)) return false;
    recordOffsets_.insert(recordOffsets_.begin() + position, offset);
    ++count_;
    indexChanged_ = true;
    return true;
  });
}

bool DatabaseFile::AppendRecord(ErrorList& errors, const std::string& data) {
  if (!CheckOpen(errors)) return false;
  return InsertRecord(errors, count_, data);
}

bool DatabaseFile::GrowIndex(ErrorList& errors) {
  // A block of capacity 0 (never written by us) would not grow by doubling.
  const uint64_t capacity = capacity_ == 0 ? kInitialCapacity : 2ull * capacity_;
  if (kIndexHeaderSize + 4 * capacity > kMaxOffset) {
    errno = EFBIG;
    ReportIoError(errors, "Couldn't allocate data block", kErrWrite);
    return false;
  }
  // The block is reserved here, at dataEnd, and filled by the commit.
  std::string block = IndexBlockImage(static_cast<uint32_t>(capacity), {});
  uint32_t offset;
  if (!AllocateBlock(errors, block, offset)) return false;
  // Growing twice before a commit leaves the block grown first unused, so it joins freed_, marked
  // true where record slots are marked false.
  if (grownBlock_ != 0) freed_.push_back(Freed{grownBlock_, true});
  grownBlock_ = offset;
  capacity_ = static_cast<uint32_t>(capacity);
  indexChanged_ = true;
  return true;
}

bool DatabaseFile::DeleteRecord(ErrorList& errors, uint32_t number) {
  if (!CheckOpen(errors)) return false;
  if (number >= count_) {
    errors.Append(ModuleId(), kErrRecordNumber, kTextNoSuchPosition);
    return false;
  }
  return Changing(errors, [&] {
    // The purged record's bytes are overwritten once the delete is live.
    freed_.push_back(Freed{recordOffsets_[number], false});
    // Later records move down one place: deleting number 1 of 0, 1 and 2 leaves the old record 2
    // as number 1.
    recordOffsets_.erase(recordOffsets_.begin() + number);
    --count_;
    indexChanged_ = true;
    return true;
  });
}

}  // namespace lockwell
