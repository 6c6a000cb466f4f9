// LockwellDatabase: the open account database.  A PalmDatabase whose records
// are LockwellRecords, plus everything that depends on the passphrase: the
// passphrase check, the three DES key schedules, the passphrase change of a
// database made on the PC, the re-sort after a HotSync, the pieces of the
// conflict pass after a passphrase change on the handheld, and the category
// display preferences kept in the reserved record 0.
//
// The vault's part of the header area (bytes 284-4415, after the Palm
// part) is read and written through VaultHeaderView, which has its layout.
//
// Ownership: owns its record file (through PalmDatabase), the keys, the
// passphrase and the preferences table.  Records point back to it.  The keys
// and the passphrase are wiped when the object goes away.
// Lifecycle: constructed -> open (keys valid, preferences loaded) -> closed by
// CloseDatabase or the destructor.  An object that failed to open is closed
// at once and is only fit to be destroyed.
// Not thread-safe; the program is single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "palmdb/PalmDatabase.h"
#include "storage/ErrorList.h"
#include "storage/SecureString.h"
#include "vault/CategoryPrefs.h"
#include "vault/CategoryPrefsTable.h"
#include "vault/EntropyDigest.h"
#include "vault/VaultHeaderView.h"
#include "vault/VaultKeys.h"

namespace lockwell {

class LockwellRecord;

class LockwellDatabase : public PalmDatabase {
 public:
  // Codes of this module (callers test them together with ModuleId()).
  static constexpr uint32_t kErrInvalidPassphrase = 0x80010000;
  static constexpr uint32_t kErrNoPassphraseNeeded = 0x80010001;
  static constexpr uint32_t kErrCannotChangePassphrase = 0x80010002;
  static constexpr uint32_t kErrNewerVersion = 0x80030000;

  // Opens `path` with `passphrase` (create: creates a new PC-owned database
  // protected by it; an empty passphrase means none).  Test IsOpen
  // afterwards; the reasons for a failure are in `errors` and the object is
  // then closed.
  LockwellDatabase(ErrorList& errors, const std::string& path, const SecureString& passphrase, bool create);
  // How a database is opened.  kReadOnly never writes to the file or its
  // companions: what an open repairs stays in memory, and nothing is saved,
  // purged or compacted at close.
  enum class OpenMode { kReadWrite, kCreate, kReadOnly };
  LockwellDatabase(ErrorList& errors, const std::string& path, const SecureString& passphrase, OpenMode mode);
  // If open: saves the preferences, purges deleted records of a PC-owned
  // database; wipes keys and passphrase; then the base compacts and closes.
  ~LockwellDatabase() override;

  // Saves the preferences, purges the deleted records of a PC-owned
  // database, compacts and closes, reporting every failure (the destructor
  // does the same without a word).  The object is closed afterwards.
  bool Finish(ErrorList& errors);
  // The destructor then closes through Finish and appends its failures to
  // `sink`, which must outlive the object.
  void ReportCloseTo(ErrorList* sink) { closeReport_ = sink; }

  // Overridden slots of PalmDatabase.
  bool InitNewDatabase(ErrorList& errors) override;
  bool CloseDatabase(ErrorList& errors) override;
  // Also drops the category's preferences entry and saves the preferences.
  bool DeleteCategory(ErrorList& errors, uint32_t category) override;

  // New virtual operations, in their fixed slot order after the base's.
  virtual bool getLastCategory(ErrorList& errors, uint32_t& category);
  // Memory only; reaches the file with the next saveCategoryPrefs.
  virtual bool setLastCategory(ErrorList& errors, uint32_t category);
  // `category` is a category number 0..15 or ALL_CATEGORIES (4095).
  virtual bool getShownFields(ErrorList& errors, uint32_t category, std::vector<std::string>& fields);
  // Inserts a record that is not stored yet at its sorted place among the
  // sorted records; it is not marked new here (AssignNewId did that).
  virtual bool insertSorted(ErrorList& errors, LockwellRecord& record);
  // Takes a stored record out of its place and inserts it at its sorted one.
  virtual bool repositionRecord(ErrorList& errors, LockwellRecord& record);
  // The field number does not change the answer.
  virtual bool getAvailableLabels(ErrorList& errors, uint32_t category, int fieldNumber,
                                  std::vector<std::string>& labels);
  // n = 0..4.
  virtual bool getDefaultLabel(ErrorList& errors, uint32_t category, int n, std::string& label);

  // True when `passphrase` opens this database (compared in constant time).
  bool verifyPassphrase(ErrorList& errors, std::string_view passphrase);
  // Stores a fresh salt and the digest of the current passphrase (or clears
  // the passphrase fields when it is empty) in the header in memory only.
  // Only for a PC-owned database.
  bool applyPassphrase(ErrorList& errors);
  // Verifies the current passphrase and builds the keys from it.
  bool deriveKeys(ErrorList& errors);
  // Re-encrypts every record under `newPassphrase` (empty: no passphrase,
  // default key).  Only for a PC-owned database.  The records and the new
  // passphrase fields reach the file together or not at all; a failure
  // keeps the old passphrase.
  bool changePassphrase(ErrorList& errors, const SecureString& newPassphrase);
  // The header says a passphrase protects the database (false while closed).
  bool hasPassphrase() const;
  bool passphraseChangedOnHandheld() const;
  bool clearPassphraseChangedFlag(ErrorList& errors);
  bool needsResort() const;
  bool isPcOwned() const;
  // Moves every record marked FLAG_UNSORTED to its sorted place and clears
  // the flag, then the header's re-sort flag; the whole pass reaches the
  // file at once or not at all.
  bool resortAfterHotSync(ErrorList& errors);
  bool getDetailsShown(ErrorList& errors, bool& shown);
  // Memory only; reaches the file with the next saveCategoryPrefs.
  bool setDetailsShown(ErrorList& errors, bool shown);
  // Writes the preferences to record 0, if they were loaded.
  bool saveCategoryPrefs(ErrorList& errors);
  // Puts the built-in defaults under the default key and saves.
  bool resetDefaultPrefs(ErrorList& errors);

  // Direct table access for the preferences dialog.  Keys: a category's
  // unique ID, CategoryPrefsTable::allCategoriesKey or defaultPrefsKey.
  // The key of a category number 0..15 or ALL_CATEGORIES.
  bool getCategoryPrefsKey(ErrorList& errors, uint32_t category, uint32_t& key);
  // The entry stored under `key`, or null; valid until the table changes.
  const CategoryPrefs* findCategoryPrefs(uint32_t key) const;
  // Stores `prefs` under `key`, replacing any previous entry (memory only).
  void storeCategoryPrefs(uint32_t key, CategoryPrefs prefs);
  static void copyCategoryPrefs(const CategoryPrefs& from, CategoryPrefs& to);
  const CategoryPrefsTable& categoryPrefsTable() const { return prefs_; }

  // For the records: the keys that encrypt them and what a new IV is mixed
  // from.
  const VaultKeys& keys() const { return keys_; }
  EntropyDatabase entropySource();
  // The header's format version; 0 while closed.
  uint16_t formatVersion() const;

  static const char* ModuleNameText();
  // 0 until the first database object was constructed.
  static int32_t ModuleId();

 protected:
  // The preferences go back to what record 0 holds.
  void ChangesDropped() override;

 private:
  // Saves the preferences and purges deleted records of a PC-owned
  // database, when fully open.
  bool FinishVault(ErrorList& errors);
  bool OpenVault(ErrorList& errors, OpenMode mode);
  bool LoadCategoryPrefs(ErrorList& errors);
  // Shared by insertSorted and the re-sort: `cache` (may be null) keeps the
  // decrypted sort keys of probed records by record key.
  struct SortCache;
  bool InsertSortedImpl(ErrorList& errors, LockwellRecord& record, SortCache* cache);
  bool RepositionImpl(ErrorList& errors, LockwellRecord& record, SortCache* cache);
  // True while the header area is loaded (open), so the views below apply.
  bool HasVaultHeader() const { return GetHeader().size() == VaultHeaderView::kSize; }
  // REQUIRES: HasVaultHeader().
  VaultHeaderView VaultHeader() { return VaultHeaderView(GetHeader()); }
  ConstVaultHeaderView VaultHeader() const { return ConstVaultHeaderView(GetHeader()); }

  std::string path_;
  SecureString passphrase_;
  VaultKeys keys_;
  bool create_ = false;
  CategoryPrefsTable prefs_;
  bool vaultOpen_ = false;  // keys derived and preferences loaded
  ErrorList* closeReport_ = nullptr;
};

}  // namespace lockwell
