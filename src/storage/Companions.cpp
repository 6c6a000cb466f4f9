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

constexpr char kRecoverSuffix[] = ".recover";

std::string RealOrGiven(const std::string& path) {
  std::string real;
  return RealPath(path, real) ? real : path;
}

// Copies the whole of `from` into a new file P.<seconds>.<random>.damaged.
bool KeepCopy(LockedFile& from, const std::string& real, std::string& keptAs) {
  LockedFile copy;
  if (!CreateDatedCopy(real, ".damaged", copy, keptAs)) return false;
  mode_t mode;
  uid_t owner;
  gid_t group;
  bool readFailed = false;
  const bool copied = from.Owner(mode, owner, group) && copy.TakeOwner(mode, owner, group) && from.Seek(0) &&
                      record_file::CopyChunks(from, copy, readFailed) && copy.Sync() && SyncFolderOf(keptAs);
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
    } else if (IsDatedCopyOf(name, base, kRecoverSuffix)) {
      companion.kind = Companion::Kind::kRecoverCopy;
    } else {
      continue;
    }
    struct stat info {};
    // Only regular files reached without a link stand in for a database.
    if (::lstat(companion.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    companion.modified = info.st_mtime;
    companion.size = static_cast<uint64_t>(info.st_size);
    found.push_back(std::move(companion));
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(), [](const Companion& a, const Companion& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.path < b.path;
  });
  return found;
}

bool RestoreCompanion(ErrorList& errors, const std::string& path, const Companion& companion,
                      std::string& keptAs) {
  keptAs.clear();
  const char* context = "Couldn't restore database";
  std::string real;
  LockedFile database;
  if (RealPath(path, real)) {
    if (!database.Open(real, LockedFile::Mode::kReadWrite)) {
      if (database.NotRegularFile()) {
        errors.Append(DatabaseFile::ModuleId(), DatabaseFile::kErrOpen,
                      std::string(context) + ": " + path + " is not a regular file");
      } else {
        DatabaseFile::ReportIoError(errors, context, DatabaseFile::kErrOpen);
      }
      return false;
    }
  } else if (errno == ENOENT) {
    real = path;  // nothing to keep: the companion simply takes the name
  } else {
    DatabaseFile::ReportIoError(errors, context, DatabaseFile::kErrOpen);
    return false;
  }

  LockedFile source;
  uint64_t length = 0;
  if (!source.Open(companion.path, LockedFile::Mode::kReadOnly) || !source.Length(length)) {
    DatabaseFile::ReportIoError(errors, std::string(context) + " from " + companion.path, DatabaseFile::kErrOpen);
    return false;
  }
  char magic[sizeof record_file::kMagic];
  if (length < sizeof magic || !source.Read(magic, sizeof magic) ||
      std::memcmp(magic, record_file::kMagic, sizeof magic) != 0) {
    errors.Append(DatabaseFile::ModuleId(), DatabaseFile::kErrBadMagic,
                  companion.path + " is not a Lockwell database");
    return false;
  }
  if (database.IsOpen() && !KeepCopy(database, real, keptAs)) {
    DatabaseFile::ReportIoError(errors, "Couldn't keep a copy of the damaged database", DatabaseFile::kErrWrite);
    return false;
  }

  LockedFile fresh;
  std::string name;
  auto fail = [&](uint32_t code) {
    DatabaseFile::ReportIoError(errors, context, code);
    if (fresh.IsOpen()) {
      fresh.Close();
      RemoveFile(name);
    }
    return false;
  };
  if (!CreateTemporary(real, fresh, name)) return fail(DatabaseFile::kErrOpen);
  mode_t mode;
  uid_t owner;
  gid_t group;
  if (database.IsOpen() && database.Owner(mode, owner, group) && !fresh.TakeOwner(mode, owner, group))
    return fail(DatabaseFile::kErrWrite);
  bool readFailed = false;
  if (!source.Seek(0) || !record_file::CopyChunks(source, fresh, readFailed))
    return fail(readFailed ? DatabaseFile::kErrRead : DatabaseFile::kErrWrite);
  if (!fresh.Sync() || !RenameFile(name, real)) return fail(DatabaseFile::kErrWrite);
  // The restore stands from here; a folder that cannot be flushed only
  // makes it less certain to survive a power cut.
  SyncFolderOf(real);
  source.Close();
  if (companion.kind == Companion::Kind::kRecoverCopy) RemoveFile(companion.path);
  return true;
}

}  // namespace lockwell
