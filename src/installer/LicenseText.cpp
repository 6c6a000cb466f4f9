#include "installer/LicenseText.h"

#include <fstream>

namespace lockwell {

std::string ReadLicenseText(const std::string& path) {
  constexpr std::size_t kPiece = kLicenseLineBuffer - 1;
  std::ifstream in(path, std::ios::binary);
  std::string text, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line of exactly 1023 characters fills the buffer and stays whole;
    // its line end does not become an empty line.
    std::size_t start = 0;
    do {
      text.append(line, start, kPiece);
      text += "\r\n";
      start += kPiece;
    } while (start < line.size());
  }
  return text;
}

}  // namespace lockwell
