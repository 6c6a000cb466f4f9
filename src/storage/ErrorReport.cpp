/*
 * Builds the error dialog's detail text by walking an ErrorList in order and appending labelled
 * lines for each record into a SecureString. The module line comes from ModuleName in the module
 * registry, and the code line is made by CodeText and SeverityWord. Source file and line are added
 * only for records that carry a line.
 */
#include "storage/ErrorReport.h"

#include <cstdio>
#include <string_view>

#include "storage/ErrorRecord.h"
#include "storage/ModuleRegistry.h"

namespace lockwell {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Keeps the text after the last backslash or slash, so "C:\src\db.cpp" and "src/db.cpp" both give
// "db.cpp", and a path with neither comes back whole. The view points into `path`, so it holds
// only while that string lives.
std::string_view FileName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

}  // namespace

const char* ErrorReport::SeverityWord(uint32_t code) {
  // The bits are tested from high to low, so a code with both bits 31 and 30 set, such as
  // 0xC0000001, reads " (Error)".
  if (code & SEVERITY_ERROR) return " (Error)";
  if (code & SEVERITY_WARNING) return " (Warning)";
  if (code & SEVERITY_INFORMATIONAL) return " (Informational)";
  return "";
}

std::string ErrorReport::CodeText(uint32_t code) {
  char digits[16];
  // "%08X" pads with zeros, so 0x5 becomes "00000005"; sixteen bytes leave room for the eight
  // digits and the terminating nul.
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(code));
  return digits;
}

SecureString ErrorReport::Build(const ErrorList& list) {
  SecureString report;
  for (const auto& record : list) {
    char number[16];
    report += "Module: ";
    report += ModuleName(record->ModuleId());
    report += kLineEnd;

    report += "Error Code: ";
    report += CodeText(record->Code());
    report += SeverityWord(record->Code());
    report += kLineEnd;

    // A line of 0 marks a record with no source position, so both the file and line lines are left
    // out.
    if (record->Line() != 0) {
      report += "Source File: ";
      report += FileName(record->SourceFile());
      report += kLineEnd;
      std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(record->Line()));
      report += "Line Number: ";
      report += number;
      report += kLineEnd;
    }

    report += "Error Detail: ";
    report += record->Detail();
    report += kLineEnd;
    report += kLineEnd;
  }
  return report;
}

}  // namespace lockwell
