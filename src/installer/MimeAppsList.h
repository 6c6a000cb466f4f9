// Edits the default application of one type in the text of a mimeapps.list:
//
//   [Default Applications]
//   application/x-lockwell-database=lockwell-pc.desktop;
//
// Every other line is kept as it stands.
#pragma once

#include <string>

namespace lockwell {

// `text` with `type`'s default set to `desktopId` alone; the group is added
// when missing.
std::string WithDefaultApplication(const std::string& text, const std::string& type,
                                   const std::string& desktopId);
// `text` with `desktopId` taken out of `type`'s default; the line goes when
// nothing else is left in it.  Unchanged when `desktopId` is not named.
std::string WithoutDefaultApplication(const std::string& text, const std::string& type,
                                      const std::string& desktopId);

}  // namespace lockwell
