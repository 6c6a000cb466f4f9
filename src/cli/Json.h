// JSON text for the commands' --json output and the JSON export.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "storage/SecureString.h"

namespace lockwell {

// Appends `text` (UTF-8) as a JSON string, quotes included; control
// characters are escaped (\n, \t, \r or \u00XX), everything else is kept.
void AppendJsonString(std::string_view text, SecureString& out);

struct AccountTexts;

// Appends one account as a JSON object: {"id": N (when given), "category",
// "title", "fields": [{"label", "value"} x 5], "note"}, texts as the terminal
// shows them.  With `maskSecrets` the non-empty values of password and PIN
// fields read "********".
void AppendAccountJson(const AccountTexts& texts, std::string_view categoryName,
                       std::optional<uint32_t> identity, bool maskSecrets, SecureString& out);

}  // namespace lockwell
