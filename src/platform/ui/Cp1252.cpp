#include "platform/ui/Cp1252.h"

#include <QChar>
#include <type_traits>

#include "platform/Cp1252Codec.h"

namespace lockwell {
namespace {

// The code point that starts at `i`: a surrogate pair counts as one
// character, a lone surrogate as itself.
char32_t CodePointAt(const QString& text, qsizetype i) {
  const char16_t unit = text[i].unicode();
  if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    return QChar::surrogateToUcs4(unit, text[i + 1].unicode());
  }
  return unit;
}

template <typename Bytes>
bool Convert(const QString& text, Bytes& out, QString& refusal) {
  out.clear();
  refusal.clear();
  out.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    uint8_t byte = 0;
    if (!Cp1252::FromUnicode(text[i].unicode(), byte)) {
      refusal = Cp1252::RefusalText(CodePointAt(text, i));
      // The bytes converted so far are part of a secret when `out` is one.
      if constexpr (std::is_same_v<Bytes, SecureString>) {
        out.wipe();
      } else {
        out.clear();
      }
      return false;
    }
    out.push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace

// Every Windows-1252 character is in the basic plane, so it fits one unit.
char16_t Cp1252::ToUnicode(uint8_t byte) { return static_cast<char16_t>(Cp1252Codec::ToUnicode(byte)); }

bool Cp1252::FromUnicode(char16_t unit, uint8_t& byte) { return Cp1252Codec::FromUnicode(unit, byte); }

QString Cp1252::ToQString(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* units = text.data();
  for (size_t i = 0; i < bytes.size(); ++i) {
    units[i] = QChar(ToUnicode(static_cast<uint8_t>(bytes[i])));
  }
  return text;
}

bool Cp1252::FromQString(const QString& text, std::string& out, QString& refusal) {
  return Convert(text, out, refusal);
}

bool Cp1252::FromQString(const QString& text, SecureString& out, QString& refusal) {
  return Convert(text, out, refusal);
}

QString Cp1252::RefusalText(char32_t character) {
  // Qt knows which characters Unicode has assigned; the sentence is the
  // codec's, so the window and the command-line program say the same.
  const bool quoted = QChar::isPrint(character) && !QChar::isSpace(character);
  return QString::fromStdString(Cp1252Codec::RefusalText(character, quoted));
}

}  // namespace lockwell
