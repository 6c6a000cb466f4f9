// DatabaseDiagnosis: the whole structural diagnosis of an account database
// file from its bytes alone, with no passphrase and no open: the record-file
// scan, then the Palm and vault scans over what it could read.  The
// decryption of the accounts is the caller's, once the file opens.
#pragma once

#include <string_view>
#include <vector>

#include "palmdb/PalmDiagnosis.h"
#include "storage/DiagnosisFinding.h"
#include "storage/RecordFileDiagnosis.h"
#include "vault/VaultDiagnosis.h"

namespace lockwell {

struct DatabaseDiagnosis {
  // Every finding of the three scans, in file order (at one offset, the
  // lower layer's first).
  std::vector<DiagnosisFinding> findings;
  // Each scan's own result, for the records' slots and prefixes and what a
  // HotSync left to do; their `findings` are the ones merged above.
  RecordFileDiagnosis file;
  PalmDiagnosis palm;
  VaultDiagnosis vault;
};

// Scans `bytes`, the whole file.  REQUIRES: `bytes` outlives the result,
// whose record views point into it.
DatabaseDiagnosis DiagnoseDatabaseFile(std::string_view bytes);

}  // namespace lockwell
