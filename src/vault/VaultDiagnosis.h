// VaultDiagnosis: the vault layer's scan of a record file's bytes, over what
// the record-file scan could read: record 0, which holds the category
// preferences (CategoryPrefsTable.h), and the vault's own header fields
// (VaultHeaderView.h).  It reports and never repairs; an open replaces a
// preferences blob that does not parse with the defaults without a word.
//
// Kinds (offset -> what it points at):
//   missing-preferences-record  I+8   the index holds no record 0
//   bad-preferences            slot   record 0 does not parse as preferences
//   wrong-header-size             8   a header area other than 4416 bytes
//                                     (one below 284 is PalmDiagnosis's)
//   newer-format-version     20+284   a format version above the one read here
//   bad-passphrase-flag      20+286   has-passphrase neither 0 nor 1
// (I: indexBlockOffset; slot: record 0's slot.)
//
// It also reads what a HotSync left to do, which is not a fault: the re-sort
// flag and the passphrase-changed marker.
#pragma once

#include <vector>

#include "storage/DiagnosisFinding.h"
#include "storage/RecordFileDiagnosis.h"

namespace lockwell {

struct VaultDiagnosis {
  std::vector<DiagnosisFinding> findings;  // in file order
  // The vault's header fields could be read; the two below are valid.
  bool headerRead = false;
  bool resortPending = false;
  bool passphraseUpdatePending = false;
};

VaultDiagnosis DiagnoseVault(const RecordFileDiagnosis& file);

}  // namespace lockwell
