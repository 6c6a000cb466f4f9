// The record file's byte layout as the storage layer builds and reads it:
// field offsets, reading a word from the file, and the images of slots,
// index blocks and whole files (little-endian words, from ByteOrder.h).
// Private to src/storage; DatabaseFile.h documents the layout itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "storage/ByteOrder.h"
#include "storage/LockedFile.h"

namespace lockwell::record_file {

inline constexpr char kMagic[8] = {'\x8D', '\x31', '\x0B', '\xDC', '\x3C', '\xE7', '\x7B', '\x0A'};
inline constexpr uint64_t kFileHeaderSize = 20;     // magic, headerSize, indexBlockOffset, dataEnd
inline constexpr uint64_t kHeaderSizeField = 8;     // offset of headerSize
inline constexpr uint64_t kIndexPointerField = 12;  // offset of indexBlockOffset
inline constexpr uint64_t kDataEndField = 16;       // offset of dataEnd
inline constexpr uint64_t kIndexHeaderSize = 12;    // capacity, flags, count
inline constexpr uint64_t kSlotHeaderSize = 8;      // size, flags
inline constexpr uint64_t kFlagsInBlock = 4;        // flags sit at +4 in index blocks and slots
inline constexpr uint32_t kDead = 1;
inline constexpr size_t kCopyChunk = 10240;
inline constexpr uint64_t kMaxOffset = std::numeric_limits<uint32_t>::max();

inline bool ReadWord(LockedFile& file, uint32_t& value) {
  unsigned char bytes[4];
  if (!file.Read(bytes, sizeof bytes)) return false;
  value = LoadLE32(bytes);
  return true;
}

// Record slot image: size (8 + n), flags 0, then the n data bytes.
// REQUIRES: data.size() + 8 fits in 32 bits (AllocateBlock refuses more).
inline std::string SlotImage(const std::string& data) {
  std::string slot;
  slot.reserve(kSlotHeaderSize + data.size());
  AppendLE32(slot, static_cast<uint32_t>(kSlotHeaderSize + data.size()));
  AppendLE32(slot, 0);
  slot += data;
  return slot;
}

// A live index block of `capacity` slots holding `offsets`, unused slots 0.
inline std::string IndexBlockImage(uint32_t capacity, const std::vector<uint32_t>& offsets) {
  std::string block;
  block.reserve(kIndexHeaderSize + 4ull * capacity);
  AppendLE32(block, capacity);
  AppendLE32(block, 0);
  AppendLE32(block, static_cast<uint32_t>(offsets.size()));
  for (uint32_t offset : offsets) AppendLE32(block, offset);
  block.append(4ull * (capacity - offsets.size()), '\0');
  return block;
}

// Only the part of an index block a rewrite needs: its header and the
// offsets in use (the slots after them may hold stale values).
inline std::string IndexBlockInUse(uint32_t capacity, const std::vector<uint32_t>& offsets) {
  std::string block;
  block.reserve(kIndexHeaderSize + 4ull * offsets.size());
  AppendLE32(block, capacity);
  AppendLE32(block, 0);
  AppendLE32(block, static_cast<uint32_t>(offsets.size()));
  for (uint32_t offset : offsets) AppendLE32(block, offset);
  return block;
}

// The file header and the header area of a file whose index block follows
// the header area; dataEnd is that block's end.
// REQUIRES: 20 + header.size() + 12 + 4 * capacity fits in 32 bits.
inline std::string FileStartImage(const std::string& header, uint32_t capacity) {
  const uint64_t indexOffset = kFileHeaderSize + header.size();
  std::string image;
  image.append(kMagic, sizeof kMagic);
  AppendLE32(image, static_cast<uint32_t>(header.size()));
  AppendLE32(image, static_cast<uint32_t>(indexOffset));
  AppendLE32(image, static_cast<uint32_t>(indexOffset + kIndexHeaderSize + 4ull * capacity));
  image += header;
  return image;
}

// Copies `from`, from its current position to its end, into `to` in chunks
// of kCopyChunk bytes.  On failure `readFailed` tells whether reading or
// writing failed; errno says why.
inline bool CopyChunks(LockedFile& from, LockedFile& to, bool& readFailed) {
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    size_t got = 0;
    if (!from.ReadSome(buffer.data(), buffer.size(), got)) {
      readFailed = true;
      return false;
    }
    if (got > 0 && !to.Write(buffer.data(), got)) {
      readFailed = false;
      return false;
    }
    if (got < buffer.size()) return true;
  }
}

// Copies all of `from` into `to` and flushes `to` to the disk; on failure
// `readFailed` tells a failed read of `from` from a failed write.
inline bool CopyWholeFile(LockedFile& from, LockedFile& to, bool& readFailed) {
  readFailed = false;
  return from.Seek(0) && CopyChunks(from, to, readFailed) && to.Sync();
}

}  // namespace lockwell::record_file
