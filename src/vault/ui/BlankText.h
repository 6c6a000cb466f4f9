// A label, default label or title left empty is stored as one blank.  The
// boxes show that blank as an empty box, so that what the user types there
// is stored as typed and not after the blank (" PIN:" would match no
// column); an empty box is stored as the blank again.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/ui/Cp1252.h"

namespace lockwell::BlankText {

inline constexpr std::string_view kStoredBlank = " ";

// What a box shows for the stored text.
inline QString Shown(std::string_view stored) {
  return stored == kStoredBlank ? QString() : Cp1252::ToQString(stored);
}

// What is stored for the text of a box, in the database's encoding.
inline std::string Stored(std::string text) { return text.empty() ? std::string(kStoredBlank) : text; }

}  // namespace lockwell::BlankText
