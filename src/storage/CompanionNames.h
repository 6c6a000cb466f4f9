// How the files a database keeps beside itself are named and created.
// Every one is created new (O_EXCL | O_NOFOLLOW, locked), trying another
// number on a clash, so it is never another run's file nor the target of a
// symbolic link someone left in its place.
//   `base`.<random>.new                 a temporary a whole-file replacement
//                                       writes before renaming it over `base`
//   `base`.<seconds>.<random><suffix>   a dated copy: ".recover" (the
//                                       database as a run opened it) or
//                                       ".damaged" (a file a restore replaced)
#pragma once

#include <string>

#include "storage/LockedFile.h"

namespace lockwell {

// The suffix of the recover copy an open takes.
inline constexpr char kRecoverCopySuffix[] = ".recover";

// Creates `base`.<random>.new.  False (errno set) when none could be made.
bool CreateTemporary(const std::string& base, LockedFile& file, std::string& name);

// Creates `base`.<seconds>.<random>`suffix`.  False (errno set) when none
// could be made.
bool CreateDatedCopy(const std::string& base, const char* suffix, LockedFile& file, std::string& name);

// `name` (a file name without folder) is `base`.<digits>.new: a temporary
// of `base` that a dead run left behind.
bool IsTemporaryOf(const std::string& name, const std::string& base);

// `name` is `base`.<digits>.<digits>`suffix`.
bool IsDatedCopyOf(const std::string& name, const std::string& base, const char* suffix);

}  // namespace lockwell
