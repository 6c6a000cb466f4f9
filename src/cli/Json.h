// JSON text for the commands' --json output and the JSON export.
#pragma once

#include <string_view>

#include "storage/SecureString.h"

namespace lockwell {

// Appends `text` (UTF-8) as a JSON string, quotes included; control
// characters are escaped (\n, \t, \r or \u00XX), everything else is kept.
void AppendJsonString(std::string_view text, SecureString& out);

}  // namespace lockwell
