/*
 * Escapes text for freedesktop desktop entry files: string values and single Exec arguments.
 */
#include "platform/DesktopEntryText.h"

namespace lockwell::DesktopEntryText {

std::string EscapeValue(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        // Only a blank at index 0 is escaped, so two leading spaces become \s followed by a plain
        // space.
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string ExecArgument(const std::string& argument) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  // An argument without any reserved character, such as /usr/bin/app, is copied without quotes.
  const bool quoted = argument.find_first_of(reserved) != std::string::npos;
  std::string out;
  if (quoted) out.push_back('"');
  for (const char c : argument) {
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) out.push_back('\\');
    out.push_back(c);
    // The percent sign is doubled whether or not the argument is quoted, so 50% becomes 50%%.
    if (c == '%') out.push_back('%');
  }
  if (quoted) out.push_back('"');
  return out;
}

}  // namespace lockwell::DesktopEntryText
