// PalmDatabase: open, create, reload and close; the header area; the key set
// and its repair.  Records are in PalmDatabaseRecords.cpp, categories in
// PalmDatabaseCategories.cpp.
#include "palmdb/PalmDatabase.h"

#include <utility>

#include "palmdb/PalmHeaderView.h"
#include "palmdb/ProductConstants.h"

namespace lockwell {
namespace {

Module module("Tallmark PalmDatabase Class");

}  // namespace

const char* PalmDatabase::ModuleNameText() { return module.Name(); }
int32_t PalmDatabase::ModuleId() { return module.Id(); }

PalmDatabase::Transaction::Transaction(PalmDatabase& database) : database_(&database) {
  if (database.file_ && database.file_->IsOpen()) database.file_->BeginBatch();
  ++database.transactions_;
}

PalmDatabase::Transaction::~Transaction() { Abandon(); }

bool PalmDatabase::Transaction::Commit(ErrorList& errors) {
  PalmDatabase* database = std::exchange(database_, nullptr);
  if (database == nullptr) return false;
  --database->transactions_;
  DatabaseFile* file = database->file_.get();
  if (file == nullptr || !file->IsOpen() || !file->InBatch()) return false;
  const bool recordsChanged = file->RecordsChangedInBatch();
  if (file->CommitBatch(errors)) return true;
  if (database->transactions_ == 0) database->ReloadAfterDrop(recordsChanged);
  return false;
}

void PalmDatabase::Transaction::Abandon() {
  PalmDatabase* database = std::exchange(database_, nullptr);
  if (database == nullptr) return;
  --database->transactions_;
  DatabaseFile* file = database->file_.get();
  if (file == nullptr || !file->IsOpen() || !file->InBatch()) return;
  const bool recordsChanged = file->RecordsChangedInBatch();
  file->AbandonBatch();
  if (database->transactions_ == 0) database->ReloadAfterDrop(recordsChanged);
}

void PalmDatabase::ReloadAfterDrop(bool recordsChanged) {
  // Records remembering their positions must look them up again.
  ++changeCount_;
  ErrorList ignored;
  if (!IsOpen() || !LoadHeader(ignored, false)) return;
  if (recordsChanged) {
    std::set<RecordKey> duplicates;
    LoadIndex(ignored, duplicates);
  }
  // The file's count again: right if a change was ever stored, else as the
  // file came.
  staleDeletedCount_ = PalmHeaderView(header_).DeletedCount() != index_.DeletedCount();
  ChangesDropped();
}

PalmDatabase::PalmDatabase() { module.Register(); }

PalmDatabase::PalmDatabase(ErrorList& errors, const std::string& path, int mode, uint32_t headerSize) {
  module.Register();
  OpenDatabase(errors, path, mode, headerSize);
}

PalmDatabase::~PalmDatabase() {
  // Every database is compacted, and so backed up to ".bak", when its
  // object goes away.
  ErrorList ignored;
  if (file_ && file_->IsOpen()) file_->Compact(ignored);
  PalmDatabase::CloseDatabase(ignored);
}

bool PalmDatabase::CompactAndClose(ErrorList& errors) {
  bool ok = true;
  if (file_ && file_->IsOpen()) {
    ok = file_->Compact(errors);
    ok = file_->Close(errors) && ok;
  }
  PalmDatabase::CloseDatabase(errors);
  return ok;
}

bool PalmDatabase::IsOpen() const { return file_ != nullptr && file_->IsOpen(); }

bool PalmDatabase::RequireOpen(ErrorList& errors) {
  if (IsOpen() && header_.size() >= kPalmHeaderSize) return true;
  errors.Append(module.Id(), kErrNotOpen, "Database not open!");
  return false;
}

bool PalmDatabase::OpenDatabase(ErrorList& errors, const std::string& path, int mode, uint32_t headerSize) {
  if (headerSize < kPalmHeaderSize) {
    errors.Append(module.Id(), kErrHeaderTooSmall, "Internal error: Header size specified is too small");
    return false;
  }
  CloseDatabase(errors);
  headerSize_ = headerSize;

  uint32_t found = headerSize;
  const int fileMode = mode == kCreateNew      ? DatabaseFile::kCreateInBatch
                       : mode == kOpenReadOnly ? DatabaseFile::kOpenReadOnly
                                               : DatabaseFile::kOpenExisting;
  file_ = std::make_unique<DatabaseFile>(errors, path, fileMode, found);
  if (!file_->IsOpen()) return false;
  if (mode == kCreateNew) {
    // The new file is seen under its name only once it is complete.
    if (!LoadHeader(errors, false) || !InitNewDatabase(errors)) {
      file_->AbandonBatch();
      return false;
    }
    return file_->CommitBatch(errors);
  }
  if (found != headerSize) {
    errors.Append(module.Id(), kErrHeaderSize,
                  "Database header size is wrong.  This may be because you are trying to open the database "
                  "with an older version of the product than it was created with.  Please upgrade to the "
                  "latest version and try again.");
    return false;
  }
  // The repairs of an open reach the file together or not at all.
  Transaction repairs(*this);
  if (!LoadHeader(errors, true) || !VerifyAfterOpen(errors)) return false;
  return repairs.Commit(errors);
}

bool PalmDatabase::LoadHeader(ErrorList& errors, bool repair) {
  std::string header;
  if (!file_->ReadHeader(errors, header)) return false;
  if (header.size() != headerSize_) {
    errors.Append(module.Id(), kErrHeaderSize,
                  "Database header size is wrong.  This may be because you are trying to open the database "
                  "with an older version of the product than it was created with.  Please upgrade to the "
                  "latest version and try again.");
    return false;
  }
  header_ = std::move(header);
  if (!repair) return true;

  // A category name must end within its 16 bytes.  One that does not is cut
  // to 15 characters, as long a name as the handheld allows.
  PalmHeaderView view(header_);
  bool repaired = false;
  for (uint32_t i = 0; i < kCategoryCount; ++i) {
    if (view.CategoryNameTerminated(i)) continue;
    view.SetCategoryName(i, view.CategoryName(i).substr(0, kCategoryNameSize - 1));
    repaired = true;
  }
  if (repaired) {
    file_->MarkRepaired();
    ErrorList ignored;
    SaveHeader(ignored);
  }
  return true;
}

bool PalmDatabase::InitNewDatabase(ErrorList& errors) {
  if (!RequireOpen(errors)) return false;
  if (!ResetHeader(errors) || !file_->InsertRecord(errors, 0, std::string())) {
    errors.Append(module.Id(), kErrInitFailed, "Could not initialize new database");
    return false;
  }
  index_.Clear();
  recordIds_.clear();
  return true;
}

bool PalmDatabase::CloseDatabase(ErrorList&) {
  file_.reset();
  header_.clear();
  recordIds_.clear();
  index_.Clear();
  staleDeletedCount_ = false;
  return true;
}

std::string& PalmDatabase::GetHeader() { return header_; }

const std::string& PalmDatabase::GetHeader() const { return header_; }

bool PalmDatabase::SaveHeader(ErrorList& errors) {
  if (!RequireOpen(errors)) return false;
  return file_->WriteHeader(errors, header_);
}

bool PalmDatabase::ResetHeader(ErrorList& errors) {
  if (!RequireOpen(errors)) return false;
  PalmHeaderView(header_).Clear();
  return SetDefaultCategories(errors);
}

bool PalmDatabase::SetDefaultCategories(ErrorList& errors) {
  if (!RequireOpen(errors)) return false;
  PalmHeaderView view(header_);
  view.SetCategoryName(UNFILED_CATEGORY, "Unfiled");
  view.SetCategoryUniqId(UNFILED_CATEGORY, 1);
  view.SetLastUniqId(128);
  return SaveHeader(errors);
}

bool PalmDatabase::BackupNow(ErrorList& errors) {
  if (!RequireOpen(errors)) return false;
  return file_->BackupToBak(errors);
}

bool PalmDatabase::ReloadFromBackup(ErrorList& errors) {
  if (!RequireOpen(errors)) return false;
  // Whatever the copy holds, positions remembered by records are void now.
  ++changeCount_;
  if (!file_->RestoreFromBak(errors)) return false;
  Transaction repairs(*this);
  if (!LoadHeader(errors, true)) return false;
  recordIds_.clear();
  return VerifyAfterOpen(errors) && repairs.Commit(errors);
}

bool PalmDatabase::LoadIndex(ErrorList& errors, std::set<RecordKey>& duplicates) {
  index_.Clear();
  recordIds_.clear();
  uint32_t count = 0;
  if (!file_->GetRecordCount(errors, count)) return false;
  if (count == 0) {
    // A file without the reserved record 0: give it one, as a new database
    // has, so that no Palm record is ever taken for it.
    file_->MarkRepaired();
    if (!file_->InsertRecord(errors, 0, std::string())) return false;
    count = 1;
  }
  std::string bytes;
  for (uint32_t number = 1; number < count; ++number) {
    // Only the prefix: the bodies are read when a record is asked for.
    if (!file_->ReadRecordStart(errors, number, RecordPrefix::kSize, bytes)) return false;
    RecordPrefix prefix;
    if (!RecordPrefix::Decode(bytes, prefix)) {
      // Too short for a prefix: the record reports it as it does whenever it
      // is decoded ("Insufficient data read from record").
      PalmDatabaseRecord record(this);
      record.Deserialize(errors, bytes, number);
      index_.Clear();
      recordIds_.clear();
      return false;
    }
    index_.Append(prefix);
    if (++recordIds_[prefix.Key()] == 2) duplicates.insert(prefix.Key());
  }
  return true;
}

bool PalmDatabase::VerifyAfterOpen(ErrorList& errors) {
  if (!RequireOpen(errors)) return false;
  std::set<RecordKey> duplicates;
  if (!LoadIndex(errors, duplicates)) return false;
  // The header's deletedCount is left as the file has it: counts are taken
  // from the records, and the next change stores the right one.
  staleDeletedCount_ = PalmHeaderView(header_).DeletedCount() != index_.DeletedCount();
  if (duplicates.empty()) return true;

  file_->MarkRepaired();
  errors.Append(
      module.Id(), kWarnDuplicateIds,
      std::string("Duplicate record IDs found in this database!  Attempting to repair! Close "
                  "Lockwell/PC, backup your Palm Desktop folder, and perform a HotSync immediately.  "
                  "Email ") +
          kSupportEmail + " if you see this message.");
  // Every record with a repeated key, the first one included, gets a fresh
  // desktop ID and becomes new, so the next HotSync sends each of them to
  // the handheld.  A record deleted on the PC stays deleted: its payload is
  // zeros, and sending it as new would bring back an empty record.
  for (const RecordKey& key : duplicates) {
    for (;;) {
      if (errors.HasErrors()) return false;
      PalmDatabaseRecord record(this);
      ErrorList lookup;
      if (!ReadRecordById(lookup, key.recordId, key.desktopId, record)) break;
      uint32_t id = 0;
      if (!TakeNextDesktopRecordId(errors, id) || !SaveHeader(errors)) return false;
      record.SetRecordId(lookup, id, true);
      if (record.Status() != PalmDatabaseRecord::STATUS_DELETED)
        record.SetStatus(lookup, PalmDatabaseRecord::STATUS_NEW);
      if (!WriteRecord(errors, record)) return false;
    }
  }
  return true;
}

bool PalmDatabase::RegisterId(ErrorList& errors, const RecordKey& key) {
  if (recordIds_.count(key) != 0) {
    errors.Append(
        module.Id(), kErrDuplicateId,
        std::string("Attempt to insert record with duplicate record ID!  Contact ") + kSupportEmail + "!");
    return false;
  }
  if (key.recordId == 0) {
    errors.Append(
        module.Id(), kErrInvalidId,
        std::string("Attempt to insert record with invalid record ID!  Contact ") + kSupportEmail + "!");
    return false;
  }
  recordIds_[key] = 1;
  return true;
}

void PalmDatabase::ReleaseId(const RecordKey& key) {
  auto found = recordIds_.find(key);
  if (found != recordIds_.end() && --found->second == 0) recordIds_.erase(found);
}

bool PalmDatabase::TakeNextDesktopRecordId(ErrorList& errors, uint32_t& recordId) {
  if (!RequireOpen(errors)) return false;
  PalmHeaderView view(header_);
  // IDs a damaged file already uses on the PC are skipped, and so is 0.
  uint32_t next = view.LastDesktopRecordId();
  do {
    ++next;
  } while (next == 0 || recordIds_.count(RecordKey{next, true}) != 0);
  view.SetLastDesktopRecordId(next);
  recordId = next;
  return true;
}

void PalmDatabase::SyncDeletedCount() {
  if (!IsOpen() || header_.size() < kPalmHeaderSize) return;
  staleDeletedCount_ = false;
  PalmHeaderView view(header_);
  if (view.DeletedCount() == index_.DeletedCount()) return;
  view.SetDeletedCount(index_.DeletedCount());
  ErrorList ignored;
  SaveHeader(ignored);
}

bool PalmDatabase::CheckInvariants() const {
  if (!IsOpen()) return index_.Size() == 0 && recordIds_.empty();
  if (header_.size() != headerSize_ || headerSize_ < kPalmHeaderSize) return false;
  if (!index_.CheckInvariants()) return false;
  if (!staleDeletedCount_ && ConstPalmHeaderView(header_).DeletedCount() != index_.DeletedCount())
    return false;
  std::map<RecordKey, uint32_t> counted;
  for (uint32_t p = 0; p < index_.Size(); ++p) ++counted[index_.At(p).Key()];
  return counted == recordIds_;
}

}  // namespace lockwell
