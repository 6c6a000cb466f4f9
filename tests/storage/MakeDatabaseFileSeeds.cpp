// Writes the seed corpus of the database_file fuzz target: a few valid
// record files and a few broken ones, one per kind of damage.
//   make_database_file_seeds FOLDER
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "storage/DatabaseFile.h"
#include "support/FileBytes.h"
#include "support/LittleEndian.h"

namespace {

using lockwell::DatabaseFile;
using lockwell::ErrorList;
using lockwell::testing::PutWordAt;
using lockwell::testing::ReadWhole;
using lockwell::testing::WriteWhole;

// Creates `path` as a new file with `headerSize` header bytes and lets `fill` write it; a failed
// open or fill prints the path with the error summary and gives false.
bool Make(const std::string& path, uint32_t headerSize,
          const std::function<bool(DatabaseFile&, ErrorList&)>& fill) {
  ErrorList errors;
  DatabaseFile db(errors, path, DatabaseFile::kCreateNew, headerSize);
  if (!db.IsOpen() || !fill(db, errors)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), errors.Summary().c_str());
    return false;
  }
  return true;
}

}  // namespace

// Exits with 2 on a wrong argument count, 1 when a valid seed could not be written, and 0
// otherwise; the writes of the broken seeds are not checked.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  auto at = [&](const char* name) { return (folder / name).string(); };
  bool ok = Make(at("valid-empty"), 0, [](DatabaseFile&, ErrorList&) { return true; });
  // The 4-byte header matches headerSize 4; the records include an empty one, then one is deleted
  // and two are rewritten, one longer and one shorter.
  ok = ok && Make(at("valid-small"), 4, [](DatabaseFile& db, ErrorList& e) {
         return db.WriteHeader(e, "hdr!") && db.AppendRecord(e, "") && db.AppendRecord(e, "a") &&
                db.AppendRecord(e, "hello world") && db.AppendRecord(e, std::string(300, 'p')) &&
                db.DeleteRecord(e, 1) && db.WriteRecord(e, 0, "moved") && db.WriteRecord(e, 2, "short");
       });
  ok = ok && Make(at("valid-grown"), 2, [](DatabaseFile& db, ErrorList& e) {
         // 130 records are more than the 128 entries of the index block laid out below, so the
         // file has to get a larger block.
         for (int i = 0; i < 130; ++i)
           if (!db.AppendRecord(e, std::to_string(i))) return false;
         return true;
       });
  if (!ok) return 1;

  // Broken ones, all made from valid-small: H = 4, index block at 24.
  const std::string small = ReadWhole(at("valid-small"));
  // The index block at 20 + H = 24 has a 12-byte head (capacity, flags, count) and 128 four-byte
  // entries, so the first slot lies at 24 + 12 + 512 = 548.
  const uint32_t firstSlot = 24 + 12 + 4 * 128;
  const std::string magicless = std::string(8, '\0') + small.substr(8);
  struct Damage {
    const char* name;
    size_t offset;
    uint32_t value;
  } damages[] = {
      {"bad-count-above-capacity", 24 + 8, 129},   {"bad-index-deleted", 24 + 4, 1},
      {"bad-index-past-end", 12, 0xFFFFFFF0},      {"bad-data-end-past-file", 16, 0x00FFFFFF},
      {"bad-header-size", 8, 0x7FFFFFFF},          {"bad-record-pointer", 24 + 12, 0xFFFFFFF0},
      {"bad-record-size-small", firstSlot + 0, 3}, {"bad-record-size-huge", firstSlot + 0, 0xFFFFFFFF},
  };
  // Each damage overwrites one little-endian word of a fresh copy of valid-small, for example the
  // count at 24 + 8 set to 129.
  for (const auto& damage : damages) {
    std::string bytes = small;
    PutWordAt(bytes, damage.offset, damage.value);
    WriteWhole(at(damage.name), bytes);
  }
  WriteWhole(at("bad-empty-file"), "");
  WriteWhole(at("bad-zero-magic"), magicless);
  WriteWhole(at("bad-cut-short"), small.substr(0, small.size() / 2));
  return 0;
}
