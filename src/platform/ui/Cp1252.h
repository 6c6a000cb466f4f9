// Text conversion between the 8-bit Windows-1252 text of the database and
// the registry and the QString of the widgets.
//
// The conversion happens at the user-interface edge only, over the codec of
// platform/Cp1252Codec.h: its table, its rules (bytes always convert, a
// character with no byte is refused and named, every byte string survives a
// round trip) and its refusal sentence.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/SecureString.h"

namespace lockwell {

class Cp1252 {
 public:
  // The character of one byte.
  static char16_t ToUnicode(uint8_t byte);
  // The byte of one UTF-16 unit; false when Windows-1252 has none.
  static bool FromUnicode(char16_t unit, uint8_t& byte);

  static QString ToQString(std::string_view bytes);

  // Converts `text` to bytes.  On success `out` holds the bytes and
  // `refusal` is empty.  On failure `out` is empty (nothing of a partial
  // conversion is kept) and `refusal` is a sentence for the user naming the
  // first character that cannot be stored.
  static bool FromQString(const QString& text, std::string& out, QString& refusal);
  // The same for secrets: the bytes go straight into the wiping string, with
  // no ordinary std::string copy on the way.
  static bool FromQString(const QString& text, SecureString& out, QString& refusal);

  // The sentence used for a refused character (a whole code point, so a
  // character outside the basic plane is named once, not as two halves).
  static QString RefusalText(char32_t character);
};

}  // namespace lockwell
