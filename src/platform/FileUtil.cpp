/*
 * POSIX helpers for creating folders, reading and atomically replacing whole files, making paths
 * absolute, and searching PATH; failures show through return values, errno or an error
 * out-parameter.
 */
#include "platform/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lockwell {

bool MakeDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  struct stat st {};
  // An existing path succeeds only if it is a folder; a file of that name fails.
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  // slash > 0 keeps a path like /a from recursing on an empty string.
  if (slash != std::string::npos && slash > 0) {
    if (!MakeDirectories(path.substr(0, slash), mode)) return false;
  }
  if (mkdir(path.c_str(), mode) == 0) return true;
  // If another process creates the folder between the stat and the mkdir, this still counts as
  // success.
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const std::string& path, std::string& text, int& error) {
  text.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  char buffer[16384];
  while (true) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    // Interrupted reads are retried; error is set only on failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view text, mode_t mode) {
  std::string temp = path + ".tmp-" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero counts as a failure, so the loop cannot spin forever.
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // fsync comes before rename, so the target name never points at unwritten data; errno from the
  // first failure survives close and unlink.
  ok = ok && fsync(fd) == 0;
  int saved = errno;
  ok = (close(fd) == 0) && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  if (ok) saved = errno;
  unlink(temp.c_str());
  errno = saved;
  return false;
}

std::string AbsolutePath(std::string_view path) {
  if (path.empty()) return std::string(path);
  std::string joined;
  if (path.front() != '/') {
    char* folder = getcwd(nullptr, 0);
    if (folder == nullptr) return std::string(path);
    joined = folder;
    std::free(folder);
    joined.push_back('/');
  }
  joined.append(path);

  std::string absolute;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string_view component = std::string_view(joined).substr(start, end - start);
    // Empty and "." components are dropped, but ".." is kept as it is, so with cwd /home/u, a/./b/
    // becomes /home/u/a/b/ and x/../y becomes /home/u/x/../y.
    if (!component.empty() && component != ".") {
      absolute.push_back('/');
      absolute.append(component);
    }
    start = end + 1;
  }
  // A trailing "/" (or "/.") says the name is a folder; keep saying it.
  const bool folder = joined.back() == '/' || joined.ends_with("/.");
  if (absolute.empty() || folder) absolute.push_back('/');
  return absolute;
}

std::string FindProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view rest(path);
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // Empty PATH entries are skipped; the first regular, executable file found is returned.
    if (folder.empty()) continue;
    std::string candidate = std::string(folder) + "/" + name;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

}  // namespace lockwell
