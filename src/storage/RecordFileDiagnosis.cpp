/*
 * Scans a record file's raw bytes without trusting any field. It reads the 20-byte header, derives
 * the data range and the live index block, and checks each index entry's pointer and then its slot
 * header. Every fault becomes a DiagnosisFinding through Add, and the scan carries on where it
 * can. Scan's fields hold the header values read by Run, which ScanIndexBlock, ScanRecords and the
 * check methods then share. Sound slots are collected as extents so that overlaps can be found in
 * one sorted pass. The findings are finally ordered by file offset.
 */
#include "storage/RecordFileDiagnosis.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "storage/DatabaseFileImage.h"

namespace lockwell {

using namespace record_file;

namespace {

// REQUIRES: offset + 4 <= file.size().
uint32_t WordAt(std::string_view file, uint64_t offset) { return LoadLE32(file.data() + offset); }

// Decimal text for the numbers in finding messages.
std::string Number(uint64_t value) { return std::to_string(value); }

// A slot whose size keeps it inside the data and the file.
struct Extent {
  // Offset of the slot header.
  uint64_t start;
  // One past the slot's last byte (start + size). It is set only once the size has been checked
  // against dataEnd and the file's end.
  uint64_t end;
  // The index entry that first named this slot.
  uint32_t record;
};

// Holds one pass over `file_`. Run must be called at most once, because it moves `result_` out.
class Scan {
 public:
  explicit Scan(std::string_view file) : file_(file), length_(file.size()) {}

  RecordFileDiagnosis Run() {
    // Shorter than the header, no field can be read, so this is the only finding.
    if (length_ < kFileHeaderSize) {
      Add("file-header-cut-short", 0, std::nullopt,
          "the file holds " + Number(length_) + " bytes, fewer than the 20 of its header");
      return std::move(result_);
    }
    // A wrong magic number is reported, but the scan still reads the rest of the header.
    if (std::memcmp(file_.data(), kMagic, sizeof kMagic) != 0)
      Add("bad-magic", 0, std::nullopt, "the file does not start with the record file's magic number");
    headerSize_ = WordAt(file_, kHeaderSizeField);
    index_ = WordAt(file_, kIndexPointerField);
    dataEnd_ = WordAt(file_, kDataEndField);
    result_.headerSize = headerSize_;
    result_.indexBlockOffset = static_cast<uint32_t>(index_);
    // Example: headerSize 100 gives data starting at 120. dataStart_ is 64-bit, so a huge
    // headerSize cannot wrap.
    dataStart_ = kFileHeaderSize + headerSize_;
    // What the data may be read up to: dataEnd, or the file's end when the
    // file is cut short.
    limit_ = std::min<uint64_t>(dataEnd_, length_);
    // Example: dataEnd 5000 in a 4000-byte file gives limit_ 4000 and this finding.
    if (dataEnd_ > length_)
      Add("data-end-past-file", kDataEndField, std::nullopt,
          "dataEnd " + Number(dataEnd_) + " lies past the end of the file (" + Number(length_) + " bytes)");
    // Compared with limit_, so a header area running past either dataEnd or the file's end is
    // reported once.
    if (dataStart_ > limit_) {
      Add("header-area-outside-data", kHeaderSizeField, std::nullopt,
          "the header area of " + Number(headerSize_) + " bytes reaches past the end of the data");
    }
    // The whole header area then lies in the file, so the substring is never cut short.
    if (dataStart_ <= length_) {
      result_.headerAreaReadable = true;
      result_.headerArea = file_.substr(kFileHeaderSize, headerSize_);
    }
    // Without a usable index block no entry is read, and `records` stays empty.
    if (ScanIndexBlock()) ScanRecords();
    // Stable, so findings at the same offset keep the order in which they were added.
    std::stable_sort(
        result_.findings.begin(), result_.findings.end(),
        [](const DiagnosisFinding& a, const DiagnosisFinding& b) { return a.offset < b.offset; });
    return std::move(result_);
  }

 private:
  void Add(const char* kind, uint64_t offset, std::optional<uint32_t> record, std::string text) {
    DiagnosisFinding finding;
    finding.kind = kind;
    finding.offset = offset;
    finding.record = record;
    finding.text = std::move(text);
    result_.findings.push_back(std::move(finding));
  }

  // Reads the live index block's header; false when it cannot be trusted
  // enough to read its entries.
  bool ScanIndexBlock() {
    // The index header must lie wholly in [dataStart_, dataEnd_). If it does not, nothing past it
    // is trusted.
    if (index_ < dataStart_ || index_ + kIndexHeaderSize > dataEnd_) {
      Add("index-block-outside-data", kIndexPointerField, std::nullopt,
          "the index block at " + Number(index_) + " lies outside the data (" + Number(dataStart_) + " to " +
              Number(dataEnd_) + ")");
      return false;
    }
    // Reached only when dataEnd_ exceeds the file's length, so that finding has already been
    // added.
    if (index_ + kIndexHeaderSize > length_) return false;  // data-end-past-file says why
    capacity_ = WordAt(file_, index_);
    const uint32_t flags = WordAt(file_, index_ + kFlagsInBlock);
    count_ = WordAt(file_, index_ + 8);
    // capacity_ is widened to 64 bits before multiplying, so a huge capacity cannot wrap the end
    // offset.
    indexEnd_ = index_ + kIndexHeaderSize + 4ull * capacity_;
    if (flags != 0)
      Add("index-block-dead", index_ + kFlagsInBlock, std::nullopt,
          "the live index block is flagged as replaced (flags " + Number(flags) + ")");
    if (indexEnd_ > dataEnd_)
      Add("index-block-past-data-end", index_, std::nullopt,
          "the index block's capacity of " + Number(capacity_) + " reaches past the end of the data");
    if (count_ > capacity_)
      Add("count-over-capacity", index_ + 8, std::nullopt,
          "the index block holds " + Number(count_) + " records but has room for " + Number(capacity_));
    result_.indexRead = true;
    result_.count = count_;
    return true;
  }

  void ScanRecords() {
    // Example: count 10 with capacity 6 reads at most 6 entries.
    const uint64_t entries = std::min(count_, capacity_);
    std::map<uint64_t, uint32_t> firstBySlot;  // slot offset -> first record naming it
    std::vector<Extent> extents;
    for (uint32_t record = 0; record < entries; ++record) {
      const uint64_t at = index_ + kIndexHeaderSize + 4ull * record;
      if (at + 4 > length_) break;  // the rest of the index is not in the file
      RecordSlotView view;
      view.offset = WordAt(file_, at);
      // A count above capacity is not trusted: the entries end at the first
      // unused one, which a written block holds as zero.
      if (count_ > capacity_ && view.offset == 0) break;
      const uint64_t slot = view.offset;
      Extent extent{slot, 0, record};
      bool readable = false;
      // The slot header is read only after CheckPointer has confirmed that its 8 bytes lie inside
      // the data and the file.
      if (CheckPointer(at, slot, record) && CheckSlot(slot, record, extent, readable)) {
        // firstBySlot holds only slots whose size proved sound, so a later entry naming the same
        // slot is reported and not made readable.
        auto [first, isNew] = firstBySlot.emplace(slot, record);
        if (!isNew) {
          Add("shared-slot", slot, record,
              "record " + Number(record) + " names the slot of record " + Number(first->second));
        } else {
          // Each slot's extent is recorded once, even when its flags make it unreadable, so dead
          // slots still take part in the overlap check.
          extents.push_back(extent);
          view.readable = readable;
          // The data runs from after the 8-byte header to the slot's end.
          if (readable) view.data = file_.substr(slot + kSlotHeaderSize, extent.end - slot - kSlotHeaderSize);
        }
      }
      // Every entry read gets a view, in record order. A rejected entry keeps readable false and
      // empty data.
      result_.records.push_back(view);
    }
    FindOverlaps(extents);
  }

  // False when the pointer does not lead to a slot header that can be read.
  bool CheckPointer(uint64_t at, uint64_t slot, uint32_t record) {
    // The checks run in this order and stop at the first one failing, so each pointer yields at
    // most one pointer finding.
    if (slot < dataStart_) {
      Add("pointer-into-header", at, record,
          "record " + Number(record) + " points at " + Number(slot) +
              ", inside the file header or header area");
      return false;
    }
    if (slot + kSlotHeaderSize > dataEnd_) {
      Add("pointer-past-data-end", at, record,
          "record " + Number(record) + " points at " + Number(slot) + ", past the end of the data");
      return false;
    }
    // Two ranges overlap: the 8-byte slot header [slot, slot+8) and the index block [index_,
    // indexEnd_).
    if (slot < indexEnd_ && slot + kSlotHeaderSize > index_) {
      Add("pointer-into-index", at, record,
          "record " + Number(record) + " points at " + Number(slot) + ", inside the live index block");
      return false;
    }
    if (slot + kSlotHeaderSize > length_) {
      Add("pointer-past-file-end", at, record,
          "record " + Number(record) + " points at " + Number(slot) + ", past the end of the file");
      return false;
    }
    return true;
  }

  // Checks the slot header; false when the slot's size does not keep it
  // inside the data.  Otherwise sets the extent's end, and `readable` when
  // nothing else is wrong with the slot either.
  bool CheckSlot(uint64_t slot, uint32_t record, Extent& extent, bool& readable) {
    // In range because CheckPointer has confirmed slot + 8 <= length_.
    const uint32_t size = WordAt(file_, slot);
    const uint32_t flags = WordAt(file_, slot + kFlagsInBlock);
    const std::string what = "record " + Number(record) + "'s slot";
    bool sound = true;
    // The size checks form an else-if chain, so a slot gets at most one size finding.
    if (size < kSlotHeaderSize) {
      Add("slot-too-small", slot, record,
          what + " has size " + Number(size) + ", less than its own 8-byte header");
      sound = false;
    } else if (slot + size > dataEnd_) {
      Add("slot-past-data-end", slot, record,
          what + " of " + Number(size) + " bytes reaches past the end of the data");
      sound = false;
    } else if (slot + size > length_) {
      Add("slot-past-file-end", slot, record,
          what + " of " + Number(size) + " bytes reaches past the end of the file");
      sound = false;
    }
    readable = sound;
    // Flags are checked even when the size is unsound, so a slot can get both a size finding and a
    // flag finding.
    if (flags == kDead) {
      Add("dead-slot-referenced", slot + kFlagsInBlock, record, what + " is flagged dead (deleted or moved)");
      readable = false;
    } else if (flags != 0) {
      Add("bad-slot-flags", slot + kFlagsInBlock, record,
          what + " has flags " + Number(flags) + " (0 or 1 expected)");
      readable = false;
    }
    if (!sound) return false;
    extent.end = slot + size;
    // The same interval test as for pointers, now across the slot's whole extent.
    if (slot < indexEnd_ && extent.end > index_) {
      Add("slot-overlaps-index", slot, record,
          what + " of " + Number(size) + " bytes covers part of the live index block");
      readable = false;
    }
    return true;
  }

  void FindOverlaps(std::vector<Extent>& extents) {
    // Sorted by start, with ties broken by record, so the findings come out in a fixed order.
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) {
      return a.start != b.start ? a.start < b.start : a.record < b.record;
    });
    // Points into `extents`, which the loop never changes.
    const Extent* reach = nullptr;  // of the slots so far, the one ending last
    for (const Extent& extent : extents) {
      // Example: A [100,150), B [120,130), C [140,160). B starts inside A, and reach stays on A
      // because 130 < 150. C at 140 is then reported against A.
      if (reach != nullptr && extent.start < reach->end) {
        Add("overlapping-slots", extent.start, extent.record,
            "record " + Number(extent.record) + "'s slot starts inside record " + Number(reach->record) +
                "'s slot at " + Number(reach->start));
      }
      // Moves only when the new slot ends later, so reach always marks the furthest end so far.
      if (reach == nullptr || extent.end > reach->end) reach = &extent;
    }
  }

  std::string_view file_;
  uint64_t length_;
  uint64_t headerSize_ = 0;
  uint64_t index_ = 0;
  uint64_t dataEnd_ = 0;
  uint64_t dataStart_ = 0;
  // Used only to test whether the header area fits.
  uint64_t limit_ = 0;
  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
  // One past the live index block's last entry, as its capacity gives it. It is set in
  // ScanIndexBlock.
  uint64_t indexEnd_ = 0;
  RecordFileDiagnosis result_;
};

}  // namespace

RecordFileDiagnosis DiagnoseRecordFile(std::string_view file) { return Scan(file).Run(); }

}  // namespace lockwell
