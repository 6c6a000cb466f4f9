// Small file helpers shared by the platform stand-ins.  All return false with
// errno set (or `error` filled) on failure.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace lockwell {

// Creates `path` and every missing parent folder; true when it exists as a
// folder afterwards.
bool MakeDirectories(const std::string& path, mode_t mode);
// Reads the whole file; `error` gets errno on failure.
bool ReadWholeFile(const std::string& path, std::string& text, int& error);
// Writes `text` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so that readers see the old or the new file whole.
bool WriteFileAtomically(const std::string& path, std::string_view text, mode_t mode);
// `path` made absolute against the current folder by its text alone: no
// symbolic link is followed, "." and empty components are dropped and ".."
// is kept (collapsing it through a linked folder could name another file).
// An empty path, or one the current folder cannot be read for, comes back
// as it was given.
std::string AbsolutePath(std::string_view path);
// The full path of the executable file `name` in a folder of PATH, or ""
// when none has it.  An empty PATH entry (the current folder) is passed
// over: no place to take a program from that is handed a password.
std::string FindProgramOnPath(const std::string& name);

}  // namespace lockwell
