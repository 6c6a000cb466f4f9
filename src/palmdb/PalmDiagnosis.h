// PalmDiagnosis: the Palm layer's scan of a record file's bytes, over what
// the record-file scan (storage/RecordFileDiagnosis.h) could read: the
// category block and counters of the header area (PalmHeaderView.h) and
// the 25-byte prefix of every record (RecordPrefix.h).  Like the scan below
// it, it reports and never repairs: duplicate record IDs, which an open
// renumbers in memory, are only named here.
//
// Kinds (offset -> what it points at; "prefix" is a record's data start):
//   header-area-too-small        8   fewer than the 284 bytes of the Palm header
//   unterminated-category-name  name  16 bytes without a NUL
//   duplicate-category-name     name  the same name as an earlier slot (the
//                                      exact bytes up to the NUL, the rule a
//                                      rename or an add refuses a name by; an
//                                      unterminated name counts as its first
//                                      15 bytes, as an open cuts it)
//   record-too-short            slot  a record shorter than its prefix
//   bad-status              prefix+5  status above 3
//   bad-category           prefix+13  a live record in category > 15
//   unnamed-category       prefix+13  a live record in a slot without a name
//   duplicate-record-id         slot  a record ID (with its desktop flag) an
//                                      earlier record holds
//   deleted-count-mismatch   20+276   deletedCount is not the number of
//                                      records whose status is deleted (checked
//                                      only when every record could be read)
#pragma once

#include <optional>
#include <vector>

#include "palmdb/RecordPrefix.h"
#include "storage/DiagnosisFinding.h"
#include "storage/RecordFileDiagnosis.h"

namespace lockwell {

struct PalmDiagnosis {
  std::vector<DiagnosisFinding> findings;  // in file order
  // By record-file number (as RecordFileDiagnosis::records): the decoded
  // prefix of every Palm record that could be read; none for record 0.
  std::vector<std::optional<RecordPrefix>> prefixes;
};

PalmDiagnosis DiagnosePalmDatabase(const RecordFileDiagnosis& file);

}  // namespace lockwell
