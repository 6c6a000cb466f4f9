/*
 * Holds one account record: the base class keeps the prefix and the encrypted payload, and this
 * class keeps the decrypted fields. Deserialize lets the base parse the bytes, then decrypts the
 * body with the owning database's keys and parses it into fields. Serialize encrypts the fields
 * into a new payload only when a setter changed them or there is no payload yet, then lets the
 * base write the bytes. Every setter raises plaintextChanged_, and every step that encrypts or
 * decrypts needs a parent that is a LockwellDatabase.
 */
#include "vault/LockwellRecord.h"

#include "vault/LockwellDatabase.h"
#include "vault/RecordCipher.h"
#include "vault/RecordModule.h"

namespace lockwell {
namespace {

// A record cannot be encrypted or decrypted without the database that holds
// the keys; reported as the base class reports a missing parent.
bool ReportNoOwner(ErrorList& errors) {
  errors.Append(PalmDatabaseRecord::ModuleId(), PalmDatabaseRecord::kErrNoDatabase,
                "Internal error: Parent object of PalmDatabaseRecord not set!");
  return false;
}

}  // namespace

LockwellRecord::LockwellRecord(ErrorList& errors, LockwellDatabase* database, bool assignNewId)
    : PalmDatabaseRecord(errors, database, assignNewId) {
  RecordModule().Register();
}

LockwellRecord::LockwellRecord(LockwellDatabase* database) : PalmDatabaseRecord(database) {
  RecordModule().Register();
}

LockwellRecord::~LockwellRecord() = default;  // the SecureStrings wipe themselves

bool LockwellRecord::Reset(ErrorList& errors, bool assignNewId) {
  // The base reset must succeed first; the fields and the change flag are dropped only after it,
  // so a failed base reset leaves the fields untouched.
  if (!PalmDatabaseRecord::Reset(errors, assignNewId)) return false;
  fields_.clear();
  plaintextChanged_ = false;
  return true;
}

bool LockwellRecord::Deserialize(ErrorList& errors, const std::string& bytes, uint32_t position) {
  if (!PalmDatabaseRecord::Deserialize(errors, bytes, position)) return false;
  // Decryption needs the keys, so a record whose parent is not a LockwellDatabase fails here,
  // after the base has already parsed the prefix.
  LockwellDatabase* database = owner();
  if (database == nullptr) return ReportNoOwner(errors);

  // The payload sits in `bytes` right after the prefix; decrypt it there
  // rather than through a copy.
  std::string_view body(bytes.data() + RecordPrefix::kSize, bytes.size() - RecordPrefix::kSize);
  uint32_t recordId = 0;
  bool desktopId = false;
  GetRecordId(errors, recordId, desktopId);
  BodyRecord about;
  about.recordId = recordId;
  GetExtra(errors, about.extra);
  // The pointer is set only after setAlternatePassphrase was called; otherwise it is null.
  about.alternatePassphrase = hasAlternatePassphrase_ ? &alternatePassphrase_ : nullptr;

  SecureBytes plaintext;
  if (!DecryptBody(errors, database->keys(), body, about, plaintext)) return false;
  if (!fields_.parsePlaintext(errors, plaintext)) return false;
  // Freshly read fields match the stored payload, so a later Serialize keeps the existing
  // ciphertext instead of encrypting again.
  plaintextChanged_ = false;
  return true;
}

bool LockwellRecord::Serialize(ErrorList& errors, std::string& bytes) {
  std::string payload;
  GetPayload(errors, payload);
  // A record that never had a body must get one, changed or not: an empty
  // payload could never be read back.
  if (plaintextChanged_ || payload.empty()) {
    LockwellDatabase* database = owner();
    if (database == nullptr) return ReportNoOwner(errors);
    uint32_t recordId = 0;
    bool desktopId = false;
    GetRecordId(errors, recordId, desktopId);
    EntropyDatabase source = database->entropySource();
    SecureBytes plaintext = fields_.buildPlaintext();
    // Each re-encryption makes a new IV from the database's entropy source and the record ID.
    SetPayload(errors, EncryptBody(database->keys(), NewIv(&source, recordId), plaintext));
  }
  return PalmDatabaseRecord::Serialize(errors, bytes);
}

bool LockwellRecord::getTitle(ErrorList&, SecureString& title) const {
  title = fields_.title();
  return true;
}

bool LockwellRecord::setTitle(ErrorList&, std::string_view title) {
  fields_.setTitle(title);
  // Marks the fields as changed so the next Serialize encrypts them anew.
  plaintextChanged_ = true;
  return true;
}

bool LockwellRecord::getNote(ErrorList&, SecureString& note) const {
  note = fields_.note();
  return true;
}

bool LockwellRecord::setNote(ErrorList&, std::string_view note) {
  fields_.setNote(note);
  plaintextChanged_ = true;
  return true;
}

bool LockwellRecord::getField(ErrorList& errors, int fieldNumber, SecureString& label,
                              SecureString& value) const {
  return fields_.getField(errors, fieldNumber, label, value);
}

bool LockwellRecord::setField(ErrorList& errors, int fieldNumber, std::string_view label,
                              std::string_view value) {
  if (!fields_.setField(errors, fieldNumber, label, value)) return false;
  plaintextChanged_ = true;
  return true;
}

bool LockwellRecord::findFieldValue(ErrorList& errors, std::string_view name, SecureString& value) const {
  return fields_.findFieldValue(errors, name, value);
}

bool LockwellRecord::setAlternatePassphrase(ErrorList&, std::string_view passphrase) {
  // The old passphrase is wiped before the new one is copied in; the new one is used only by later
  // Deserialize calls.
  alternatePassphrase_.wipe();
  alternatePassphrase_.assign(passphrase.data(), passphrase.size());
  hasAlternatePassphrase_ = true;
  return true;
}

bool LockwellRecord::containsText(ErrorList& errors, std::string_view query, bool caseSensitive,
                                  bool& found) const {
  return fields_.containsText(errors, query, caseSensitive, found);
}

// Null when no parent is set or the parent is another kind of database; callers report that
// through ReportNoOwner.
LockwellDatabase* LockwellRecord::owner() const { return dynamic_cast<LockwellDatabase*>(GetDatabase()); }

}  // namespace lockwell
