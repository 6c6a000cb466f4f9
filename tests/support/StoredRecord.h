// One record as the file stores it and the conduit reads it: the prefix
// fields and the payload, not decrypted.  Tests compare lists of them with
// what they expect the next HotSync to find.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "palmdb/PalmDatabase.h"
#include "palmdb/PalmDatabaseRecord.h"
#include "storage/ErrorList.h"

namespace lockwell::testing {

struct StoredRecord {
  uint32_t recordId = 0;
  bool desktopId = false;
  uint32_t status = 0;
  uint32_t flags = 0;
  uint32_t category = 0;
  std::string payload;

  bool operator==(const StoredRecord&) const = default;
};

// A payload of plain text is shown as text, an encrypted one by its size.
inline std::ostream& operator<<(std::ostream& out, const StoredRecord& r) {
  out << "{id " << r.recordId << (r.desktopId ? "d" : "h") << ", status " << r.status << ", flags " << r.flags
      << ", category " << r.category << ", payload ";
  bool text = true;
  for (unsigned char c : r.payload) text = text && std::isprint(c);
  if (text) return out << "\"" << r.payload << "\"}";
  return out << r.payload.size() << " bytes}";
}

// What `record` holds, read through its getters.
inline StoredRecord ReadStoredRecord(PalmDatabaseRecord& record) {
  ErrorList errors;
  StoredRecord stored;
  record.GetRecordId(errors, stored.recordId, stored.desktopId);
  record.GetStatus(errors, stored.status);
  record.GetSyncFlags(errors, stored.flags);
  record.GetCategory(errors, stored.category);
  record.GetPayload(errors, stored.payload);
  return stored;
}

// Every record of `db` in file order, deleted ones included.  A failed read
// fails the test and leaves its reason in `errors`.
inline std::vector<StoredRecord> ReadStoredRecords(ErrorList& errors, PalmDatabase& db) {
  std::vector<StoredRecord> all;
  uint32_t count = 0;
  EXPECT_TRUE(db.GetRecordCount(errors, true, count)) << errors.Summary();
  for (uint32_t p = 0; p < count; ++p) {
    PalmDatabaseRecord record(&db);
    EXPECT_TRUE(db.ReadRecordAt(errors, p, record)) << errors.Summary();
    all.push_back(ReadStoredRecord(record));
  }
  return all;
}

}  // namespace lockwell::testing
