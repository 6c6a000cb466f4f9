// DatabaseFile: batches and their commit, compaction, whole-file
// replacement, creation and the companion files.  DatabaseFile.h explains
// why every write happens in the order it does here.
#include <dirent.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "storage/CompanionNames.h"
#include "storage/DatabaseFile.h"
#include "storage/DatabaseFileImage.h"
#include "storage/FileOps.h"

namespace lockwell {

using namespace record_file;

namespace {

// How far a run may grow the file past twice its size at the last
// compaction before it is compacted on the spot.
constexpr uint64_t kGrowthSlack = 8ull * 1024 * 1024;

}  // namespace

void DatabaseFile::BeginBatch() {
  if (depth_++ == 0) abandoned_ = false;
}

bool DatabaseFile::CommitBatch(ErrorList& errors) {
  assert(depth_ > 0);
  if (depth_ == 0) return false;
  if (--depth_ > 0) return !abandoned_;
  if (!open_) return false;
  if (abandoned_) {
    abandoned_ = false;
    Revert();
    if (!publishPath_.empty()) Close();
    return false;
  }
  if (!Commit(errors)) {
    if (!publishPath_.empty()) Close();
    return false;
  }
  if (!publishPath_.empty() && !Publish(errors)) {
    Close();
    return false;
  }
  return true;
}

void DatabaseFile::AbandonBatch() {
  assert(depth_ > 0);
  if (depth_ == 0) return;
  abandoned_ = true;
  if (--depth_ > 0) return;
  abandoned_ = false;
  Revert();
  if (!publishPath_.empty()) Close();
}

void DatabaseFile::Revert() {
  indexBlockOffset_ = committed_.indexBlockOffset;
  dataEnd_ = committed_.dataEnd;
  capacity_ = committed_.capacity;
  recordOffsets_ = committed_.recordOffsets;
  count_ = static_cast<uint32_t>(recordOffsets_.size());
  header_ = committed_.header;
  grownBlock_ = 0;
  indexChanged_ = false;
  freed_.clear();
  while (!overlay_.empty() && overlay_.back().first >= dataEnd_) overlay_.pop_back();
}

bool DatabaseFile::RewriteIndex(ErrorList& errors, uint32_t& blockOffset) {
  const char* text = "Couldn't rewrite index table!";
  uint32_t target = grownBlock_;
  if (target == 0 && spareBlock_ != 0 && spareCapacity_ == capacity_) target = spareBlock_;
  if (target == 0) {
    // No unused block of this capacity yet: a new one at dataEnd, which the
    // next commit's index then replaces in turn.
    if (!AllocateBlock(errors, IndexBlockImage(capacity_, recordOffsets_), blockOffset)) return false;
    return true;
  }
  const std::string block = IndexBlockInUse(capacity_, recordOffsets_);
  if (!readOnly_ && !file_.WriteAt(target, block.data(), block.size())) {
    writeFailed_ = true;
    ReportIoError(errors, text, kErrWrite);
    return false;
  }
  blockOffset = target;
  return true;
}

bool DatabaseFile::Commit(ErrorList& errors) {
  // The bytes of the header area the batch changed.
  size_t low = header_.size();
  size_t high = 0;
  for (size_t i = 0; i < header_.size(); ++i) {
    if (header_[i] == committed_.header[i]) continue;
    low = std::min(low, i);
    high = i + 1;
  }
  const bool headerChanged = high > 0;
  if (!indexChanged_ && !headerChanged) {
    Revert();  // at most bytes past dataEnd, which nothing refers to
    return true;
  }
  if (readOnly_) {
    uint32_t block = committed_.indexBlockOffset;
    if (indexChanged_ && grownBlock_ != 0) block = grownBlock_;
    committed_ = Committed{block, dataEnd_, capacity_, recordOffsets_, header_};
    indexBlockOffset_ = block;
    grownBlock_ = 0;
    indexChanged_ = false;
    freed_.clear();
    return true;
  }
  if (kFileHeaderSize + high > kAtomicSpan) {
    // Beyond the first sector no single write is safe: a whole new file.
    std::string image;
    if (!BuildCompactImage(errors, image) || !ReplaceFile(errors, image, "Couldn't save database")) {
      Revert();
      return false;
    }
    return true;
  }

  uint32_t block = committed_.indexBlockOffset;
  if (indexChanged_ && !RewriteIndex(errors, block)) {
    Revert();
    return false;
  }
  // Every new byte is on the disk before the write that makes it live.
  if (!file_.Sync()) {
    writeFailed_ = true;
    ReportIoError(errors, "Couldn't flush database to disk", kErrWrite);
    Revert();
    return false;
  }
  const bool pointersChanged = block != committed_.indexBlockOffset || dataEnd_ != committed_.dataEnd;
  const uint64_t from = pointersChanged ? kIndexPointerField : kFileHeaderSize + low;
  const uint64_t to = headerChanged ? kFileHeaderSize + high : kFileHeaderSize;
  auto commitImage = [&](uint32_t indexOffset, uint32_t dataEnd, const std::string& header) {
    std::string image;
    if (from == kIndexPointerField) {
      AppendLE32(image, indexOffset);
      AppendLE32(image, dataEnd);
    }
    const uint64_t start = std::max(from, kFileHeaderSize);
    image.append(header, start - kFileHeaderSize, to - start);
    return image;
  };
  const std::string live = commitImage(block, dataEnd_, header_);
  if (!file_.WriteAt(from, live.data(), live.size())) {
    writeFailed_ = true;
    ReportIoError(errors, "Couldn't write database header", kErrWrite);
    Revert();
    return false;
  }
  if (!file_.Sync()) {
    writeFailed_ = true;
    ReportIoError(errors, "Couldn't flush database to disk", kErrWrite);
    // The file may hold the new state without the disk having it: put the
    // old one back, so that the failure reported is what the file holds.
    const std::string old = commitImage(committed_.indexBlockOffset, committed_.dataEnd, committed_.header);
    const bool undone = file_.WriteAt(from, old.data(), old.size()) && file_.Sync();
    Revert();
    if (!undone) {
      errors.Append(ModuleId(), kErrWrite,
                    "The database could not be written and was closed.  Open it again to see what it holds.");
      Close();
    }
    return false;
  }

  // Live.  What the old state used is free now.
  const uint32_t oldBlock = committed_.indexBlockOffset;
  const uint32_t oldCapacity = committed_.capacity;
  indexBlockOffset_ = block;
  committed_ = Committed{block, dataEnd_, capacity_, recordOffsets_, header_};
  if (block != oldBlock) {
    freed_.push_back(Freed{oldBlock, true});
    spareBlock_ = oldCapacity == capacity_ ? oldBlock : 0;
    spareCapacity_ = oldCapacity;
  }
  grownBlock_ = 0;
  indexChanged_ = false;
  diskEnd_ = dataEnd_;
  MarkFreed();
  CheckInvariants();
  CompactIfGrown();
  return true;
}

void DatabaseFile::MarkFreed() {
  if (freed_.empty()) return;
  // A damaged file may point at one slot twice; a slot still in use is
  // never marked.
  const std::unordered_set<uint32_t> inUse(recordOffsets_.begin(), recordOffsets_.end());
  const uint64_t liveEnd = indexBlockOffset_ + kIndexHeaderSize + 4ull * capacity_;
  for (const Freed& freed : freed_) {
    if (!freed.isBlock && inUse.count(freed.offset) != 0) continue;
    if (freed.offset == indexBlockOffset_) continue;
    std::string bytes;
    AppendLE32(bytes, kDead);
    if (!freed.isBlock) {
      unsigned char header[kSlotHeaderSize];
      size_t got = 0;
      if (!file_.ReadAt(freed.offset, header, sizeof header, got) || got < sizeof header) continue;
      const uint64_t size = LoadLE32(header);
      const uint64_t end = freed.offset + size;
      // Only what is certainly that slot's: inside the data, clear of the
      // live index block.
      if (size >= kSlotHeaderSize && end <= dataEnd_ && (end <= indexBlockOffset_ || freed.offset >= liveEnd))
        bytes.append(size - kSlotHeaderSize, '\0');
    }
    if (!file_.WriteAt(freed.offset + kFlagsInBlock, bytes.data(), bytes.size())) writeFailed_ = true;
  }
  freed_.clear();
}

bool DatabaseFile::BuildCompactImage(ErrorList& errors, std::string& image) {
  // count <= capacity, and the old block fitted below 4 GiB: no overflow.
  const uint32_t capacity = count_ + kInitialCapacity;
  image = FileStartImage(header_, capacity);
  const uint64_t indexOffset = image.size();
  image += IndexBlockImage(capacity, {});
  std::vector<uint32_t> offsets;
  offsets.reserve(count_);
  std::string record;
  for (uint32_t i = 0; i < count_; ++i) {
    if (!ReadRecord(errors, i, record)) return false;
    if (image.size() + kSlotHeaderSize + record.size() > kMaxOffset) {
      errno = EFBIG;
      ReportIoError(errors, "Couldn't compact database", kErrWrite);
      return false;
    }
    offsets.push_back(static_cast<uint32_t>(image.size()));
    image += SlotImage(record);
  }
  const std::string block = IndexBlockImage(capacity, offsets);
  image.replace(indexOffset, block.size(), block);
  // dataEnd: the end of the last slot.
  std::string dataEnd;
  AppendLE32(dataEnd, static_cast<uint32_t>(image.size()));
  image.replace(kDataEndField, 4, dataEnd);
  return true;
}

bool DatabaseFile::ReplaceFile(ErrorList& errors, const std::string& image, const char* context) {
  mode_t mode = 0600;
  uid_t owner = 0;
  gid_t group = 0;
  const bool known = file_.Owner(mode, owner, group);
  LockedFile fresh;
  std::string name;
  auto fail = [&](uint32_t code) {
    writeFailed_ = true;
    ReportIoError(errors, context, code);
    if (fresh.IsOpen()) {
      fresh.Close();
      RemoveFile(name);
    }
    return false;
  };
  if (!CreateTemporary(realPath_, fresh, name)) return fail(kErrOpen);
  if (known && !fresh.TakeOwner(mode, owner, group)) return fail(kErrWrite);
  if (!fresh.WriteAt(0, image.data(), image.size())) return fail(kErrWrite);
  if (!fresh.Sync()) return fail(kErrWrite);
  if (!RenameFile(name, realPath_)) return fail(kErrWrite);
  // The rename stands whether or not the folder reaches the disk now.
  if (!SyncFolderOf(realPath_)) writeFailed_ = true;
  file_ = std::move(fresh);
  if (!LoadCache(errors)) {
    Close();
    return false;
  }
  return true;
}

void DatabaseFile::CompactIfGrown() {
  if (dataEnd_ <= 2ull * compactedEnd_ + kGrowthSlack || depth_ > 0) return;
  ErrorList ignored;
  // A compaction that cannot be done now is tried again at close, where its
  // failure is reported; until then the file stays valid, only larger.
  if (!Compact(ignored)) compactedEnd_ = dataEnd_;
}

bool DatabaseFile::Compact(ErrorList& errors) {
  if (!CheckOpen(errors)) return false;
  if (readOnly_) return true;
  if (depth_ > 0) {
    errors.Append(ModuleId(), kErrBatchOpen,
                  "Internal error: the database cannot be compacted during a change");
    return false;
  }
  if (!BackupToBak(errors)) return false;
  std::string image;
  if (!BuildCompactImage(errors, image)) return false;
  return ReplaceFile(errors, image, "Couldn't compact database");
}

bool DatabaseFile::BackupToBak(ErrorList& errors) {
  if (!CheckOpen(errors)) return false;
  // A file that needed repairs is not copied over the last good copy.
  if (readOnly_ || !clean_) return true;
  const std::string bakPath = realPath_ + ".bak";
  LockedFile copy;
  std::string name;
  if (!CreateTemporary(bakPath, copy, name)) {
    writeFailed_ = true;
    ReportIoError(errors, "Couldn't create backup file", kErrOpen);
    return false;
  }
  bool readFailed = false;
  bool copied = CopyWholeFile(file_, copy, readFailed);
  uint32_t code = readFailed ? kErrRead : kErrWrite;
  if (copied && !RenameFile(name, bakPath)) {
    copied = false;
    code = kErrWrite;
  }
  if (!copied) {
    writeFailed_ = true;
    ReportIoError(errors, "Couldn't backup database", code);
    copy.Close();
    RemoveFile(name);
    return false;
  }
  if (!SyncFolderOf(bakPath)) writeFailed_ = true;
  return true;
}

bool DatabaseFile::RestoreFromBak(ErrorList& errors) {
  if (!CheckOpen(errors)) return false;
  if (readOnly_ || depth_ > 0) return false;
  LockedFile copy;
  uint64_t length = 0;
  if (!copy.Open(realPath_ + ".bak", LockedFile::Mode::kReadOnly) || !copy.Length(length)) {
    ReportIoError(errors, "Couldn't restore database from backup", kErrOpen);
    return false;
  }
  std::string image(static_cast<size_t>(std::min<uint64_t>(length, kMaxOffset)), '\0');
  if (!copy.Read(image.data(), image.size())) {
    ReportIoError(errors, "Couldn't restore database from backup", kErrRead);
    return false;
  }
  if (image.size() < sizeof kMagic || std::memcmp(image.data(), kMagic, sizeof kMagic) != 0) {
    errors.Append(ModuleId(), kErrBadMagic, "Invalid magic number in database");
    return false;
  }
  return ReplaceFile(errors, image, "Couldn't restore database from backup");
}

bool DatabaseFile::Create(ErrorList& errors, uint32_t headerSize, uint32_t capacity, bool inBatch) {
  if (open_) {
    errors.Append(ModuleId(), kErrAlreadyOpen, "Database already open!");
    return false;
  }
  const char* text = "Couldn't create new database file";
  // An existing file is replaced only while we hold it: creating over a
  // file another opener holds fails and leaves it intact.
  if (lockwell::RealPath(path_, realPath_)) {
    if (!replaced_.Open(realPath_, LockedFile::Mode::kReadWrite)) {
      if (replaced_.NotRegularFile())
        errors.Append(ModuleId(), kErrOpen, std::string(text) + ": " + path_ + " is not a regular file");
      else
        ReportIoError(errors, text, kErrOpen);
      return false;
    }
  } else if (errno == ENOENT) {
    realPath_ = path_;
  } else {
    ReportIoError(errors, text, kErrOpen);
    return false;
  }
  std::string name;
  if (!CreateTemporary(realPath_, file_, name)) {
    ReportIoError(errors, text, kErrOpen);
    replaced_.Close();
    return false;
  }
  mode_t mode;
  uid_t owner;
  gid_t group;
  if (replaced_.IsOpen() && replaced_.Owner(mode, owner, group)) file_.TakeOwner(mode, owner, group);
  open_ = true;
  readOnly_ = false;
  clean_ = true;
  writeFailed_ = false;
  publishPath_ = name;

  bool written = false;
  if (kFileHeaderSize + headerSize + kIndexHeaderSize + 4ull * capacity > kMaxOffset) {
    errno = EFBIG;
  } else {
    std::string image =
        FileStartImage(std::string(headerSize, '\0'), capacity) + IndexBlockImage(capacity, {});
    written = file_.WriteAt(0, image.data(), image.size());
  }
  if (!written) {
    ReportIoError(errors, "Could not initialize database", kErrWrite);
    Close();
    return false;
  }
  if (!LoadCache(errors)) {
    Close();
    return false;
  }
  if (inBatch) {
    BeginBatch();
    return true;
  }
  if (!Publish(errors)) {
    Close();
    return false;
  }
  return true;
}

bool DatabaseFile::Publish(ErrorList& errors) {
  if (!file_.Sync() || !RenameFile(publishPath_, realPath_)) {
    writeFailed_ = true;
    ReportIoError(errors, "Couldn't create new database file", kErrWrite);
    return false;
  }
  publishPath_.clear();
  replaced_.Close();
  if (!SyncFolderOf(realPath_)) writeFailed_ = true;
  return true;
}

bool DatabaseFile::MakeRecoverCopy(ErrorList& errors) {
  LockedFile copy;
  std::string copyPath;
  if (!CreateDatedCopy(realPath_, kRecoverCopySuffix, copy, copyPath)) {
    ReportIoError(errors, "Couldn't create backup file", kErrOpen);
    return false;
  }
  bool readFailed = false;
  const bool copied = CopyWholeFile(file_, copy, readFailed) && SyncFolderOf(copyPath);
  const uint32_t code = readFailed ? kErrRead : kErrWrite;
  if (!copied) {
    ReportIoError(errors, "Couldn't backup database", code);
    // A partial copy would pass for the state at open; drop it.
    copy.Close();
    RemoveFile(copyPath);
    return false;
  }
  recoverPath_ = copyPath;
  return true;
}

void DatabaseFile::RemoveLeftoverTemporaries() {
  // We hold the database's lock, and every run that writes a temporary
  // holds it while it does: any temporary found now belongs to a dead run.
  const std::string folder = FolderOf(realPath_);
  const std::string base = realPath_.substr(realPath_.find_last_of('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (IsTemporaryOf(name, base) || IsTemporaryOf(name, base + ".bak")) leftovers.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : leftovers) RemoveFile(folder + "/" + name);
}

}  // namespace lockwell
