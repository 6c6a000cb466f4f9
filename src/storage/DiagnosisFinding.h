// One fault a diagnosis of a database file found in its bytes.  Each layer's
// scan (RecordFileDiagnosis, PalmDiagnosis, VaultDiagnosis) reports in this
// form, so the command-line check lists them all alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lockwell {

struct DiagnosisFinding {
  // A stable key naming the kind of fault ("shared-slot", "bad-status", ...);
  // scripts match on it, so a key never changes its meaning.
  std::string kind;
  // Where in the file the fault lies: the field, pointer or slot at fault.
  uint64_t offset = 0;
  // The record-file number of the record concerned (record 0 holds the
  // preferences; record p + 1 the account at position p), when there is one.
  std::optional<uint32_t> record;
  // The record's ID and its desktop flag, when its prefix could be read.
  std::optional<uint32_t> recordId;
  bool desktopId = false;
  // What is wrong, in words.  It may quote bytes of the file (a category
  // name), which are not escaped here.
  std::string text;
};

}  // namespace lockwell
