// RecordFileDiagnosis: a structural scan of a record file's raw bytes (the
// layout is at the top of DatabaseFile.h), for `lockwell check`.
//
// Unlike an open, the scan does not stop at the first fault and repairs
// nothing: it lists every fault it can reach, each with a stable kind key,
// the file offset where it lies and the record concerned, and gives back
// the bytes of every record whose slot is sound enough to read, so the
// layers above can look inside them.  It never fails: a file too damaged to
// scan further simply yields fewer records.
//
// Kinds (offset -> what it points at):
//   file-header-cut-short      0  the file is shorter than its 20-byte header
//   bad-magic                  0  the magic number is not the record file's
//   data-end-past-file        16  dataEnd lies past the file's end
//   header-area-outside-data   8  20 + headerSize lies past dataEnd or the file
//   index-block-outside-data  12  the live index block's header lies outside
//                                 [20 + headerSize, dataEnd)
//   index-block-dead        I+4  the live index block is flagged replaced
//   index-block-past-data-end  I  its capacity reaches past dataEnd
//   count-over-capacity      I+8  count > capacity
//   pointer-into-header      ptr  a record pointer below 20 + headerSize
//   pointer-past-data-end    ptr  a slot header that would pass dataEnd
//   pointer-into-index       ptr  a slot header inside the live index block
//   pointer-past-file-end    ptr  a slot header past the end of a cut file
//   slot-too-small          slot  size < 8
//   slot-past-data-end      slot  the slot reaches past dataEnd
//   slot-past-file-end      slot  the slot reaches past the end of a cut file
//   slot-overlaps-index     slot  the slot covers part of the live index block
//   dead-slot-referenced  slot+4  the slot is flagged dead (1)
//   bad-slot-flags        slot+4  flags neither 0 nor 1
//   shared-slot             slot  a second index entry names the same slot
//   overlapping-slots       slot  the slot starts inside an earlier slot
// (I: indexBlockOffset; ptr: the pointer's place in the index block; slot:
// the slot's offset.)  Every pointer and slot finding names its record.
//
// Only offsets below 2^32 can be named by the file's own fields, so a caller
// may hand in just the first 4 GiB of a longer file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "storage/DiagnosisFinding.h"

namespace lockwell {

// One index entry of the live index block, by record number.
struct RecordSlotView {
  uint32_t offset = 0;    // the slot's offset as the index gives it
  bool readable = false;  // `data` holds the record's bytes
  std::string_view data;  // the slot's data (after its 8-byte header)
};

struct RecordFileDiagnosis {
  std::vector<DiagnosisFinding> findings;  // in file order
  uint32_t headerSize = 0;                 // as the file header says
  uint32_t indexBlockOffset = 0;
  // The header area, when it lies inside the file.
  bool headerAreaReadable = false;
  std::string_view headerArea;
  // The live index block could be read; `count` is its count field.
  bool indexRead = false;
  uint32_t count = 0;
  // One entry per index entry that could be read (at most count and at
  // most capacity of them; with a count above capacity, those before the
  // first unused, zero, entry), by record number.  A slot that is shared (all
  // but its first entry), flagged dead, overlaps the index or reaches
  // outside the data is not readable.
  std::vector<RecordSlotView> records;
};

// Scans `file`, the whole file's bytes.  The views in the result point into
// `file`.  REQUIRES: `file` outlives the result.
RecordFileDiagnosis DiagnoseRecordFile(std::string_view file);

}  // namespace lockwell
