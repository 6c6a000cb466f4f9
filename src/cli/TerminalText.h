// Text from a database on its way to a terminal.  A title or note may hold
// any byte the handheld or another program stored, and a terminal acts on
// control characters: an escape sequence can retitle the window or rewrite
// what is shown, a lone CR overwrites the line.  So every human-readable
// output shows them as visible escapes instead.
#pragma once

#include <string_view>

#include "storage/SecureString.h"

namespace lockwell {

enum class LineBreaks { kEscape, kKeep };

// `text` (UTF-8) with its control characters made visible: \t, \r, \n (kept
// as line breaks with kKeep), \xHH for the other C0 controls and DEL, \uHHHH
// for the C1 controls.  Everything else is unchanged.
SecureString EscapeForTerminal(std::string_view text, LineBreaks lineBreaks = LineBreaks::kEscape);

}  // namespace lockwell
