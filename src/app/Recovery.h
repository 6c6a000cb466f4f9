// Recovery: what can stand in for a database that is damaged, or that a
// run which did not end normally left a copy of.
//
// The candidates are the companions of the database (its ".bak" copy and
// any recover copies, see storage/Companions.h) that open read-only with
// the passphrase the user typed; each is described by its kind, its date
// and its number of accounts, so the user can choose.  Nothing here
// writes; RestoreCompanion (storage/Companions.h) puts one in place.
//
// Plain C++; the window asks its questions with dialogs, `lockwell
// recover` on the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/Companions.h"
#include "storage/ErrorList.h"
#include "storage/SecureString.h"

namespace lockwell {

struct RecoveryCandidate {
  Companion companion;
  uint32_t accounts = 0;  // accounts a user sees (deleted ones left out)
};

// A failed open of a file that is there but damaged: half compacted (no
// magic number), cut short, or with a header, index or record that does not
// hold together.  Not for a missing file, one in use, or a wrong passphrase.
bool IsDamagedFileFailure(const ErrorList& errors);

// The companions of `path` that open read-only with `passphrase`, newest
// first.  With `recoverCopiesOnly`, the ".bak" copy is left out.
std::vector<RecoveryCandidate> FindRecoveryCandidates(const std::string& path, const SecureString& passphrase,
                                                      bool recoverCopiesOnly = false);

// "the backup copy of 2026-12-13 07:12, 16 accounts" (local time).
std::string DescribeCandidate(const RecoveryCandidate& candidate);

}  // namespace lockwell
