// The file-system calls the record file makes besides reading and writing
// its own bytes: renaming and removing companions, flushing a folder after a
// name in it changed, resolving the real path of a database reached through
// symbolic links, and random numbers for companion names.  Each call that
// changes the file system passes the ScopedIoFault seam first.
#pragma once

#include <cstdint>
#include <string>

namespace lockwell {

// rename(2): `to` is replaced atomically; a symbolic link named `to` is
// replaced itself, never followed.
bool RenameFile(const std::string& from, const std::string& to);
// link(2): gives the file `from` the new name `to`, failing (EEXIST) when
// `to` exists; unlike a rename it never replaces anything.
bool LinkNewName(const std::string& from, const std::string& to);
// unlink(2); a file that is already gone counts as removed.
bool RemoveFile(const std::string& path);
// Flushes the folder holding `path`, so a rename or a new name in it
// survives a power cut (unless durable writes are off).
bool SyncFolderOf(const std::string& path);
// The folder part of `path` ("." for a bare name).
std::string FolderOf(const std::string& path);
// `path` with every symbolic link resolved; false (errno set) when the file
// does not exist.
bool RealPath(const std::string& path, std::string& real);
// A number from the kernel's random source, for names that must not clash.
uint32_t RandomNumber();

}  // namespace lockwell
