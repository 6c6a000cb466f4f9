/*
 * Wraps a file descriptor held under an exclusive flock, with read and write loops that retry
 * EINTR and a read-ahead window from which ReadAt serves small positioned reads. Write, WriteAt
 * and Truncate drop the window before touching the file, so it never serves bytes older than the
 * file. Each I/O call passes the ScopedIoFault seam first, and opens that may create or empty a
 * file reach the ScopedCrashPoint. Open needs a closed object, and the other calls assume it
 * succeeded.
 */
#include "storage/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <limits>
#include <utility>

#include "storage/Durability.h"
#include "storage/IoFaults.h"

namespace lockwell {

// The moved-from object is left with fd -1 and an empty window, so it reports closed and holds no
// cached bytes. The window is not carried over to the new owner.
LockedFile::LockedFile(LockedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {
  other.DropWindow();
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    // Closing first releases this object's own descriptor and its lock before taking the other's.
    Close();
    fd_ = std::exchange(other.fd_, -1);
    other.DropWindow();
  }
  return *this;
}

bool LockedFile::Open(const std::string& path, Mode mode, mode_t newMode) {
  assert(!IsOpen());
  // Reset on every call, so it describes only the latest failure.
  notRegular_ = false;
  if (ScopedIoFault::Strikes(IoOp::Open)) return false;
  // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused
  // below like any other file that is not a regular one.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case Mode::kReadWrite:
      flags |= O_RDWR;
      break;
    case Mode::kCreate:
      flags |= O_RDWR | O_CREAT;
      break;
    case Mode::kCreateExclusive:
      flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
      break;
    case Mode::kReadOnly:
      flags |= O_RDONLY;
      break;
  }
  // Counted before open, so a crash here leaves no new file behind.
  if (mode == Mode::kCreate || mode == Mode::kCreateExclusive) ScopedCrashPoint::Reach();
  int fd;
  do {
    fd = ::open(path.c_str(), flags, newMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Opening a directory for writing fails inside open with EISDIR, so it is flagged like the
    // fstat check below.
    notRegular_ = errno == EISDIR;
    return false;
  }
  auto fail = [&](int error) {
    ::close(fd);
    errno = error;
    return false;
  };
  struct stat info;
  if (::fstat(fd, &info) != 0) return fail(errno);
  if (!S_ISREG(info.st_mode)) {
    notRegular_ = true;
    // Pipes, devices and sockets get EINVAL.
    return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
  // O_NONBLOCK was needed only for the open, so it is cleared here and later reads and writes
  // block normally.
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return fail(errno);

  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  // LOCK_NB makes a lock held through another open of the file fail at once instead of waiting.
  // EWOULDBLOCK is reported as EACCES.
  if (locked != 0) return fail(errno == EWOULDBLOCK ? EACCES : errno);
  // Only now, with the lock held, may an existing file be emptied.
  if (mode == Mode::kCreate && info.st_size != 0) {
    // A file that is already empty is not truncated, so no changing call is counted for it.
    ScopedCrashPoint::Reach();
    if (::ftruncate(fd, 0) != 0) return fail(errno);
  }
  fd_ = fd;
  return true;
}

void LockedFile::Close() {
  DropWindow();
  if (fd_ < 0) return;
  // errno is saved so a Close after a failed call leaves that call's error for the caller.
  int error = errno;
  ::close(fd_);  // closing also drops the lock
  fd_ = -1;
  errno = error;
}

bool LockedFile::Seek(uint64_t offset) {
  if (ScopedIoFault::Strikes(IoOp::Seek)) return false;
  // A larger offset would turn negative when cast to off_t.
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
    errno = EINVAL;
    return false;
  }
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool LockedFile::Read(void* data, size_t size) {
  size_t got = 0;
  if (!ReadSome(data, size, got)) return false;
  // Read is all-or-nothing: asking for 4 bytes with 3 left fails with ENODATA.
  if (got < size) {
    errno = ENODATA;
    return false;
  }
  return true;
}

bool LockedFile::ReadSome(void* data, size_t size, size_t& got) {
  got = 0;
  if (ScopedIoFault::Strikes(IoOp::Read)) return false;
  auto* bytes = static_cast<char*>(data);
  while (got < size) {
    ssize_t n = ::read(fd_, bytes + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // ReadSome returns true with got < size at end of file, and CopyChunks relies on that to find
    // the end.
    if (n == 0) break;  // end of file
    got += static_cast<size_t>(n);
  }
  return true;
}

bool LockedFile::ReadAt(uint64_t offset, void* data, size_t size, size_t& got) {
  got = 0;
  if (ScopedIoFault::Strikes(IoOp::Read)) return false;
  // The check is written as max - size so that offset + size cannot overflow.
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - size) {
    errno = EINVAL;
    return false;
  }
  auto* bytes = static_cast<char*>(data);
  // A read larger than the window bypasses it and leaves the window as it was.
  if (size > kWindowSize) return PreadAll(offset, bytes, size, got);
  const uint64_t windowEnd = windowStart_ + windowFill_;
  // Example: a window at 1000 holding 500 bytes serves ReadAt(1200, 100), but misses ReadAt(1450,
  // 100) because 1550 > 1500.
  const bool inWindow = offset >= windowStart_ && offset + size <= windowEnd;
  if (!inWindow) {
    // Only a miss that carries on from the window is a forward scan worth
    // reading far ahead for; elsewhere one block holds a whole slot.
    const bool forward = windowFill_ > 0 && offset >= windowStart_ && offset <= windowEnd + kBlockSize;
    const size_t fill = forward ? kWindowSize : std::max(size, kBlockSize);
    DropWindow();
    window_.resize(kWindowSize);
    size_t filled = 0;
    // The old window was dropped before this read, so a failed read leaves no stale bytes cached.
    if (!PreadAll(offset, window_.data(), fill, filled)) return false;
    windowStart_ = offset;
    windowFill_ = filled;
  }
  // Near the end of the file, got may be less than size (0 past the end), and true is still
  // returned, as ReadSome does.
  got = std::min<uint64_t>(size, windowStart_ + windowFill_ - offset);
  std::copy_n(window_.data() + (offset - windowStart_), got, bytes);
  return true;
}

bool LockedFile::PreadAll(uint64_t offset, char* bytes, size_t size, size_t& got) const {
  got = 0;
  while (got < size) {
    // pread leaves the file position alone, so positioned reads do not disturb a Seek and Read
    // sequence.
    ssize_t n = ::pread(fd_, bytes + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;  // end of file
    got += static_cast<size_t>(n);
  }
  return true;
}

bool LockedFile::Write(const void* data, size_t size) {
  DropWindow();  // even a failed write may have changed some bytes
  if (ScopedIoFault::Strikes(IoOp::Write)) return false;
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write returning 0 would otherwise loop forever, so it is reported as EIO.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool LockedFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  DropWindow();  // even a failed write may have changed some bytes
  if (ScopedIoFault::Strikes(IoOp::Write)) return false;
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - size) {
    // EFBIG, as for a file that would grow past the largest size.
    errno = EFBIG;
    return false;
  }
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool LockedFile::Sync() {
  if (ScopedIoFault::Strikes(IoOp::Sync)) return false;
  // As in SyncFolderOf, the fault check comes first. fdatasync flushes the data and the size,
  // which is what a later read needs.
  if (!DurableWritesEnabled()) return true;
  int done;
  do {
    done = ::fdatasync(fd_);
  } while (done != 0 && errno == EINTR);
  return done == 0;
}

bool LockedFile::Owner(mode_t& mode, uid_t& owner, gid_t& group) const {
  struct stat info;
  if (::fstat(fd_, &info) != 0) return false;
  // Only the permission, set-id and sticky bits are kept, so the value can be handed straight to
  // fchmod.
  mode = info.st_mode & 07777;
  owner = info.st_uid;
  group = info.st_gid;
  return true;
}

bool LockedFile::TakeOwner(mode_t mode, uid_t owner, gid_t group) {
  struct stat info;
  if (::fstat(fd_, &info) != 0) return false;
  // fchown is tried only when owner or group differs, and EPERM is let through so an unprivileged
  // process keeps its own ownership. fchmod comes after it because a chown may clear set-id bits.
  if ((info.st_uid != owner || info.st_gid != group) && ::fchown(fd_, owner, group) != 0 && errno != EPERM)
    return false;
  return ::fchmod(fd_, mode) == 0;
}

bool LockedFile::Truncate(uint64_t length) {
  DropWindow();
  if (ScopedIoFault::Strikes(IoOp::Truncate)) return false;
  if (length > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
    errno = EINVAL;
    return false;
  }
  int done;
  do {
    done = ::ftruncate(fd_, static_cast<off_t>(length));
  } while (done != 0 && errno == EINTR);
  return done == 0;
}

bool LockedFile::Length(uint64_t& length) const {
  struct stat info;
  if (::fstat(fd_, &info) != 0) return false;
  length = static_cast<uint64_t>(info.st_size);
  return true;
}

}  // namespace lockwell
