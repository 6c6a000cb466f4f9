/*
 * Resolves `path` to its real path, opens that read-only under LockedFile's exclusive lock, and
 * reads the file's current length in bytes, capped at record_file::kMaxOffset + 1, starting from
 * offset 0. Each failing step reports into `errors` through the DatabaseFile module and returns
 * false. The lock is released when `file` is destroyed on return.
 */
#include "storage/LockedFileRead.h"

#include <algorithm>
#include <utility>

#include "storage/DatabaseFile.h"
#include "storage/DatabaseFileImage.h"
#include "storage/FileOps.h"
#include "storage/LockedFile.h"

namespace lockwell {

bool ReadLockedFile(ErrorList& errors, const std::string& path, std::string& bytes) {
  // Cleared first, and assigned only after every step has succeeded, so each failing return leaves
  // `bytes` empty.
  bytes.clear();
  std::string real;
  if (!RealPath(path, real)) {
    DatabaseFile::ReportIoError(errors, "Couldn't open database file", DatabaseFile::kErrOpen);
    return false;
  }
  LockedFile file;
  if (!file.Open(real, LockedFile::Mode::kReadOnly)) {
    // Only a path that names a folder, device or pipe gets its own message; any other open failure
    // is reported from errno.
    if (file.NotRegularFile()) {
      errors.Append(
          DatabaseFile::ModuleId(), DatabaseFile::kErrOpen,
          "Couldn't open database file: " + path + " is not a regular file (a folder, a device or a pipe)");
    } else {
      DatabaseFile::ReportIoError(errors, "Couldn't open database file", DatabaseFile::kErrOpen);
    }
    return false;
  }
  uint64_t length = 0;
  if (!file.Length(length)) {
    DatabaseFile::ReportIoError(errors, "Couldn't read database size from database", DatabaseFile::kErrRead);
    return false;
  }
  // The length is the file's own, so this allocation is bounded by it.
  std::string read(static_cast<size_t>(std::min<uint64_t>(length, record_file::kMaxOffset + 1)), '\0');
  size_t got = 0;
  // The position is set to 0 explicitly. ReadSome gives back fewer bytes than asked only at the
  // end of the file.
  if (!file.Seek(0) || !file.ReadSome(read.data(), read.size(), got)) {
    DatabaseFile::ReportIoError(errors, "Couldn't read database file", DatabaseFile::kErrRead);
    return false;
  }
  // A file that shrank meanwhile is read as it is now.
  read.resize(got);
  bytes = std::move(read);
  return true;
}

}  // namespace lockwell
