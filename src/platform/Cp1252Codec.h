// Windows-1252, the 8-bit character set of the database's text and of the
// registry's, converted to and from Unicode.
//
// Every byte has a character, so bytes always convert; a character with no
// byte is refused (never dropped or replaced) and the refusal names it, so
// the user can be told what to change.  The five bytes Windows-1252 leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control characters
// of the same number, so every byte string survives a round trip unchanged.
//
// The window reaches this through platform/ui/Cp1252 (QString); the
// command-line program converts to and from UTF-8 here.  Results go into
// wiping strings: what is converted is often a secret.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/SecureString.h"

namespace lockwell {

class Cp1252Codec {
 public:
  // The character of one byte.
  static char32_t ToUnicode(uint8_t byte);
  // The byte of one character; false when Windows-1252 has none.
  static bool FromUnicode(char32_t character, uint8_t& byte);

  // Appends the UTF-8 form of `bytes` to `out`.
  static void AppendUtf8(std::string_view bytes, SecureString& out);
  static SecureString ToUtf8(std::string_view bytes);

  // Converts UTF-8 `text` to Windows-1252.  On success `out` holds the bytes
  // and `refusal` is empty.  On failure `out` is wiped and empty (nothing of
  // a partial conversion is kept) and `refusal` names the first character
  // that cannot be stored, or the first byte that is not UTF-8.
  static bool FromUtf8(std::string_view text, SecureString& out, std::string& refusal);

  // The sentence for a refused character, in UTF-8: the character itself in
  // quotes and its code when `quoted`, else its code alone.
  static std::string RefusalText(char32_t character, bool quoted);
  // The same, quoting the character when QuotesInRefusal says so.
  static std::string RefusalText(char32_t character);

  // Whether a refusal may show `character` itself: not for a control,
  // format or space character, a surrogate, a private-use character or a
  // noncharacter, which print as nothing or act on the terminal.  For every
  // assigned character this matches the window's judgement (Qt's "printable
  // and not a space"); a code point Unicode has not assigned is quoted here,
  // where the window, which knows the assignments, names it by its code.
  static bool QuotesInRefusal(char32_t character);
};

}  // namespace lockwell
