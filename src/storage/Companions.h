// The companion files that can stand in for a database after a crash or
// damage: the ".bak" copy the last compaction took, and the recover copies
// (P.<seconds>.<random>.recover) of runs that did not end normally.
//
// Finding them only reads the folder.  Restoring one keeps the file it
// replaces: the database as it was is copied to P.<seconds>.<random>.damaged
// (or .replaced) first, then the companion's bytes are written to a new file
// with the database's mode and owner, flushed and renamed over the
// database's real path (a symbolic link to it stays a link).  The database
// is held locked throughout, so no other opener sees a restore half done,
// and a crash at any moment leaves the database either as it was or
// restored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/ErrorList.h"

namespace lockwell {

struct Companion {
  enum class Kind { kBackup, kRecoverCopy };
  Kind kind;
  std::string path;
  int64_t modified = 0;  // seconds since 1970
};

// The companions beside the database at `path` (symbolic links resolved),
// newest first.  A database that does not exist may still have some.
std::vector<Companion> FindCompanions(const std::string& path);

// What the copy of a replaced file is called after: P.<seconds>.<random>
// followed by one of these.
inline constexpr char kDamagedSuffix[] = ".damaged";    // a file that did not open
inline constexpr char kReplacedSuffix[] = ".replaced";  // a file that opened, replaced by choice

// Puts `companion` in place of the database at `path`.  `keptAs` names the
// copy of the file it replaced, made with `keptSuffix` (empty when there was
// no file).  A recover copy is gone afterwards, its bytes being the database
// now; a ".bak" stays.  When there is no database, the companion takes its
// name only if nothing else took it meanwhile; a link to a database that
// does not exist is refused.  On failure nothing has changed.  Failures are
// reported under the record file's module (kErrInUse while another program
// holds the database).
bool RestoreCompanion(ErrorList& errors, const std::string& path, const Companion& companion,
                      const char* keptSuffix, std::string& keptAs);

}  // namespace lockwell
