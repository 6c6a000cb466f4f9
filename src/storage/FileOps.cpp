/*
 * Implements the POSIX calls declared in FileOps.h and holds the process-wide durability switch.
 * Each call that changes the file system asks ScopedIoFault::Strikes first, so a test can fail it.
 * SyncFolderOf reads the same switch that LockedFile::Sync reads, so one setting turns off both
 * kinds of flush.
 */
#include "storage/FileOps.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "storage/Durability.h"
#include "storage/IoFaults.h"

namespace lockwell {
namespace {

// Shared by SyncFolderOf here and by LockedFile::Sync. It starts true, and only SetDurableWrites
// changes it.
bool durable = true;

}  // namespace

bool DurableWritesEnabled() { return durable; }
void SetDurableWrites(bool enabled) { durable = enabled; }

bool RenameFile(const std::string& from, const std::string& to) {
  if (ScopedIoFault::Strikes(IoOp::Rename)) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool LinkNewName(const std::string& from, const std::string& to) {
  // A link is counted as IoOp::Rename by the fault seam, so a fault armed for the nth rename
  // counts both renames and links.
  if (ScopedIoFault::Strikes(IoOp::Rename)) return false;
  return ::link(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
  if (ScopedIoFault::Strikes(IoOp::Unlink)) return false;
  // errno is read only when unlink failed, because of the short-circuit; ENOENT means the name is
  // already gone.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool SyncFolderOf(const std::string& path) {
  // The fault check comes before the durability check, so a test can fail a folder flush even with
  // durable writes off.
  if (ScopedIoFault::Strikes(IoOp::Sync)) return false;
  if (!DurableWritesEnabled()) return true;
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int done;
  do {
    done = ::fsync(fd);
  } while (done != 0 && errno == EINTR);
  // close may overwrite errno, so the fsync error is saved and put back for the caller.
  const int error = errno;
  ::close(fd);
  errno = error;
  // Some file systems cannot flush a folder; the rename itself stands.
  return done == 0 || errno == EINVAL;
}

bool RealPath(const std::string& path, std::string& real) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  real = resolved;
  std::free(resolved);
  return true;
}

uint32_t RandomNumber() {
  uint32_t value = 0;
  // With flags 0, getrandom waits for the pool and returns the byte count. Any result other than 4
  // falls through to std::random_device.
  if (::getrandom(&value, sizeof value, 0) == sizeof value) return value;
  // getrandom cannot fail once the kernel's pool is ready; should it, the
  // exclusive create still refuses a clash and the caller tries again.
  static std::random_device device;
  return device();
}

}  // namespace lockwell
