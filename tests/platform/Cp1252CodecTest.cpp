/*
 * Checks Cp1252Codec, which turns single-byte Windows-1252 text into UTF-8 held in a SecureString
 * and back. ToUtf8 and AppendUtf8 use the same mapping, and AppendUtf8 adds after what the string
 * already holds. FromUtf8 reports success through its return value, leaves the output empty on
 * failure and writes a sentence into its refusal string. RefusalText builds that sentence for one
 * code point, and QuotesInRefusal decides whether the character itself appears in quotes or only
 * its U+ code.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Cp1252Codec.h"

namespace lockwell {
namespace {

// Every byte value from 0 to 255 once, in ascending order; the zero byte is kept because
// std::string stores it like any other.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(Cp1252CodecTest, EveryByteSurvivesTheRoundTripThroughUtf8) {
  const std::string bytes = AllBytes();
  const SecureString utf8 = Cp1252Codec::ToUtf8(bytes);
  SecureString back;
  std::string refusal;
  // Success needs each of the 256 bytes to map to a character that maps back to that byte alone;
  // the refusal is printed only when this fails.
  ASSERT_TRUE(Cp1252Codec::FromUtf8(utf8.view(), back, refusal)) << refusal;
  EXPECT_EQ(back.view(), bytes);
  EXPECT_TRUE(refusal.empty());
}

TEST(Cp1252CodecTest, BytesBecomeTheUtf8OfTheirWindowsCharacters) {
  struct Case {
    const char* bytes;
    const char* utf8;
  } cases[] = {
      {"A", "A"},
      {"\x80", "\xE2\x82\xAC"},  // euro sign
      {"\x99", "\xE2\x84\xA2"},  // trade mark sign
      {"\x81", "\xC2\x81"},      // unassigned: its own C1 control character
      {"\xE9", "\xC3\xA9"},
      {"caf\xE9 \x93x\x94", "caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D"},
  };
  for (const auto& c : cases) {
    // The bytes are passed as a C string, so no case may contain a zero byte.
    EXPECT_EQ(Cp1252Codec::ToUtf8(c.bytes).view(), std::string_view(c.utf8)) << c.bytes;
    SecureString appended("kept ");
    // AppendUtf8 must add after the existing text rather than replace it, so the expected value is
    // the prefix followed by the same UTF-8.
    Cp1252Codec::AppendUtf8(c.bytes, appended);
    EXPECT_EQ(appended.view(), "kept " + std::string(c.utf8));
  }
}

TEST(Cp1252CodecTest, RefusalNamesTheFirstCharacterOrByteAndKeepsNothing) {
  struct Case {
    const char* name;
    std::string text;
    std::string refusal;
  } cases[] = {
      {"Greek letter", "ab\xCE\xA9", "The character \"\xCE\xA9\" (U+03A9) cannot be stored."},
      {"character outside the basic plane", "x\xF0\x9F\x98\x80",
       "The character \"\xF0\x9F\x98\x80\" (U+1F600) cannot be stored."},
      {"C1 control whose byte is the euro sign", "\xC2\x80", "The character U+0080 cannot be stored."},
      {"zero-width space", "a\xE2\x80\x8B", "The character U+200B cannot be stored."},
      {"private use", "\xEE\x80\x80", "The character U+E000 cannot be stored."},
      {"first refused character wins", "\xE4\xB8\xAD\xCE\xA9", "The character \"\xE4\xB8\xAD\" (U+4E2D)"},
      {"truncated sequence", "ok\xC3", "The text is not valid UTF-8 (byte 0xC3 at offset 2)."},
      {"overlong slash", "\xC0\xAF", "The text is not valid UTF-8 (byte 0xC0 at offset 0)."},
      {"surrogate", "\xED\xA0\x80", "The text is not valid UTF-8 (byte 0xED at offset 0)."},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "The text is not valid UTF-8 (byte 0xF4 at offset 0)."},
      {"stray continuation byte", "a\x80", "The text is not valid UTF-8 (byte 0x80 at offset 1)."},
  };
  for (const auto& c : cases) {
    // Starting with content shows that a refusal empties the output instead of leaving earlier or
    // partly converted text in it.
    SecureString out("left over");
    std::string refusal;
    EXPECT_FALSE(Cp1252Codec::FromUtf8(c.text, out, refusal)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
    // Only the start of the refusal is compared, so the explanation that follows the first
    // sentence need not be repeated in each case; bad UTF-8 is reported by the byte where decoding
    // fails and its offset, such as offset 2 for the sequence cut short after "ok".
    EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal) << c.name;
  }
}

TEST(Cp1252CodecTest, RefusalIsTheSentenceTheWindowShows) {
  EXPECT_EQ(Cp1252Codec::RefusalText(0x6F22),
            "The character \"\xE6\xBC\xA2\" (U+6F22) cannot be stored.  Lockwell/PC keeps its text in the "
            "Windows-1252 character set; please use another character.");
  // With false as the second argument the character itself is left out and only its U+ code is
  // given.
  EXPECT_EQ(Cp1252Codec::RefusalText(0x6F22, false),
            "The character U+6F22 cannot be stored.  Lockwell/PC keeps its text in the "
            "Windows-1252 character set; please use another character.");
}

// The window's test compares the judgement with Qt's for every assigned
// character; these are the code points it cannot compare.
TEST(Cp1252CodecTest, NoncharactersAndCodesBeyondUnicodeAreNamedByCodeAlone) {
  for (char32_t c : {0xFDD0, 0xFDEF, 0xFFFE, 0xFFFF, 0x1FFFE, 0x10FFFF, 0x110000}) {
    EXPECT_FALSE(Cp1252Codec::QuotesInRefusal(c)) << std::hex << uint32_t(c);
  }
  // The replacement character is assigned, so its refusal shows it in quotes.
  EXPECT_TRUE(Cp1252Codec::QuotesInRefusal(0xFFFD));
}

}  // namespace
}  // namespace lockwell
