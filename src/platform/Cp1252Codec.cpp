/*
 * Converts between Windows-1252 bytes and Unicode, including to and from UTF-8. Byte to character
 * is a lookup in kToUnicode. Character to byte is the identity outside 0x80–0x9F and a search of
 * that single table row inside it. FromUtf8 walks the text with DecodeAt, maps each code point
 * through FromUnicode, and stops at the first failure, which becomes a refusal sentence.
 * RefusalText asks QuotesInRefusal, using its ascending range table, whether the refused character
 * itself may be shown.
 */
#include "platform/Cp1252Codec.h"

#include <array>
#include <cstdio>

namespace lockwell {
namespace {

// The character of every byte, 16 to a row.  Only row 0x80 differs from
// Latin-1; its five unassigned bytes keep their own C1 control character.
constexpr std::array<char16_t, 256> kToUnicode = {
    // 0x00
    0x0000,
    0x0001,
    0x0002,
    0x0003,
    0x0004,
    0x0005,
    0x0006,
    0x0007,
    0x0008,
    0x0009,
    0x000A,
    0x000B,
    0x000C,
    0x000D,
    0x000E,
    0x000F,
    // 0x10
    0x0010,
    0x0011,
    0x0012,
    0x0013,
    0x0014,
    0x0015,
    0x0016,
    0x0017,
    0x0018,
    0x0019,
    0x001A,
    0x001B,
    0x001C,
    0x001D,
    0x001E,
    0x001F,
    // 0x20
    0x0020,
    0x0021,
    0x0022,
    0x0023,
    0x0024,
    0x0025,
    0x0026,
    0x0027,
    0x0028,
    0x0029,
    0x002A,
    0x002B,
    0x002C,
    0x002D,
    0x002E,
    0x002F,
    // 0x30
    0x0030,
    0x0031,
    0x0032,
    0x0033,
    0x0034,
    0x0035,
    0x0036,
    0x0037,
    0x0038,
    0x0039,
    0x003A,
    0x003B,
    0x003C,
    0x003D,
    0x003E,
    0x003F,
    // 0x40
    0x0040,
    0x0041,
    0x0042,
    0x0043,
    0x0044,
    0x0045,
    0x0046,
    0x0047,
    0x0048,
    0x0049,
    0x004A,
    0x004B,
    0x004C,
    0x004D,
    0x004E,
    0x004F,
    // 0x50
    0x0050,
    0x0051,
    0x0052,
    0x0053,
    0x0054,
    0x0055,
    0x0056,
    0x0057,
    0x0058,
    0x0059,
    0x005A,
    0x005B,
    0x005C,
    0x005D,
    0x005E,
    0x005F,
    // 0x60
    0x0060,
    0x0061,
    0x0062,
    0x0063,
    0x0064,
    0x0065,
    0x0066,
    0x0067,
    0x0068,
    0x0069,
    0x006A,
    0x006B,
    0x006C,
    0x006D,
    0x006E,
    0x006F,
    // 0x70
    0x0070,
    0x0071,
    0x0072,
    0x0073,
    0x0074,
    0x0075,
    0x0076,
    0x0077,
    0x0078,
    0x0079,
    0x007A,
    0x007B,
    0x007C,
    0x007D,
    0x007E,
    0x007F,
    // 0x80
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    // 0x90
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
    // 0xA0
    0x00A0,
    0x00A1,
    0x00A2,
    0x00A3,
    0x00A4,
    0x00A5,
    0x00A6,
    0x00A7,
    0x00A8,
    0x00A9,
    0x00AA,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x00AF,
    // 0xB0
    0x00B0,
    0x00B1,
    0x00B2,
    0x00B3,
    0x00B4,
    0x00B5,
    0x00B6,
    0x00B7,
    0x00B8,
    0x00B9,
    0x00BA,
    0x00BB,
    0x00BC,
    0x00BD,
    0x00BE,
    0x00BF,
    // 0xC0
    0x00C0,
    0x00C1,
    0x00C2,
    0x00C3,
    0x00C4,
    0x00C5,
    0x00C6,
    0x00C7,
    0x00C8,
    0x00C9,
    0x00CA,
    0x00CB,
    0x00CC,
    0x00CD,
    0x00CE,
    0x00CF,
    // 0xD0
    0x00D0,
    0x00D1,
    0x00D2,
    0x00D3,
    0x00D4,
    0x00D5,
    0x00D6,
    0x00D7,
    0x00D8,
    0x00D9,
    0x00DA,
    0x00DB,
    0x00DC,
    0x00DD,
    0x00DE,
    0x00DF,
    // 0xE0
    0x00E0,
    0x00E1,
    0x00E2,
    0x00E3,
    0x00E4,
    0x00E5,
    0x00E6,
    0x00E7,
    0x00E8,
    0x00E9,
    0x00EA,
    0x00EB,
    0x00EC,
    0x00ED,
    0x00EE,
    0x00EF,
    // 0xF0
    0x00F0,
    0x00F1,
    0x00F2,
    0x00F3,
    0x00F4,
    0x00F5,
    0x00F6,
    0x00F7,
    0x00F8,
    0x00F9,
    0x00FA,
    0x00FB,
    0x00FC,
    0x00FD,
    0x00FE,
    0x00FF,
};

// Code points a refusal names by their code alone (see QuotesInRefusal),
// in ascending order.  Controls, spaces and line and paragraph separators,
// format characters, surrogates, private use and noncharacters.
struct Range {
  char32_t first;
  char32_t last;
};
// QuotesInRefusal stops at the first range whose start exceeds the character, so these ranges must
// stay ascending and must not overlap.
constexpr Range kNamedByCodeOnly[] = {
    {0x0000, 0x0020},   {0x007F, 0x00A0},   {0x00AD, 0x00AD},    {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},    {0x08E2, 0x08E2},   {0x1680, 0x1680},
    {0x180E, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},    {0x205F, 0x2064},   {0x2066, 0x206F},
    {0x3000, 0x3000},   {0xD800, 0xF8FF},   {0xFDD0, 0xFDEF},    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},  {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0x10FFFF},
};

// Encodes one code point as UTF-8 according to its size class; for example, U+20AC becomes E2 82
// AC.
void AppendCodePoint(char32_t c, SecureString& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at `i`; false for a malformed one (overlong
// forms, surrogates and values above U+10FFFF included).
bool DecodeAt(std::string_view text, size_t& i, char32_t& c) {
  const auto b0 = static_cast<uint8_t>(text[i]);
  size_t extra = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    c = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    c = b0 & 0x1F, extra = 1, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    c = b0 & 0x0F, extra = 2, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    c = b0 & 0x07, extra = 3, min = 0x10000;
  } else {
    return false;
  }
  // The lead and its continuation bytes must all fit: a lone 0xC3 as the last byte leaves 1 byte
  // against extra = 1, so it is refused.
  if (text.size() - i <= extra) return false;
  for (size_t k = 1; k <= extra; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, below 0x80. Leads F5–F7 yield values above
  // U+10FFFF.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += extra + 1;
  return true;
}

}  // namespace

char32_t Cp1252Codec::ToUnicode(uint8_t byte) { return kToUnicode[byte]; }

bool Cp1252Codec::FromUnicode(char32_t character, uint8_t& byte) {
  // Outside row 0x80 a byte's character is the byte itself.
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    byte = static_cast<uint8_t>(character);
    return true;
  }
  // Only 32 entries are searched. A C1 code point whose slot holds another character, such as
  // U+0080, finds no byte and is refused.
  for (unsigned b = 0x80; b < 0xA0; ++b) {
    if (kToUnicode[b] == character) {
      byte = static_cast<uint8_t>(b);
      return true;
    }
  }
  return false;
}

void Cp1252Codec::AppendUtf8(std::string_view bytes, SecureString& out) {
  // Non-ASCII bytes need two or three UTF-8 bytes each, so this reservation is a hint, not a
  // bound.
  out.reserve(out.size() + bytes.size() * 2);
  for (char ch : bytes) AppendCodePoint(ToUnicode(static_cast<uint8_t>(ch)), out);
}

SecureString Cp1252Codec::ToUtf8(std::string_view bytes) {
  SecureString out;
  AppendUtf8(bytes, out);
  return out;
}

bool Cp1252Codec::FromUtf8(std::string_view text, SecureString& out, std::string& refusal) {
  // out is wiped at the start and on each failure, so no partial conversion remains in it.
  // Reserving text.size() is enough, because each accepted sequence adds exactly one byte.
  out.wipe();
  refusal.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t at = i;
    if (!DecodeAt(text, i, c)) {
      char buffer[96];
      // The byte and offset reported are those of the sequence's first byte: for the bytes C3 28,
      // the message names 0xC3 at offset 0, although the second byte breaks the sequence.
      std::snprintf(buffer, sizeof buffer, "The text is not valid UTF-8 (byte 0x%02X at offset %zu).",
                    static_cast<unsigned>(static_cast<uint8_t>(text[at])), at);
      refusal = buffer;
      out.wipe();
      return false;
    }
    uint8_t byte = 0;
    if (!FromUnicode(c, byte)) {
      refusal = RefusalText(c);
      out.wipe();
      return false;
    }
    out.push_back(static_cast<char>(byte));
  }
  return true;
}

std::string Cp1252Codec::RefusalText(char32_t character, bool quoted) {
  char code[16];
  // %04X pads to at least four digits: 0x7F gives U+007F, and 0x1F600 gives U+1F600.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  std::string name = code;
  if (quoted) {
    SecureString shown;
    AppendCodePoint(character, shown);
    name = "\"" + std::string(shown.view()) + "\" (" + code + ")";
  }
  return "The character " + name +
         " cannot be stored.  Lockwell/PC keeps its text in the Windows-1252 character set; "
         "please use another character.";
}

std::string Cp1252Codec::RefusalText(char32_t character) {
  return RefusalText(character, QuotesInRefusal(character));
}

bool Cp1252Codec::QuotesInRefusal(char32_t character) {
  if (character > 0x10FFFF) return false;
  // Matches U+FFFE and U+FFFF and the same pair in every higher plane, such as U+1FFFE.
  if ((character & 0xFFFE) == 0xFFFE) return false;  // the last two of every plane
  // A character below a range's start lies in a gap and is quoted; one inside a range is not.
  // U+0041 passes the first range and falls below 0x007F, so it is quoted, while U+00AD is not.
  for (const Range& range : kNamedByCodeOnly) {
    if (character < range.first) return true;
    if (character <= range.last) return false;
  }
  return true;
}

}  // namespace lockwell
