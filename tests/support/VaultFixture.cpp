/*
 * Writes account database files byte by byte and generates large deterministic fixtures. Write
 * first builds every record: its prefix fields, eight extra bytes, and then an encrypted or raw
 * body. While doing so it counts deleted records and the highest desktop ID, which Header needs.
 * It then hands DatabaseFile the header, the preferences record and the account records, in that
 * order. Body chooses each account's key and builds an IV from the record ID and the account's
 * position, so equal fixtures give equal bytes. Generated fills a fixture from Random, sorts all
 * but its tail with FixtureLess and shuffles the handheld IDs.
 */
#include "support/VaultFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "palmdb/PalmHeaderView.h"
#include "storage/DatabaseFile.h"
#include "storage/ErrorList.h"
#include "storage/SecureString.h"
#include "support/LittleEndian.h"
#include "vault/AccountFields.h"
#include "vault/RecordCipher.h"
#include "vault/VaultKeys.h"

namespace lockwell::testing {
namespace {

constexpr uint32_t kHeaderSize = 4416;

// A small deterministic generator (xorshift), so that fixtures do not depend
// on the standard library's distributions.
struct Random {
  uint64_t state;
  // Seed 0 gives state 1 rather than 0, a state xorshift would never leave.
  explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Drops the lowest 11 bits of the state and keeps the next 32.
    return static_cast<uint32_t>(state >> 11);
  }
  // n must not be 0. Word's length lies in minLength..maxLength, so Word(4, 12, true) gives 4 to
  // 12 letters with the first one capital.
  uint32_t Below(uint32_t n) { return Next() % n; }
  std::string Word(size_t minLength, size_t maxLength, bool capital) {
    size_t length = minLength + Below(static_cast<uint32_t>(maxLength - minLength + 1));
    std::string word;
    for (size_t i = 0; i < length; ++i)
      word.push_back(static_cast<char>((capital && i == 0 ? 'A' : 'a') + Below(26)));
    return word;
  }
};

// Compares the title, then each label and value pair in field order, then the note.
auto SortKey(const FixtureAccount& a) {
  return std::tie(a.title, a.labels[0], a.values[0], a.labels[1], a.values[1], a.labels[2], a.values[2],
                  a.labels[3], a.values[3], a.labels[4], a.values[4], a.note);
}

// The account's body under the key its fixture entry asks for.
//   current: the database's own keys, derived once per fixture
std::string Body(const VaultKeys& current, const FixtureAccount& account, uint32_t recordId,
                 const std::array<uint8_t, 8>& extra, uint32_t serial) {
  AccountFields fields;
  fields.setTitle(account.title);
  fields.setNote(account.note);
  ErrorList ignored;
  // Errors from setField are dropped, because fixture fields are written as given.
  for (int i = 0; i < 5; ++i) fields.setField(ignored, i, account.labels[i], account.values[i]);
  SecureBytes plaintext = fields.buildPlaintext();

  // The IV mixes the record ID with the account's position, so two accounts that share an ID still
  // differ: record ID 1000 at position 0 gives the bytes 184, 213, ...
  Iv iv;
  for (size_t i = 0; i < iv.size(); ++i)
    iv[i] = static_cast<uint8_t>((recordId * 131 + serial * 7 + i * 29) & 0xFF);

  // kDefault and kOlder ignore the database's key, and kOlder salts with this record's extra
  // bytes. kCurrent leaves the switch and uses the key Write derived once.
  switch (account.key) {
    case FixtureAccount::Key::kDefault:
      return EncryptBody(VaultKeys::Default(), iv, plaintext);
    case FixtureAccount::Key::kOlder:
      return EncryptBody(VaultKeys::ForAlternatePassphrase(account.olderPassphrase, extra), iv, plaintext);
    case FixtureAccount::Key::kCurrent:
      break;
  }
  return EncryptBody(current, iv, plaintext);
}

std::string Header(const VaultFixture& fixture, uint32_t deletedCount, uint32_t lastDesktopId) {
  std::string header(kHeaderSize, '\0');
  PalmHeaderView view(header);
  uint8_t lastUniqId = 0;
  // Uses at most 16 slots, skips empty names and cuts names to 15 characters. A slot's unique ID
  // is slot + 1 unless categoryUniqIds gives one, so the default three categories get 1, 2, 3 and
  // a last unique ID of 3.
  for (size_t i = 0; i < fixture.categories.size() && i < 16; ++i) {
    if (fixture.categories[i].empty()) continue;
    view.SetCategoryName(static_cast<uint32_t>(i), fixture.categories[i].substr(0, 15));
    uint8_t id =
        i < fixture.categoryUniqIds.size() ? fixture.categoryUniqIds[i] : static_cast<uint8_t>(i + 1);
    view.SetCategoryUniqId(static_cast<uint32_t>(i), id);
    lastUniqId = std::max(lastUniqId, id);
  }
  view.SetLastUniqId(lastUniqId);
  view.SetDeletedCount(deletedCount);
  view.SetLastDesktopRecordId(lastDesktopId);

  // The version is written low byte first: 1024 gives 0 at 284 and 4 at 285.
  header[284] = static_cast<char>(fixture.version & 0xFF);
  header[285] = static_cast<char>(fixture.version >> 8);
  // The flag at 286 and the digest at 287 are set only for a passphrase; the salt at 304 is
  // written in every case.
  if (!fixture.passphrase.empty()) {
    header[286] = 1;
    Digest digest = PassphraseDigest(fixture.passphrase, fixture.salt);
    std::memcpy(header.data() + 287, digest.data(), digest.size());
  }
  std::memcpy(header.data() + 304, fixture.salt.data(), fixture.salt.size());
  if (fixture.passphraseChanged) header[312] = 1;
  // Bit 0 is needsResort and bit 1 is pcOwned, so both set gives 3.
  PutWordAt(header, 316, (fixture.needsResort ? 1u : 0u) | (fixture.pcOwned ? 2u : 0u));
  return header;
}

}  // namespace

FixtureAccount FixtureAccount::Simple(std::string title, std::string login, std::string password) {
  FixtureAccount account;
  account.title = std::move(title);
  account.values[0] = std::move(login);
  account.values[1] = std::move(password);
  return account;
}

bool FixtureLess(const FixtureAccount& a, const FixtureAccount& b) { return SortKey(a) < SortKey(b); }

bool VaultFixture::Write(const std::string& path, std::string& error) const {
  std::error_code ignoredCode;
  // Removes any existing file, ignoring errors, so that the new file replaces it.
  std::filesystem::remove(path, ignoredCode);

  const VaultKeys current = passphrase.empty() ? VaultKeys::Default() : VaultKeys::Derived(passphrase, salt);
  // Records first, so that the header can carry their counts.
  std::vector<std::string> records;
  uint32_t nextHandheldId = 1;
  uint32_t deletedCount = 0;
  uint32_t lastDesktopId = 0;
  for (const FixtureAccount& account : accounts) {
    // An ID of 0 takes the next handheld ID, and only handheld IDs move that counter on: the IDs
    // 0, 5, 0 become 1, 5, 6. Desktop IDs feed lastDesktopId instead.
    uint32_t recordId = account.recordId != 0 ? account.recordId : nextHandheldId;
    if (!account.desktopId) nextHandheldId = std::max(nextHandheldId, recordId + 1);
    if (account.desktopId) lastDesktopId = std::max(lastDesktopId, recordId);
    // Status 1 is counted into the header's deleted count.
    if (account.status == 1) ++deletedCount;

    std::array<uint8_t, 8> extra = account.extra;
    // All-zero extra bytes are replaced: byte i is byte i % 4 of the record ID XORed with 0xA5 +
    // 17 i. Record ID 1 gives 0xA4, 0xB6, ...
    if (std::all_of(extra.begin(), extra.end(), [](uint8_t b) { return b == 0; })) {
      for (size_t i = 0; i < extra.size(); ++i)
        extra[i] = static_cast<uint8_t>((recordId >> (i % 4 * 8)) ^ (0xA5 + i * 17));
    }
    // The prefix holds the record ID, a desktop byte (1 or 0), the status, the sync flags and the
    // category as Le32 values, followed by the eight extra bytes.
    std::string bytes = Le32(recordId) + std::string(1, account.desktopId ? '\1' : '\0') +
                        Le32(account.status) + Le32(account.syncFlags) + Le32(account.category) +
                        std::string(reinterpret_cast<const char*>(extra.data()), extra.size());
    // A raw payload replaces encryption. Otherwise the account's position in records becomes the
    // IV's serial.
    bytes += account.rawPayload
                 ? account.payload
                 : Body(current, account, recordId, extra, static_cast<uint32_t>(records.size()));
    records.push_back(std::move(bytes));
  }

  ErrorList errors;
  uint32_t headerSize = kHeaderSize;
  DatabaseFile file(errors, path, DatabaseFile::kCreateNew, headerSize);
  // The preferences are appended before any account, so they become record 0. The first failure
  // stops the writing, and only then is error filled.
  bool ok = file.IsOpen() && file.WriteHeader(errors, Header(*this, deletedCount, lastDesktopId)) &&
            file.AppendRecord(errors, preferences);
  for (size_t i = 0; ok && i < records.size(); ++i) ok = file.AppendRecord(errors, records[i]);
  if (!ok) error = errors.Summary();
  return ok;
}

VaultFixture VaultFixture::Generated(uint32_t count, uint32_t categoryCount, const std::string& passphrase,
                                     uint32_t unsorted, uint32_t seed) {
  static const char* const kNames[] = {"Unfiled", "Business", "Personal", "Banking", "Email",  "Web",
                                       "Travel",  "Shopping", "Work",     "Games",   "Family", "Health",
                                       "Phone",   "Servers",  "Cards",    "Misc"};
  VaultFixture fixture;
  fixture.passphrase = passphrase;
  fixture.categories.clear();
  // Out-of-range category counts are clamped, so 0 becomes 1 and 20 becomes 16.
  categoryCount = std::clamp<uint32_t>(categoryCount, 1, 16);
  for (uint32_t i = 0; i < categoryCount; ++i) fixture.categories.push_back(kNames[i]);

  Random random(seed);
  std::vector<FixtureAccount> accounts;
  accounts.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    FixtureAccount account;
    account.title = random.Word(4, 12, true) + " " + random.Word(3, 8, false);
    account.values[0] = random.Word(5, 10, false);
    account.values[1] = random.Word(8, 14, false) + std::to_string(random.Below(1000));
    account.values[2] = "https://www." + random.Word(4, 10, false) + ".example";
    // About one account in four gets a two-line note with a CRLF break.
    if (random.Below(4) == 0)
      account.note =
          "Created " + std::to_string(2000 + random.Below(20)) + "\r\nSee also " + random.Word(4, 9, false);
    account.category = random.Below(categoryCount);
    accounts.push_back(std::move(account));
  }
  // Only the first count - unsorted accounts are sorted. The tail keeps its generated order and
  // gets sync flag 2.
  unsorted = std::min(unsorted, count);
  std::sort(accounts.begin(), accounts.end() - unsorted, FixtureLess);
  for (uint32_t i = count - unsorted; i < count; ++i) accounts[i].syncFlags = 2;  // FLAG_UNSORTED
  // Handheld IDs in a shuffled order, as a long-lived handheld has them.
  std::vector<uint32_t> ids(count);
  // The IDs 1000, 1003, 1006, ... are shuffled by Fisher–Yates, each step swapping slot i - 1 with
  // a slot below i.
  for (uint32_t i = 0; i < count; ++i) ids[i] = 1000 + i * 3;
  for (uint32_t i = count; i > 1; --i) std::swap(ids[i - 1], ids[random.Below(i)]);
  for (uint32_t i = 0; i < count; ++i) accounts[i].recordId = ids[i];
  fixture.accounts = std::move(accounts);
  // The header asks for a re-sort only when the tail is not empty.
  fixture.needsResort = unsorted > 0;
  return fixture;
}

}  // namespace lockwell::testing
