// Helpers shared by the record file tests: a scratch folder, raw access to
// the bytes of a file, and checks of the error list.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/DatabaseFile.h"
#include "storage/ErrorList.h"
#include "support/FileBytes.h"
#include "support/LittleEndian.h"
#include "support/TempDir.h"

namespace lockwell::testing {

// The sample database of the corruption tests: MakeDatabase(path,
// kSampleRecords, 4) makes a header area of 4 bytes, then the index block
// and three records.
//   0 magic   8 H=4   12 index=24   16 dataEnd=586   20 header area
//   24 capacity 128   28 flags   32 count 3   36 offsets 548, 561, 573
//   548 "alpha" (size 13)   561 "beta" (size 12)   573 "gamma" (size 13)
namespace sample {
inline const std::vector<std::string> kSampleRecords = {"alpha", "beta", "gamma"};
constexpr uint32_t kIndex = 24;
constexpr uint32_t kOffsets = kIndex + 12;
constexpr uint32_t kSlot0 = 548, kSlot1 = 561, kSlot2 = 573, kDataEnd = 586;
}  // namespace sample

// Overwrites the word at `offset` of the file at `path`.
inline void CorruptWord(const std::string& path, size_t offset, uint32_t value) {
  std::string bytes = ReadWhole(path);
  PutWordAt(bytes, offset, value);
  WriteWhole(path, bytes);
}

inline void Truncate(const std::string& path, size_t length) { std::filesystem::resize_file(path, length); }

// True when `errors` holds a record of the record file's module with `code`
// whose text starts with `text`.
inline ::testing::AssertionResult HasError(const ErrorList& errors, uint32_t code, const std::string& text) {
  for (const auto& record : errors)
    if (record->ModuleId() == DatabaseFile::ModuleId() && record->Code() == code &&
        record->Detail().compare(0, text.size(), text) == 0)
      return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "no " << std::hex << code << " \"" << text << "...\" in: " << errors.Summary();
}

// Equality of two byte strings that reports where they part, not the bytes.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << ", first difference at offset " << at;
}

// Creates a database with header size `headerSize` holding `records`, and
// closes it.
// Writes the file the way the conduit lays one out: the header area, the
// index block (capacity 128, doubled until the records fit), then the
// records in order.
inline void MakeDatabase(const std::string& path, const std::vector<std::string>& records,
                         uint32_t headerSize = 0) {
  uint32_t capacity = 128;
  while (capacity < records.size()) capacity *= 2;
  const uint32_t index = 20 + headerSize;
  uint32_t offset = index + 12 + 4 * capacity;
  std::string slots, offsets;
  for (const std::string& record : records) {
    offsets += Le32(offset);
    slots += Le32(static_cast<uint32_t>(8 + record.size())) + Le32(0);
    slots += record;
    offset += static_cast<uint32_t>(8 + record.size());
  }
  std::string file("\x8D\x31\x0B\xDC\x3C\xE7\x7B\x0A", 8);
  file += Le32(headerSize) + Le32(index) + Le32(offset);
  file.append(headerSize, '\0');
  file += Le32(capacity) + Le32(0) + Le32(static_cast<uint32_t>(records.size()));
  file += offsets;
  file.append(4 * (capacity - records.size()), '\0');
  file += slots;
  WriteWhole(path, file);
}

// Every record of an open database, in order; fails the test on an error.
inline std::vector<std::string> AllRecords(DatabaseFile& db) {
  ErrorList errors;
  uint32_t count = 0;
  EXPECT_TRUE(db.GetRecordCount(errors, count)) << errors.Summary();
  std::vector<std::string> records(count);
  for (uint32_t i = 0; i < count; ++i) EXPECT_TRUE(db.ReadRecord(errors, i, records[i])) << errors.Summary();
  return records;
}

// Opens `path`, reads every record and closes it again.
inline std::vector<std::string> RecordsOnDisk(const std::string& path) {
  ErrorList errors;
  uint32_t headerSize = 0;
  DatabaseFile db(errors, path, DatabaseFile::kOpenExisting, headerSize);
  EXPECT_TRUE(db.IsOpen()) << errors.Summary();
  if (!db.IsOpen()) return {};
  return AllRecords(db);
}

}  // namespace lockwell::testing
