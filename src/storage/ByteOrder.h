// Loads and stores of fixed-width integers in a byte buffer: the one place
// that spells out the byte order of the database file.
//
// The file is little-endian throughout (the record file's words, the record
// prefix, the vault's header fields, the preferences in record 0), except the
// 16-bit renamedCategories field of the Palm category block, which is
// big-endian.  Callers check the buffer's length; these helpers do not.
#pragma once

#include <cstdint>
#include <string>

namespace lockwell {

inline uint16_t LoadLE16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

inline void StoreLE16(char* p, uint16_t value) {
  p[0] = static_cast<char>(value & 0xFF);
  p[1] = static_cast<char>(value >> 8);
}

inline uint32_t LoadLE32(const unsigned char* b) {
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

inline uint32_t LoadLE32(const char* p) { return LoadLE32(reinterpret_cast<const unsigned char*>(p)); }

inline void StoreLE32(char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Appends the 4 bytes of `value` to `out`.
inline void AppendLE32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline uint16_t LoadBE16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

inline void StoreBE16(char* p, uint16_t value) {
  p[0] = static_cast<char>(value >> 8);
  p[1] = static_cast<char>(value & 0xFF);
}

}  // namespace lockwell
