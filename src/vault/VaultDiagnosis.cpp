/*
 * Adds the vault layer's findings to a record-file scan: it checks the vault's header fields and
 * whether record 0 parses as category preferences, and fills in the two pending-work flags.
 * DiagnoseVault runs the header scan, then the preferences scan, each appending to one findings
 * list, and finally orders that list by file offset.
 */
#include "vault/VaultDiagnosis.h"

#include <algorithm>
#include <string>

#include "palmdb/PalmHeaderView.h"
#include "vault/CategoryPrefsTable.h"
#include "vault/VaultHeaderView.h"

namespace lockwell {
namespace {

constexpr uint64_t kHeaderAreaStart = 20;  // the record file's header area

std::string Number(uint64_t value) { return std::to_string(value); }

void Add(VaultDiagnosis& result, const char* kind, uint64_t offset, std::string text) {
  DiagnosisFinding& finding = result.findings.emplace_back();
  finding.kind = kind;
  finding.offset = offset;
  finding.text = std::move(text);
}

void ScanHeader(const RecordFileDiagnosis& file, VaultDiagnosis& result) {
  // A header area shorter than the Palm part is left to the Palm scan, so no finding is made here.
  if (!file.headerAreaReadable || file.headerArea.size() < PalmHeaderView::kSize) return;
  const std::string_view header = file.headerArea;
  using View = ConstVaultHeaderView;
  if (header.size() != View::kSize) {
    Add(result, "wrong-header-size", 8,
        "the header area holds " + Number(header.size()) + " bytes; an account database has " +
            Number(View::kSize));
  }
  // A size mismatch is still reported when the fields cannot be read: for example, a 300-byte area
  // gets wrong-header-size and nothing more.
  if (header.size() < View::kFieldsEnd) return;
  const View fields(header);
  const uint16_t version = fields.FormatVersion();
  if (version > View::kFormatVersion) {
    Add(result, "newer-format-version", kHeaderAreaStart + View::kVersionOffset,
        "format version " + Number(version) + " is newer than " + Number(View::kFormatVersion) +
            ", the newest this program reads");
  }
  const uint8_t hasPassphrase = fields.HasPassphraseByte();
  if (hasPassphrase > 1) {
    Add(result, "bad-passphrase-flag", kHeaderAreaStart + View::kHasPassphraseOffset,
        "the has-passphrase byte is " + Number(hasPassphrase) + " (0 or 1 expected)");
  }
  // The flags are read even when the version or the passphrase byte drew a finding.
  result.headerRead = true;
  result.resortPending = fields.NeedsResort();
  result.passphraseUpdatePending = fields.PassphraseChanged();
}

void ScanPreferences(const RecordFileDiagnosis& file, VaultDiagnosis& result) {
  if (!file.indexRead) return;
  if (file.count == 0) {
    // The finding points 8 bytes into the index block.
    Add(result, "missing-preferences-record", uint64_t{file.indexBlockOffset} + 8,
        "the index holds no record 0, the record of the category preferences");
    return;
  }
  if (file.records.empty() || !file.records[0].readable) return;  // the record-file scan said why
  CategoryPrefsTable table;
  // Load is given its own copy of record 0's bytes.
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
  // stable_sort keeps findings with equal offsets in the order the scans added them.
  std::stable_sort(result.findings.begin(), result.findings.end(),
                   [](const DiagnosisFinding& a, const DiagnosisFinding& b) { return a.offset < b.offset; });
  return result;
}

}  // namespace lockwell
