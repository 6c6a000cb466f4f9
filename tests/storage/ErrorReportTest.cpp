/*
 * Checks the detail text ErrorReport::Build makes from a list of one ErrorRecord: CRLF-ended lines
 * for the module, the code as eight upper-case hex digits with a severity word, the file's bare
 * name and the line only when the line is not zero, then the detail and an empty line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "storage/ErrorList.h"
#include "storage/ErrorRecord.h"
#include "storage/ErrorReport.h"
#include "storage/ModuleRegistry.h"

namespace lockwell {
namespace {

// The error dialog's detail text; the dialog's own tests show it in the
// window.
class ErrorReportTest : public testing::Test {
 protected:
  // The report of one record with `code`, line and file.
  static std::string ReportOf(uint32_t code, uint32_t line = 0, const std::string& file = {}) {
    ErrorList list;
    list.Append(std::make_unique<ErrorRecord>(module_, code, "text", line, file));
    // The string is copied out of the built report, which is a temporary that ends with this
    // statement.
    return std::string(ErrorReport::Build(list).view());
  }

  // Registered once for the fixture type and shared by every case, so each expected report has the
  // same module line.
  static inline int32_t module_ = RegisterModule("Tallmark Test Module");
};

TEST_F(ErrorReportTest, CodeIsEightHexDigitsWithItsSeverityWord) {
  // The expected word follows the top three bits, highest first: bit 31 gives Error, else bit 30
  // Warning, else bit 29 Informational, and none leaves the word off.
  struct Case {
    uint32_t code;
    const char* line;
  } cases[] = {
      {0x80020005u, "Error Code: 80020005 (Error)"},
      {0xC0010000u, "Error Code: C0010000 (Error)"},  // error outranks warning
      {0x40010002u, "Error Code: 40010002 (Warning)"},
      {0x60010000u, "Error Code: 60010000 (Warning)"},  // warning outranks informational
      {0x20010000u, "Error Code: 20010000 (Informational)"},
      {0x00010000u, "Error Code: 00010000"},
      {0x0000000Au, "Error Code: 0000000A"},
  };
  for (const auto& c : cases) {
    const std::string report = ReportOf(c.code);
    // Framing the line with CRLF on both sides makes it match a whole line, not a prefix such as
    // the code without its word.
    EXPECT_NE(report.find(std::string("\r\n") + c.line + "\r\n"), std::string::npos) << report;
  }
}

// The file name is cut after its last / or \, so a path ending in a backslash shows an empty name,
// and the largest uint32_t line prints as an unsigned number.
TEST_F(ErrorReportTest, SourcePositionOnlyWhenLineIsNotZero) {
  struct Case {
    uint32_t line;
    const char* file;
    const char* shown;  // expected lines between the code and the detail
  } cases[] = {
      {0, "C:\\src\\vault\\Record.cpp", ""},
      {42, "C:\\src\\vault\\Record.cpp", "Source File: Record.cpp\r\nLine Number: 42\r\n"},
      {7, "src/palmdb/PalmDatabase.cpp", "Source File: PalmDatabase.cpp\r\nLine Number: 7\r\n"},
      {4294967295u, "Plain.cpp", "Source File: Plain.cpp\r\nLine Number: 4294967295\r\n"},
      {3, "dir\\", "Source File: \r\nLine Number: 3\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReportOf(0x80010000u, c.line, c.file), std::string("Module: Tallmark Test Module\r\n"
                                                                 "Error Code: 80010000 (Error)\r\n") +
                                                         c.shown + "Error Detail: text\r\n\r\n")
        << c.line << " " << c.file;
  }
}

}  // namespace
}  // namespace lockwell
