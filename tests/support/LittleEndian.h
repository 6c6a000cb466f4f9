// Little-endian 32-bit words in byte strings, for tests that build or read
// file bytes by hand.  Written out here rather than taken from
// src/storage/ByteOrder.h, so that the tests check the layout instead of
// restating the code under test.
#pragma once

#include <cstdint>
#include <string>

namespace lockwell::testing {

// The 4 bytes of `value`, low byte first.
inline std::string Le32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

// The word at `offset` of `bytes` (throws std::out_of_range past the end).
inline uint32_t Word(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
  return value;
}

// Overwrites the word at `offset` of `bytes` (throws past the end).
inline void PutWordAt(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>(value >> (8 * i));
}

}  // namespace lockwell::testing
