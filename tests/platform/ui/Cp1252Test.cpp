/*
 * Checks the Windows-1252 conversions that the window uses for stored text. Every byte must
 * survive a round trip through QString, into both std::string and SecureString. Bytes must map to
 * their Windows characters, and a character with no byte must be refused. The refusal names the
 * first such character, and the output is left empty. The command-line codec's rule for quoting a
 * refused character must agree with Qt's printability for every assigned code point.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Cp1252Codec.h"
#include "platform/ui/Cp1252.h"

namespace lockwell {
namespace {

// Bytes 0 to 255 in order, NUL included, so a size of 256 proves that embedded zeros are carried
// through.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(Cp1252Test, EveryByteSurvivesTheRoundTrip) {
  const std::string bytes = AllBytes();
  const QString text = Cp1252::ToQString(bytes);
  // Every Windows-1252 character lies in the basic plane, so each byte becomes exactly one UTF-16
  // unit.
  ASSERT_EQ(text.size(), 256);

  std::string back;
  QString refusal;
  ASSERT_TRUE(Cp1252::FromQString(text, back, refusal)) << refusal.toStdString();
  EXPECT_EQ(back, bytes);
  EXPECT_TRUE(refusal.isEmpty());

  SecureString secret;
  ASSERT_TRUE(Cp1252::FromQString(text, secret, refusal));
  EXPECT_EQ(secret.view(), bytes);
}

// Covers identity below 0x80 and from 0xA0 up, the remapped 0x80 to 0x9F range, and the five
// unassigned bytes that keep their own C1 code point.
TEST(Cp1252Test, BytesMapToTheirWindowsCharacters) {
  struct Case {
    uint8_t byte;
    char16_t character;
  } cases[] = {
      {0x00, 0x0000},
      {0x0D, 0x000D},
      {0x41, u'A'},
      {0x7F, 0x007F},
      {0x80, 0x20AC},  // euro sign
      {0x82, 0x201A},
      {0x8A, 0x0160},
      {0x91, 0x2018},
      {0x96, 0x2013},
      {0x99, 0x2122},
      {0x9F, 0x0178},
      // unassigned bytes keep their own C1 control character
      {0x81, 0x0081},
      {0x8D, 0x008D},
      {0x8F, 0x008F},
      {0x90, 0x0090},
      {0x9D, 0x009D},
      {0xA0, 0x00A0},
      {0xE9, 0x00E9},
      {0xFF, 0x00FF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252::ToUnicode(c.byte), c.character) << "byte " << int(c.byte);
    uint8_t byte = 0;
    // Each case runs both ways, so the mapping must be one-to-one on these values.
    EXPECT_TRUE(Cp1252::FromUnicode(c.character, byte));
    EXPECT_EQ(byte, c.byte);
  }
}

// Each row gives the text and the fragment the refusal must contain. U+0080 is refused because
// byte 0x80 already means the euro sign. A character outside the basic plane is named as one code
// point, not as two surrogates. Where two characters are refused, only the first is named.
TEST(Cp1252Test, CharacterWithoutAByteIsRefusedAndNamed) {
  struct Case {
    const char* name;
    QString text;
    const char* named;  // what the refusal must name
  } cases[] = {
      {"Greek letter", QStringLiteral("abc\u03A9def"), "\"\u03A9\" (U+03A9)"},
      {"C1 control whose byte is the euro sign", QString(QChar(0x0080)), "U+0080"},
      {"character outside the basic plane, named once", QString::fromUcs4(U"x\U0001F600"), "(U+1F600)"},
      {"lone surrogate", QString(QChar(0xD800)), "U+D800"},
      {"first refused character wins", QStringLiteral("\u4E2D\u03A9"), "(U+4E2D)"},
  };
  for (const auto& c : cases) {
    // The output is preset so the test can see that a failure clears it, rather than leaving old
    // or partial bytes.
    std::string out = "left over";
    QString refusal;
    EXPECT_FALSE(Cp1252::FromQString(c.text, out, refusal)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
    EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.named))) << c.name << ": " << refusal.toStdString();

    SecureString secret("left over");
    EXPECT_FALSE(Cp1252::FromQString(c.text, secret, refusal)) << c.name;
    EXPECT_TRUE(secret.empty()) << c.name;
  }
}

// A printable character is quoted and followed by its code. An invisible one, such as the
// zero-width space U+200B, is named by its code alone.
TEST(Cp1252Test, RefusalIsASentenceForTheUser) {
  EXPECT_EQ(Cp1252::RefusalText(0x03A9).toStdString(),
            "The character \"\u03A9\" (U+03A9) cannot be stored.  Lockwell/PC keeps its text in the "
            "Windows-1252 character set; please use another character.");
  // An invisible character is named by its code alone.
  EXPECT_TRUE(Cp1252::RefusalText(0x200B).startsWith(QStringLiteral("The character U+200B cannot")));
}

// The command-line program cannot ask Qt which characters print; its own
// judgement must agree with the window's wherever Unicode has assigned the
// character, so both name a refused character the same way.
TEST(Cp1252Test, CommandLineQuotesARefusedCharacterWhenTheWindowDoes) {
  int mismatches = 0;
  // Walks every code point but stops after ten mismatches, to keep the failure output short.
  for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
    uint8_t byte = 0;
    // Storable characters are never refused, and unassigned ones are exempt from the agreement, so
    // both are skipped.
    if (Cp1252Codec::FromUnicode(c, byte) || QChar::category(c) == QChar::Other_NotAssigned) continue;
    const bool window = QChar::isPrint(c) && !QChar::isSpace(c);
    if (Cp1252Codec::QuotesInRefusal(c) != window) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << uint32_t(c) << ": the window "
                    << (window ? "quotes" : "does not quote") << " it";
    }
  }
}

TEST(Cp1252Test, PassphraseConvertsIntoTheWipingString) {
  SecureString passphrase;
  QString refusal;
  ASSERT_TRUE(Cp1252::FromQString(QStringLiteral("caf\u00E9 \u20AC5"), passphrase, refusal));
  // The literal is split because a hex escape is greedy: "\x805" would read as one escape for
  // 0x805 rather than byte 0x80 followed by '5'. é becomes 0xE9 and € becomes 0x80.
  EXPECT_EQ(passphrase.view(), std::string_view("caf\xE9 \x80"
                                                "5"));
}

}  // namespace
}  // namespace lockwell
