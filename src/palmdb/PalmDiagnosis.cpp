/*
 * Checks the Palm-level contents of a record file the record-file scan has already read, and
 * returns findings sorted by file offset plus the decoded prefix of each readable record. Run must
 * call ScanHeader before ScanRecords, because the record checks for unnamed categories and the
 * deleted count rely on named_, header_ and headerRead_, which the header pass fills. Add appends
 * findings in the order they are found, and the final stable sort orders them by offset while
 * keeping that order where offsets are equal. Nothing in the file is changed.
 */
#include "palmdb/PalmDiagnosis.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "palmdb/PalmDatabaseRecord.h"
#include "palmdb/PalmHeaderView.h"
#include "palmdb/RecordKey.h"

namespace lockwell {
namespace {

constexpr uint64_t kHeaderAreaStart = 20;  // the record file's header area

std::string Number(uint64_t value) { return std::to_string(value); }

std::string Describe(const RecordKey& key) {
  return std::string(key.desktopId ? "desktop" : "handheld") + " record ID " + Number(key.recordId);
}

class Scan {
 public:
  explicit Scan(const RecordFileDiagnosis& file) : file_(file) {}

  PalmDiagnosis Run() {
    ScanHeader();
    ScanRecords();
    std::stable_sort(
        result_.findings.begin(), result_.findings.end(),
        [](const DiagnosisFinding& a, const DiagnosisFinding& b) { return a.offset < b.offset; });
    return std::move(result_);
  }

 private:
  // Returns the new finding by reference so AddForRecord can fill in the record fields; the
  // reference is only valid until the next emplace_back.
  DiagnosisFinding& Add(const char* kind, uint64_t offset, std::string text) {
    DiagnosisFinding& finding = result_.findings.emplace_back();
    finding.kind = kind;
    finding.offset = offset;
    finding.text = std::move(text);
    return finding;
  }
  // A null prefix, used for a record too short to decode, leaves recordId and desktopId at their
  // defaults; only the record number is set.
  void AddForRecord(const char* kind, uint64_t offset, uint32_t number, const RecordPrefix* prefix,
                    std::string text) {
    DiagnosisFinding& finding = Add(kind, offset, std::move(text));
    finding.record = number;
    if (prefix != nullptr) {
      finding.recordId = prefix->recordId;
      finding.desktopId = prefix->desktopId;
    }
  }

  void ScanHeader() {
    if (!file_.headerAreaReadable) return;  // the record-file scan said why
    if (file_.headerArea.size() < PalmHeaderView::kSize) {
      Add("header-area-too-small", 8,
          "the header area holds " + Number(file_.headerArea.size()) + " bytes, fewer than the " +
              Number(PalmHeaderView::kSize) + " of the category block and counters");
      return;
    }
    header_ = file_.headerArea;
    const ConstPalmHeaderView view(header_);
    for (uint32_t i = 0; i < kCategoryCount; ++i) {
      // File offset of the name slot: with 16-byte slots, category 3 sits at 20 + 2 + 48 = 70.
      const uint64_t at = kHeaderAreaStart + PalmHeaderView::kLabelsOffset + kCategoryNameSize * i;
      std::string name = view.CategoryName(i);
      // CategoryName stops after 16 bytes when the slot has no NUL, so here name holds all 16, and
      // it is cut to 15 before the duplicate check.
      if (!view.CategoryNameTerminated(i)) {
        Add("unterminated-category-name", at,
            "category " + Number(i) + "'s name \"" + name + "\" fills its 16 bytes without an ending NUL");
        name.resize(kCategoryNameSize - 1);  // as an open cuts it
      }
      // A slot counts as named when its first byte is not NUL; unnamed slots are never compared,
      // and named_ guards every lookup in names_.
      named_[i] = view.HasCategoryName(i);
      if (!named_[i]) continue;
      // Only earlier slots are compared, and the loop stops at the first match, so three slots
      // sharing a name give two findings, both naming the first slot.
      for (uint32_t j = 0; j < i; ++j) {
        if (named_[j] && names_[j] == name) {
          Add("duplicate-category-name", at,
              "category " + Number(i) + " has the name \"" + name + "\" of category " + Number(j));
          break;
        }
      }
      names_[i] = std::move(name);
    }
    // Set only after the whole pass, so a header area that is too small or unreadable turns off
    // the unnamed-category and deleted-count checks.
    headerRead_ = true;
  }

  void ScanRecords() {
    const std::vector<RecordSlotView>& records = file_.records;
    result_.prefixes.resize(records.size());
    std::map<RecordKey, uint32_t> firstByKey;
    uint32_t deleted = 0;
    // The deleted count is compared only when the index was read, the slot count matches, and
    // every record below is readable and decodes.
    bool allRead = file_.indexRead && records.size() == file_.count;
    for (uint32_t number = 1; number < records.size(); ++number) {
      const RecordSlotView& slot = records[number];
      if (!slot.readable) {
        allRead = false;
        continue;
      }
      RecordPrefix prefix;
      if (!RecordPrefix::Decode(slot.data, prefix)) {
        AddForRecord("record-too-short", slot.offset, number, nullptr,
                     "record " + Number(number) + " holds " + Number(slot.data.size()) +
                         " bytes, fewer than the " + Number(RecordPrefix::kSize) + " of its prefix");
        allRead = false;
        continue;
      }
      result_.prefixes[number] = prefix;
      const uint64_t start = uint64_t{slot.offset} + 8;  // after the slot header
      // A status above STATUS_NEW is reported, but the record still goes through the category and
      // duplicate-ID checks below.
      if (prefix.status > PalmDatabaseRecord::STATUS_NEW) {
        AddForRecord(
            "bad-status", start + RecordPrefix::kStatusOffset, number, &prefix,
            "record " + Number(number) + " has status " + Number(prefix.status) + " (0 to 3 expected)");
      }
      // Deleted records are counted and skip the category checks, but they still take part in the
      // duplicate-ID check.
      if (prefix.status == PalmDatabaseRecord::STATUS_DELETED) {
        ++deleted;
      } else if (prefix.category >= kCategoryCount) {
        AddForRecord("bad-category", start + RecordPrefix::kCategoryOffset, number, &prefix,
                     "record " + Number(number) + " is in category " + Number(prefix.category) +
                         " (0 to 15 expected)");
      } else if (headerRead_ && !named_[prefix.category]) {
        AddForRecord("unnamed-category", start + RecordPrefix::kCategoryOffset, number, &prefix,
                     "record " + Number(number) + " is in category " + Number(prefix.category) +
                         ", which has no name");
      }
      // The map keeps the first record holding each key, so if records 2, 5 and 9 share a key, the
      // findings read "records 2 and 5" and "records 2 and 9".
      auto [first, isNew] = firstByKey.emplace(prefix.Key(), number);
      if (!isNew) {
        AddForRecord("duplicate-record-id", slot.offset, number, &prefix,
                     "records " + Number(first->second) + " and " + Number(number) + " both hold " +
                         Describe(prefix.Key()));
      }
    }
    // headerRead_ guarantees that header_ holds at least kSize bytes, which the view's constructor
    // asserts.
    if (headerRead_ && allRead) {
      const uint32_t stored = ConstPalmHeaderView(header_).DeletedCount();
      if (stored != deleted) {
        Add("deleted-count-mismatch", kHeaderAreaStart + PalmHeaderView::kDeletedCountOffset,
            "the header counts " + Number(stored) + " deleted records; the file holds " + Number(deleted));
      }
    }
  }

  const RecordFileDiagnosis& file_;
  std::string_view header_;  // the header area, at least 284 bytes once read
  bool headerRead_ = false;
  // Indexed by category number and filled only by ScanHeader; all entries stay false if the header
  // pass stopped early.
  bool named_[kCategoryCount] = {};
  std::string names_[kCategoryCount];
  PalmDiagnosis result_;
};

}  // namespace

PalmDiagnosis DiagnosePalmDatabase(const RecordFileDiagnosis& file) { return Scan(file).Run(); }

}  // namespace lockwell
