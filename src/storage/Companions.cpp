#include "storage/Companions.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/CompanionNames.h"
#include "storage/DatabaseFile.h"
#include "storage/DatabaseFileImage.h"
#include "storage/FileOps.h"
#include "storage/LockedFile.h"

namespace lockwell {
namespace {

std::string RealOrGiven(const std::string& path) {
  std::string real;
  return RealPath(path, real) ? real : path;
}

// Copies the whole of `from` into a new file P.<seconds>.<random>`suffix`.
bool KeepCopy(LockedFile& from, const std::string& real, const char* suffix, std::string& keptAs) {
  LockedFile copy;
  if (!CreateDatedCopy(real, suffix, copy, keptAs)) return false;
  mode_t mode;
  uid_t owner;
  gid_t group;
  bool readFailed = false;
  const bool copied = from.Owner(mode, owner, group) && copy.TakeOwner(mode, owner, group) &&
                      record_file::CopyWholeFile(from, copy, readFailed) && SyncFolderOf(keptAs);
  if (!copied) {
    const int error = errno;
    copy.Close();
    RemoveFile(keptAs);
    keptAs.clear();
    errno = error;
  }
  return copied;
}

}  // namespace

std::vector<Companion> FindCompanions(const std::string& path) {
  const std::string real = RealOrGiven(path);
  const std::string folder = FolderOf(real);
  const std::string base = real.substr(real.find_last_of('/') + 1);
  std::vector<Companion> found;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    Companion companion{Companion::Kind::kBackup, folder + "/" + name};
    if (name == base + ".bak") {
      companion.kind = Companion::Kind::kBackup;
    } else if (IsDatedCopyOf(name, base, kRecoverCopySuffix)) {
      companion.kind = Companion::Kind::kRecoverCopy;
    } else {
      continue;
    }
    struct stat info {};
    // Only regular files reached without a link stand in for a database.
    if (::lstat(companion.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    companion.modified = info.st_mtime;
    found.push_back(std::move(companion));
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(), [](const Companion& a, const Companion& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.path < b.path;
  });
  return found;
}

bool RestoreCompanion(ErrorList& errors, const std::string& path, const Companion& companion,
                      const char* keptSuffix, std::string& keptAs) {
  keptAs.clear();
  const int32_t module = DatabaseFile::ModuleId();
  const std::string context = "Couldn't restore database";
  std::string real;
  LockedFile database;
  struct stat info {};
  if (RealPath(path, real)) {
    if (!database.Open(real, LockedFile::Mode::kReadWrite)) {
      if (database.NotRegularFile()) {
        errors.Append(module, DatabaseFile::kErrOpen, context + ": " + path + " is not a regular file");
      } else {
        DatabaseFile::ReportIoError(errors, context, DatabaseFile::kErrOpen);  // EACCES: held by another
      }
      return false;
    }
  } else if (errno == ENOENT && ::lstat(path.c_str(), &info) != 0) {
    real = path;  // no file: nothing to keep, the companion takes the name
  } else {
    if (errno == ENOENT) errno = ENOLINK;  // a link to a file that does not exist
    DatabaseFile::ReportIoError(errors, context + ": " + path, DatabaseFile::kErrOpen);
    return false;
  }

  // The copy must still be the regular file that was listed, not a link
  // someone put in its place since.
  LockedFile source;
  uint64_t length = 0;
  bool opened = ::lstat(companion.path.c_str(), &info) == 0;
  if (opened && !S_ISREG(info.st_mode)) {
    errno = S_ISLNK(info.st_mode) ? ELOOP : EINVAL;
    opened = false;
  }
  opened = opened && source.Open(companion.path, LockedFile::Mode::kReadOnly) && source.Length(length);
  if (!opened) {
    DatabaseFile::ReportIoError(errors, context + " from " + companion.path, DatabaseFile::kErrRead);
    return false;
  }
  char magic[sizeof record_file::kMagic];
  if (length < sizeof magic || !source.Read(magic, sizeof magic) ||
      std::memcmp(magic, record_file::kMagic, sizeof magic) != 0) {
    errors.Append(module, DatabaseFile::kErrBadMagic, companion.path + " is not a Lockwell database");
    return false;
  }
  if (database.IsOpen() && !KeepCopy(database, real, keptSuffix, keptAs)) {
    DatabaseFile::ReportIoError(errors, "Couldn't keep a copy of the database it replaces",
                                DatabaseFile::kErrWrite);
    return false;
  }

  LockedFile fresh;
  std::string name;
  // Nothing has changed until the new file has the database's name: a
  // failure before that takes back what was made.
  auto fail = [&](uint32_t code) {
    DatabaseFile::ReportIoError(errors, context, code);
    if (fresh.IsOpen()) {
      fresh.Close();
      RemoveFile(name);
    }
    if (!keptAs.empty()) RemoveFile(keptAs);
    keptAs.clear();
    return false;
  };
  if (!CreateTemporary(real, fresh, name)) return fail(DatabaseFile::kErrWrite);
  mode_t mode;
  uid_t owner;
  gid_t group;
  if (database.IsOpen() && database.Owner(mode, owner, group) && !fresh.TakeOwner(mode, owner, group))
    return fail(DatabaseFile::kErrWrite);
  bool readFailed = false;
  if (!record_file::CopyWholeFile(source, fresh, readFailed))
    return fail(readFailed ? DatabaseFile::kErrRead : DatabaseFile::kErrWrite);
  if (database.IsOpen()) {
    if (!RenameFile(name, real)) return fail(DatabaseFile::kErrWrite);
  } else {
    // No database to replace: take the name only if it is still free.  The
    // temporary's own name, should it not go, is a leftover the next open
    // removes.
    if (!LinkNewName(name, real)) return fail(DatabaseFile::kErrWrite);
    RemoveFile(name);
  }
  // The restore stands from here: a folder that cannot be flushed only
  // makes it less certain to survive a power cut, and a recover copy that
  // cannot be removed is only offered again, holding what the database
  // holds now.
  SyncFolderOf(real);
  source.Close();
  if (companion.kind == Companion::Kind::kRecoverCopy) RemoveFile(companion.path);
  return true;
}

}  // namespace lockwell
