/*
 * Holds one record's fields in memory, moves its sync status through MarkNew, MarkModified and
 * MarkDeleted, and converts it to and from its stored form: a RecordPrefix followed by the
 * payload. SetCategory and SetPayload both end in MarkModified, so editing a record also changes
 * its status. The record's file position is cached together with the database's ChangeCount at the
 * time it was learned, and is looked up again by key only after that count moves. AssignNewId and
 * GetPosition need the database pointer to be set; the other methods only touch the record's own
 * fields.
 */
#include "palmdb/PalmDatabaseRecord.h"

#include <algorithm>
#include <cstring>

#include "palmdb/PalmDatabase.h"
#include "palmdb/RecordPrefix.h"
#include "storage/ByteOrder.h"

namespace lockwell {
namespace {

Module module("Tallmark PalmDatabaseRecord Class");

}  // namespace

const char* PalmDatabaseRecord::ModuleNameText() { return module.Name(); }
int32_t PalmDatabaseRecord::ModuleId() { return module.Id(); }

PalmDatabaseRecord::PalmDatabaseRecord(ErrorList& errors, PalmDatabase* database, bool assignNewId)
    : database_(database) {
  // Registration runs in every constructor, so ModuleId only becomes meaningful once a record has
  // been built.
  module.Register();
  // A constructor cannot return a result, so a failed AssignNewId shows up only as entries in
  // `errors`.
  if (assignNewId) AssignNewId(errors);
}

PalmDatabaseRecord::PalmDatabaseRecord(PalmDatabase* database) : database_(database) { module.Register(); }

PalmDatabaseRecord::~PalmDatabaseRecord() = default;

// Leaves database_ and positionStamp_ alone, so after a Reset, GetPosition reports 0 until the
// database's ChangeCount differs from the old stamp.
void PalmDatabaseRecord::Clear() {
  position_ = 0;
  desktopId_ = false;
  recordId_ = 0;
  status_ = STATUS_UNCHANGED;
  syncFlags_ = 0;
  category_ = 0;
  payload_.clear();
  extra_.fill(0);
}

bool PalmDatabaseRecord::Reset(ErrorList& errors, bool assignNewId) {
  Clear();
  return assignNewId ? AssignNewId(errors) : true;
}

bool PalmDatabaseRecord::GetRecordId(ErrorList&, uint32_t& recordId, bool& desktopId) {
  recordId = recordId_;
  desktopId = desktopId_;
  return true;
}

bool PalmDatabaseRecord::SetRecordId(ErrorList&, uint32_t recordId, bool desktopId) {
  recordId_ = recordId;
  desktopId_ = desktopId;
  return true;
}

bool PalmDatabaseRecord::GetStatus(ErrorList&, uint32_t& status) {
  status = status_;
  return true;
}

bool PalmDatabaseRecord::SetStatus(ErrorList&, uint32_t status) {
  status_ = status;
  return true;
}

bool PalmDatabaseRecord::GetSyncFlags(ErrorList&, uint32_t& flags) {
  flags = syncFlags_;
  return true;
}

bool PalmDatabaseRecord::SetSyncFlags(ErrorList&, uint32_t flags) {
  syncFlags_ = flags;
  return true;
}

bool PalmDatabaseRecord::GetCategory(ErrorList&, uint32_t& category) {
  category = category_;
  return true;
}

bool PalmDatabaseRecord::SetCategory(ErrorList&, uint32_t category) {
  category_ = category;
  // Goes to a local list so that a deleted record's refusal is dropped: its category still changes
  // and its status stays deleted.
  ErrorList ignored;
  MarkModified(ignored);
  return true;
}

bool PalmDatabaseRecord::GetPosition(ErrorList& errors, uint32_t& position) {
  if (database_ == nullptr) {
    errors.Append(module.Id(), kErrNoDatabase,
                  "Internal error: Parent object of PalmDatabaseRecord not set!");
    return false;
  }
  // A fresh record has stamp 0; while the database's count is also 0 it returns position 0 without
  // any lookup. With stamp 5 and count 6, it finds the record again by ID and desktop flag and
  // caches that position with stamp 6.
  if (positionStamp_ != database_->ChangeCount()) {
    uint32_t found = 0;
    if (!database_->FindPositionById(errors, recordId_, desktopId_, found)) {
      // This entry is added after any entry FindPositionById already made.
      errors.Append(module.Id(), kErrNoLocation, "Could not determine record location");
      return false;
    }
    position_ = found;
    positionStamp_ = database_->ChangeCount();
  }
  position = position_;
  return true;
}

bool PalmDatabaseRecord::GetIndex(ErrorList& errors, uint32_t& index) {
  uint32_t position = 0;
  if (!GetPosition(errors, position)) return false;
  // Unsigned arithmetic: position 0 gives 0 - 1 = 0xFFFFFFFF.
  index = position - 1;  // wraps to 0xFFFFFFFF for a record never stored
  return true;
}

bool PalmDatabaseRecord::AssignNewId(ErrorList& errors) {
  if (database_ == nullptr) {
    errors.Append(module.Id(), kErrNoDatabase,
                  "Internal error: Parent object of PalmDatabaseRecord not set!");
    return false;
  }
  uint32_t id = 0;
  if (!database_->TakeNextDesktopRecordId(errors, id)) return false;
  recordId_ = id;
  // When the header save fails, this returns before the desktop flag or status changes, though
  // recordId_ already holds the new ID.
  if (!database_->SaveHeader(errors)) return false;
  desktopId_ = true;
  // The handheld has never seen this ID, so a record changed on the PC (a
  // pasted copy of an account, say) is made new where MarkNew would refuse:
  // stored as modified under an unknown ID it would never reach the
  // handheld as a new record, and the refusal, left in the caller's list,
  // would read as a failure of a call that succeeded.  Other statuses go
  // through MarkNew, whose refusal does not fail this call.
  if (status_ == STATUS_MODIFIED || status_ == STATUS_NEW) {
    status_ = STATUS_NEW;
  } else {
    MarkNew(errors);
  }
  // The record now counts as not stored under its new ID, as long as the stamp still matches the
  // database's count.
  position_ = 0;
  return true;
}

bool PalmDatabaseRecord::MarkDeleted(ErrorList&) {
  status_ = STATUS_DELETED;
  // The payload keeps its length; a later Serialize writes that many zero bytes after the prefix.
  std::fill(payload_.begin(), payload_.end(), '\0');
  return true;
}

bool PalmDatabaseRecord::MarkNew(ErrorList& errors) {
  if (status_ != STATUS_UNCHANGED) {
    errors.Append(module.Id(), kErrCannotMarkNew, "Can't mark a modified/deleted record as NEW");
    return false;
  }
  status_ = STATUS_NEW;
  return true;
}

bool PalmDatabaseRecord::MarkModified(ErrorList& errors) {
  if (status_ == STATUS_DELETED) {
    errors.Append(module.Id(), kErrCannotMarkModified, "Can't mark a deleted record as MODIFIED");
    return false;
  }
  // NEW is left alone, so a record created on the PC is still sent as new.
  if (status_ != STATUS_NEW) status_ = STATUS_MODIFIED;
  return true;
}

bool PalmDatabaseRecord::GetExtra(ErrorList&, Extra& extra) {
  extra = extra_;
  return true;
}

bool PalmDatabaseRecord::SetExtra(ErrorList&, const Extra& extra) {
  extra_ = extra;
  return true;
}

bool PalmDatabaseRecord::GetPayload(ErrorList&, std::string& payload) {
  payload = payload_;
  return true;
}

bool PalmDatabaseRecord::SetPayload(ErrorList&, const std::string& payload) {
  payload_ = payload;
  ErrorList ignored;
  MarkModified(ignored);
  return true;
}

bool PalmDatabaseRecord::Deserialize(ErrorList& errors, const std::string& bytes, uint32_t position) {
  using P = RecordPrefix;
  position_ = position;
  // Stamping with the current count makes the caller's position trusted until the database next
  // moves records.
  positionStamp_ = database_ != nullptr ? database_->ChangeCount() : 0;

  // Field by field, so that a short record keeps what could be decoded.
  const char* p = bytes.data();
  auto fail = [&] {
    errors.Append(module.Id(), kErrShortRecord, "Insufficient data read from record");
    return false;
  };
  // Each check requires the field's offset plus its width. If the data ends inside the status
  // field, recordId_ and desktopId_ already hold the new values while status and the later fields
  // keep their old ones.
  if (bytes.size() < P::kRecordIdOffset + 4) return fail();
  recordId_ = LoadLE32(p + P::kRecordIdOffset);
  if (bytes.size() < P::kDesktopIdOffset + 1) return fail();
  desktopId_ = p[P::kDesktopIdOffset] != 0;
  if (bytes.size() < P::kStatusOffset + 4) return fail();
  status_ = LoadLE32(p + P::kStatusOffset);
  if (bytes.size() < P::kSyncFlagsOffset + 4) return fail();
  syncFlags_ = LoadLE32(p + P::kSyncFlagsOffset);
  if (bytes.size() < P::kCategoryOffset + 4) return fail();
  category_ = LoadLE32(p + P::kCategoryOffset);
  if (bytes.size() < P::kExtraOffset + extra_.size()) return fail();
  std::memcpy(extra_.data(), p + P::kExtraOffset, extra_.size());
  // Takes everything from the end of the prefix onward; data exactly as long as the prefix gives
  // an empty payload.
  payload_.assign(bytes, P::kSize, std::string::npos);
  return true;
}

bool PalmDatabaseRecord::Serialize(ErrorList&, std::string& bytes) {
  RecordPrefix prefix;
  prefix.recordId = recordId_;
  prefix.desktopId = desktopId_;
  prefix.status = status_;
  prefix.syncFlags = syncFlags_;
  prefix.category = category_;
  prefix.extra = extra_;
  bytes.clear();
  bytes.reserve(RecordPrefix::kSize + payload_.size());
  prefix.AppendTo(bytes);
  bytes += payload_;
  return true;
}

void PalmDatabaseRecord::SetDatabase(PalmDatabase* database) { database_ = database; }

PalmDatabase* PalmDatabaseRecord::GetDatabase() const { return database_; }

// Writes the position and stamp together, so GetPosition trusts the given position until
// `changeCount` changes.
void PalmDatabaseRecord::RememberPosition(uint32_t position, uint32_t changeCount) {
  position_ = position;
  positionStamp_ = changeCount;
}

}  // namespace lockwell
