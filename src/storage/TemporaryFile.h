// The short-lived files a whole-file replacement writes beside its target
// before renaming them over it: `base`.<random>.new, created new (O_EXCL |
// O_NOFOLLOW, locked), so a temporary is never another run's file nor the
// target of a symbolic link.
#pragma once

#include <string>

#include "storage/LockedFile.h"

namespace lockwell {

// Creates a new file `base`.<random>.new that did not exist before, trying
// other numbers on a clash.  False (errno set) when none could be made.
bool CreateTemporary(const std::string& base, LockedFile& file, std::string& name);

// `name` (a file name without folder) is `base`.<digits>.new: a temporary
// of `base` that a dead run left behind.
bool IsTemporaryOf(const std::string& name, const std::string& base);

}  // namespace lockwell
