// Reads a database file's bytes for a diagnosis, the way a read-only open
// reaches them and nothing more: the real path (symbolic links resolved),
// a regular file only, opened read-only under the same exclusive lock every
// open of the record file takes, so a file another program (the window, the
// conduit) holds is refused as in use.  Nothing is written or created: no
// recover copy, no ".bak", no temporary file.  The lock is dropped before
// the call returns.
#pragma once

#include <string>

#include "storage/ErrorList.h"

namespace lockwell {

// Reads the file at `path` into `bytes`: all of it, or its first 4 GiB,
// beyond which no field of the record file can point.  On failure `bytes`
// is empty and `errors` holds a record of the record file's module, as an
// open reports it: kErrNoSuchFile, kErrInUse (held by another opener, or
// not readable), kErrOpen (no regular file) or kErrRead.
bool ReadLockedFile(ErrorList& errors, const std::string& path, std::string& bytes);

}  // namespace lockwell
