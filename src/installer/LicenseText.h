// Reads the licence agreement the wizard shows, as setup has always shown
// it: line by line through a 1024-byte buffer, so a line longer than 1023
// characters comes out as pieces of at most 1023, each a line of its own.
#pragma once

#include <cstddef>
#include <string>

namespace lockwell {

// The size of the buffer a line is read through; a piece holds one less.
inline constexpr std::size_t kLicenseLineBuffer = 1024;

// `path` read line by line, each line (or piece of one) followed by CR LF; a
// line's own CR LF or LF is not part of it.  Empty when the file cannot be
// read or is empty.
std::string ReadLicenseText(const std::string& path);

}  // namespace lockwell
