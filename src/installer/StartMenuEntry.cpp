/*
 * Finds the target path of a desktop entry. Target takes the first line that starts with "Exec="
 * or "URL=" anywhere in the text and unescapes its value. It then returns Exec's program, or a
 * file URL's decoded path. TargetOfFile reads the whole file and passes it to Target.
 */
#include "installer/StartMenuEntry.h"

#include <fstream>
#include <iterator>
#include <string_view>

namespace lockwell {

namespace {

// The escapes of a desktop entry's string values: \s \n \t \r \\.
std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A lone backslash at the end is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out.push_back(value[i]);
      continue;
    }
    switch (value[++i]) {
      case 's':
        out.push_back(' ');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case '\\':
        out.push_back('\\');
        break;
      // For example "\x" stays as the two characters.
      default:  // not an escape: kept as written
        out.push_back('\\');
        out.push_back(value[i]);
    }
  }
  return out;
}

// The program of Exec=: its first argument, quoted or not; "%" doubled,
// and inside quotes a backslash before " ` $ and \.
std::string ExecProgram(const std::string& exec) {
  std::string program;
  size_t i = 0;
  // A quoted program ends at the first unescaped quote: "\"/opt/my dir/lw\" %f" gives /opt/my
  // dir/lw. A backslash before any other character stays.
  if (!exec.empty() && exec[0] == '"') {
    for (i = 1; i < exec.size() && exec[i] != '"'; ++i) {
      char c = exec[i];
      if (c == '\\' && i + 1 < exec.size()) {
        const char next = exec[i + 1];
        if (next == '"' || next == '`' || next == '$' || next == '\\') c = exec[++i];
      }
      program.push_back(c);
    }
    if (i == exec.size()) return {};  // no closing quote
  } else {
    // Without quotes, the program runs up to the first space or tab, or is the whole value.
    program = exec.substr(0, exec.find_first_of(" \t"));
  }
  std::string undoubled;
  // Each "%%" becomes "%": "a%%b" gives "a%b".
  for (size_t j = 0; j < program.size(); ++j) {
    undoubled.push_back(program[j]);
    if (program[j] == '%' && j + 1 < program.size() && program[j + 1] == '%') ++j;
  }
  return undoubled;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A "file://" URL's path with its %XX escapes decoded; empty for any other
// URL or a broken escape.
std::string FileUrlPath(const std::string& url) {
  constexpr std::string_view kScheme = "file://";
  // A URL shorter than the scheme also fails the comparison.
  if (url.compare(0, kScheme.size(), kScheme) != 0) return {};
  std::string out;
  for (size_t i = kScheme.size(); i < url.size(); ++i) {
    if (url[i] != '%') {
      out.push_back(url[i]);
      continue;
    }
    // Two characters must follow a "%": a "%4" at the end gives an empty result.
    if (i + 2 >= url.size()) return {};
    const int high = HexDigit(url[i + 1]);
    const int low = HexDigit(url[i + 2]);
    if (high < 0 || low < 0) return {};
    // For example "%20" gives 2 * 16 + 0 = 32, a space.
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

}  // namespace

std::string StartMenuEntry::Target(const std::string& entryText) {
  size_t start = 0;
  while (start < entryText.size()) {
    size_t end = entryText.find('\n', start);
    if (end == std::string::npos) end = entryText.size();
    const std::string_view line(entryText.data() + start, end - start);
    // rfind(…, 0) == 0 is a prefix test, so the key must start the line with nothing before it.
    if (line.rfind("Exec=", 0) == 0) return ExecProgram(UnescapeValue(line.substr(5)));
    if (line.rfind("URL=", 0) == 0) return FileUrlPath(UnescapeValue(line.substr(4)));
    start = end + 1;
  }
  return {};
}

std::string StartMenuEntry::TargetOfFile(const std::string& entryPath) {
  std::ifstream in(entryPath, std::ios::binary);
  // An unreadable file gives the same empty result as an entry that names nothing.
  if (!in) return {};
  return Target(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace lockwell
