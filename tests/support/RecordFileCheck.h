// A check of a database file's structure read straight from its bytes,
// independent of the code that wrote them: the invariants every file a
// crash or a full disk leaves behind must keep, so that the conduit and
// every later open can read it.
//   - the magic number, and a header that fits in the file;
//   - dataEnd no further than the file's length;
//   - the live index block inside the data, its flags 0, count <= capacity;
//   - every record pointer to a slot inside the data and before dataEnd,
//     whose size is at least 8 and whose flags are 0 (live).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/LittleEndian.h"

namespace lockwell::testing {

inline ::testing::AssertionResult RecordFileIsSound(const std::string& bytes) {
  static constexpr char kMagic[8] = {'\x8D', '\x31', '\x0B', '\xDC', '\x3C', '\xE7', '\x7B', '\x0A'};
  auto fail = [](const std::string& why) { return ::testing::AssertionFailure() << why; };
  if (bytes.size() < 20 || std::memcmp(bytes.data(), kMagic, 8) != 0) return fail("no magic number");
  const uint64_t headerSize = Word(bytes, 8), index = Word(bytes, 12), dataEnd = Word(bytes, 16);
  const uint64_t dataStart = 20 + headerSize;
  if (dataEnd > bytes.size()) return fail("dataEnd " + std::to_string(dataEnd) + " past the file's end");
  if (index < dataStart || index + 12 > dataEnd) return fail("index block outside the data");
  const uint64_t capacity = Word(bytes, index), flags = Word(bytes, index + 4),
                 count = Word(bytes, index + 8);
  if (flags != 0) return fail("live index block marked dead");
  if (count > capacity) return fail("count above capacity");
  if (index + 12 + 4 * capacity > dataEnd) return fail("index block reaches past dataEnd");
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t slot = Word(bytes, index + 12 + 4 * i);
    if (slot < dataStart || slot + 8 > dataEnd)
      return fail("record " + std::to_string(i) + " outside the data");
    const uint64_t size = Word(bytes, slot);
    if (size < 8 || slot + size > dataEnd) return fail("record " + std::to_string(i) + " has a bad size");
    if (Word(bytes, slot + 4) != 0) return fail("record " + std::to_string(i) + " points at a dead slot");
  }
  return ::testing::AssertionSuccess();
}

}  // namespace lockwell::testing
