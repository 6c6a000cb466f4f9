// The licence as the wizard shows it: long lines split as the 1024-byte
// buffer they are read through splits them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/LicenseText.h"
#include "support/TempDir.h"

namespace lockwell::testing {
namespace {

// The lines of a read licence (each ended by CR LF).
std::vector<std::string> ShownLines(const std::string& text) {
  // Splits a licence as ReadLicenseText returns it: every line, the last one included, must end in
  // CR LF. A tail without one is reported as a failure and dropped, so a bare LF never counts as a
  // line end here.
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    // Steps past the two bytes of CR LF, so an empty line ("\r\n\r\n") yields an empty string
    // rather than being skipped.
    start = end + 2;
  }
  return lines;
}

TEST(LicenseTextTest, LinesLongerThanTheBufferComeOutInPieces) {
  // 1023 characters is the longest piece shown whole. With one more character, as in a1023 + "z",
  // the line is shown as a1023 and then "z", and each further 1023 characters starts another
  // piece.
  const std::string a1022(1022, 'a'), a1023(1023, 'a'), b(1023, 'b'), c(1023, 'c');
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> shown;
  } cases[] = {
      {"short lines", "one\ntwo\n", {"one", "two"}},
      {"CR LF line ends and a last line without one", "one\r\ntwo\r\nthree", {"one", "two", "three"}},
      {"an empty line kept", "one\n\ntwo\n", {"one", "", "two"}},
      {"1022 characters", a1022 + "\n", {a1022}},
      {"1023 characters fill the buffer and stay whole", a1023 + "\n", {a1023}},
      {"1023 characters with CR LF", a1023 + "\r\n", {a1023}},
      {"1024 characters", a1023 + "z\n", {a1023, "z"}},
      {"exactly two buffers", a1023 + b + "\nnext\n", {a1023, b, "next"}},
      {"three pieces, the last short", a1023 + b + c + "end\r\n", {a1023, b, c, "end"}},
  };
  TempDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWhole(folder / "license.txt", c.file);
    EXPECT_EQ(ShownLines(ReadLicenseText(folder / "license.txt")), c.shown);
  }
  // A licence file that does not exist reads as an empty text, not as a failure.
  EXPECT_EQ(ReadLicenseText(folder / "missing.txt"), "");
}

}  // namespace
}  // namespace lockwell::testing
