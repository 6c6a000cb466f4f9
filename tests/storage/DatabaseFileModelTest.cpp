// Random operations on a DatabaseFile checked against a vector of strings,
// with reopening and compaction thrown in.
#include <gtest/gtest.h>

#include <random>

#include "DatabaseFileFixture.h"
#include "storage/DatabaseFile.h"

namespace lockwell {
namespace {

using namespace lockwell::testing;

// Seeded source of every random choice and record body, so a given seed replays the same operation
// sequence and a failure can be reproduced from its seed alone.
class Model {
 public:
  explicit Model(uint32_t seed) : random_(seed) {}

  std::string Data() {
    // Mostly small records, some empty, a few past one copy chunk.
    const int kind = Pick(20);
    // Pick(20) gives 0..19: kind 0 (one in twenty) makes an empty record, kind 1 makes 10000 to
    // 12999 bytes, and any other kind makes 0 to 199 bytes.
    size_t size = kind == 0 ? 0 : kind == 1 ? 10000 + Pick(3000) : Pick(200);
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(Pick(256));
    return data;
  }
  // Returns a uniform value in [0, below - 1]; callers keep below at least 1, which is why
  // Pick(count) only runs where count > 0.
  uint32_t Pick(uint32_t below) { return std::uniform_int_distribution<uint32_t>(0, below - 1)(random_); }

 private:
  std::mt19937 random_;
};

class DatabaseFileModelTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  void Reopen() {
    // The old object is destroyed first so it releases the file; a second open while one object
    // still holds it is refused.
    db_.reset();
    uint32_t size = 0;
    db_ = std::make_unique<DatabaseFile>(errors_, path_, DatabaseFile::kOpenExisting, size);
    ASSERT_TRUE(db_->IsOpen()) << errors_.Summary();
    ASSERT_EQ(size, header_.size());
  }

  void ExpectSame() {
    EXPECT_EQ(AllRecords(*db_), records_);
    std::string header;
    ASSERT_TRUE(db_->ReadHeader(errors_, header));
    EXPECT_EQ(header, header_);
    // DataEnd may fall short of the file's length but must never point past it.
    EXPECT_LE(db_->DataEnd(), ReadWhole(path_).size());
  }

  TempDir dir_;
  std::string path_ = dir_.File("model.lwdb");
  ErrorList errors_;
  std::unique_ptr<DatabaseFile> db_;
  std::vector<std::string> records_;
  // Mirrors the nine-byte header the file is created with; header writes replace it with random
  // bytes.
  std::string header_ = std::string(9, '\0');
};

TEST_P(DatabaseFileModelTest, RandomOperationsMatchAVector) {
  Model model(GetParam());
  uint32_t size = static_cast<uint32_t>(header_.size());
  db_ = std::make_unique<DatabaseFile>(errors_, path_, DatabaseFile::kCreateNew, size);
  ASSERT_TRUE(db_->IsOpen());

  constexpr int kOperations = 2500;
  for (int step = 0; step < kOperations; ++step) {
    SCOPED_TRACE(step);
    const uint32_t count = static_cast<uint32_t>(records_.size());
    // Bands of 100: below 30 insert, below 45 append, below 65 rewrite, below 85 delete, below 88
    // header, 88 compact, else read; with no records, choices 45 to 87 all fall through to the
    // header write and 89 and up do nothing.
    const uint32_t choice = model.Pick(100);
    if (choice < 30) {
      // Ranges over 0..count inclusive, so inserting at count is also exercised as an append.
      const uint32_t at = model.Pick(count + 1);
      std::string data = model.Data();
      ASSERT_TRUE(db_->InsertRecord(errors_, at, data)) << errors_.Summary();
      records_.insert(records_.begin() + at, data);
    } else if (choice < 45) {
      std::string data = model.Data();
      ASSERT_TRUE(db_->AppendRecord(errors_, data)) << errors_.Summary();
      records_.push_back(data);
    } else if (choice < 65 && count > 0) {
      const uint32_t at = model.Pick(count);
      std::string data = model.Data();
      ASSERT_TRUE(db_->WriteRecord(errors_, at, data)) << errors_.Summary();
      records_[at] = data;
    } else if (choice < 85 && count > 0) {
      const uint32_t at = model.Pick(count);
      ASSERT_TRUE(db_->DeleteRecord(errors_, at)) << errors_.Summary();
      records_.erase(records_.begin() + at);
    } else if (choice < 88) {
      for (char& c : header_) c = static_cast<char>(model.Pick(256));
      ASSERT_TRUE(db_->WriteHeader(errors_, header_));
    } else if (choice < 89) {
      ASSERT_TRUE(db_->Compact(errors_)) << errors_.Summary();
      // Compaction leaves room for 128 more records beyond those kept.
      EXPECT_EQ(db_->Capacity(), records_.size() + 128);
    } else if (count > 0) {
      const uint32_t at = model.Pick(count);
      std::string data;
      ASSERT_TRUE(db_->ReadRecord(errors_, at, data));
      ASSERT_EQ(data, records_[at]);
    }
    uint32_t now = 0;
    // The count is checked after every step so a drift is caught at the step that caused it.
    ASSERT_TRUE(db_->GetRecordCount(errors_, now));
    ASSERT_EQ(now, records_.size());
    // Halfway through, the state must survive closing and reopening the file.
    if (step == kOperations / 2) {
      Reopen();
      ExpectSame();
    }
  }
  ExpectSame();
  Reopen();
  ExpectSame();
  EXPECT_TRUE(errors_.Empty()) << errors_.Summary();
}

INSTANTIATE_TEST_SUITE_P(Seeds, DatabaseFileModelTest, ::testing::Values(1u, 20240611u, 0xC0FFEEu));

}  // namespace
}  // namespace lockwell
