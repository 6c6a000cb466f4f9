#include "vault/VaultDiagnosis.h"

#include <algorithm>
#include <string>

#include "palmdb/PalmHeaderView.h"
#include "storage/ByteOrder.h"
#include "vault/CategoryPrefsTable.h"
#include "vault/LockwellDatabase.h"

namespace lockwell {
namespace {

constexpr uint64_t kHeaderAreaStart = 20;  // the record file's header area
// The vault's fields end with the flags word.
constexpr size_t kFieldsEnd = LockwellDatabase::kFlagsOffset + 4;

std::string Number(uint64_t value) { return std::to_string(value); }

void Add(VaultDiagnosis& result, const char* kind, uint64_t offset, std::string text) {
  DiagnosisFinding& finding = result.findings.emplace_back();
  finding.kind = kind;
  finding.offset = offset;
  finding.text = std::move(text);
}

void ScanHeader(const RecordFileDiagnosis& file, VaultDiagnosis& result) {
  if (!file.headerAreaReadable || file.headerArea.size() < PalmHeaderView::kSize) return;
  const std::string_view header = file.headerArea;
  if (header.size() != LockwellDatabase::kHeaderSize) {
    Add(result, "wrong-header-size", 8,
        "the header area holds " + Number(header.size()) + " bytes; an account database has " +
            Number(LockwellDatabase::kHeaderSize));
  }
  if (header.size() < kFieldsEnd) return;
  const char* fields = header.data();
  const uint16_t version =
      static_cast<uint16_t>(static_cast<uint8_t>(fields[LockwellDatabase::kVersionOffset]) |
                            static_cast<uint8_t>(fields[LockwellDatabase::kVersionOffset + 1]) << 8);
  if (version > LockwellDatabase::kFormatVersion) {
    Add(result, "newer-format-version", kHeaderAreaStart + LockwellDatabase::kVersionOffset,
        "format version " + Number(version) + " is newer than " + Number(LockwellDatabase::kFormatVersion) +
            ", the newest this program reads");
  }
  const uint8_t hasPassphrase = static_cast<uint8_t>(fields[LockwellDatabase::kHasPassphraseOffset]);
  if (hasPassphrase > 1) {
    Add(result, "bad-passphrase-flag", kHeaderAreaStart + LockwellDatabase::kHasPassphraseOffset,
        "the has-passphrase byte is " + Number(hasPassphrase) + " (0 or 1 expected)");
  }
  result.headerRead = true;
  result.resortPending =
      (LoadLE32(fields + LockwellDatabase::kFlagsOffset) & LockwellDatabase::kFlagNeedsResort) != 0;
  result.passphraseUpdatePending = fields[LockwellDatabase::kPassphraseChangedOffset] != 0 ||
                                   fields[LockwellDatabase::kPassphraseChangedOffset + 1] != 0;
}

void ScanPreferences(const RecordFileDiagnosis& file, VaultDiagnosis& result) {
  if (!file.indexRead) return;
  if (file.count == 0) {
    Add(result, "missing-preferences-record", uint64_t{file.indexBlockOffset} + 8,
        "the index holds no record 0, the record of the category preferences");
    return;
  }
  if (file.records.empty() || !file.records[0].readable) return;  // the record-file scan said why
  CategoryPrefsTable table;
  if (!table.Load(std::string(file.records[0].data))) {
    DiagnosisFinding& finding = result.findings.emplace_back();
    finding.kind = "bad-preferences";
    finding.offset = file.records[0].offset;
    finding.record = 0;
    finding.text = "record 0's " + Number(file.records[0].data.size()) +
                   " bytes do not parse as category preferences (an open puts the defaults in their place)";
  }
}

}  // namespace

VaultDiagnosis DiagnoseVault(const RecordFileDiagnosis& file) {
  VaultDiagnosis result;
  ScanHeader(file, result);
  ScanPreferences(file, result);
  std::stable_sort(result.findings.begin(), result.findings.end(),
                   [](const DiagnosisFinding& a, const DiagnosisFinding& b) { return a.offset < b.offset; });
  return result;
}

}  // namespace lockwell
