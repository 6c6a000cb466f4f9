#include "support/MemoryScan.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace lockwell::testing {
namespace {

constexpr size_t kChunk = size_t{1} << 20;
constexpr unsigned long kLargestMapping = 1ul << 36;

struct Mapping {
  uintptr_t start;
  uintptr_t end;
  std::string line;
};

bool ReadMaps(std::vector<Mapping>& mappings) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return false;
  char line[4096];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    unsigned long start = 0;
    unsigned long end = 0;
    char perms[8] = {};
    if (std::sscanf(line, "%lx-%lx %7s", &start, &end, perms) != 3) continue;
    // Readable, and not the kernel's own pages that /proc/self/mem refuses.
    if (perms[0] != 'r') continue;
    if (text.find("[vvar") != std::string::npos || text.find("[vsyscall]") != std::string::npos) continue;
    // The sanitizers' shadow memory: terabytes reserved, never the
    // program's data.
    if (end - start > kLargestMapping) continue;
    mappings.push_back({start, end, std::move(text)});
  }
  std::fclose(maps);
  return true;
}

// Whether `bytes` holds the needle at `at`, comparing unmasked byte by byte
// so that no whole unmasked copy exists.
bool MatchesAt(const unsigned char* bytes, const std::string& masked) {
  for (size_t i = 0; i < masked.size(); ++i) {
    if (bytes[i] != (static_cast<unsigned char>(masked[i]) ^ MemoryScan::kMask)) return false;
  }
  return true;
}

}  // namespace

std::string MemoryScan::Mask(std::string_view bytes) {
  std::string masked(bytes);
  for (char& c : masked) c = static_cast<char>(static_cast<unsigned char>(c) ^ kMask);
  return masked;
}

bool MemoryScan::Find(const std::vector<Needle>& needles, std::vector<Hit>& hits) {
  std::vector<Mapping> mappings;
  if (!ReadMaps(mappings)) return false;
  const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (mem < 0) return false;
  size_t longest = 1;
  for (const Needle& needle : needles) longest = std::max(longest, needle.masked.size());

  void* mapped = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    close(mem);
    return false;
  }
  auto* buffer = static_cast<unsigned char*>(mapped);
  const auto bufferStart = reinterpret_cast<uintptr_t>(buffer);
  for (const Mapping& mapping : mappings) {
    // The buffer's own pages hold what was just read, not the program's.
    if (mapping.start < bufferStart + kChunk && bufferStart < mapping.end) continue;
    // Chunks overlap by a needle's length less one, so a text across a
    // chunk's end is found once.
    for (uintptr_t at = mapping.start; at < mapping.end;) {
      const size_t want = std::min<uintptr_t>(kChunk, mapping.end - at);
      const ssize_t got = pread(mem, buffer, want, static_cast<off_t>(at));
      if (got <= 0) break;
      const auto size = static_cast<size_t>(got);
      const bool last = size < want || at + size >= mapping.end;
      // A hit starting in the overlap is counted with the next chunk.
      const size_t limit = last ? size : size - (longest - 1);
      for (const Needle& needle : needles) {
        const size_t length = needle.masked.size();
        if (length == 0 || length > size) continue;
        const auto first = static_cast<unsigned char>(static_cast<unsigned char>(needle.masked[0]) ^ kMask);
        for (size_t i = 0; i + length <= size; ++i) {
          const void* found = std::memchr(buffer + i, first, size - length + 1 - i);
          if (found == nullptr) break;
          i = static_cast<size_t>(static_cast<const unsigned char*>(found) - buffer);
          if (i >= limit) break;
          if (MatchesAt(buffer + i, needle.masked)) hits.push_back({needle.name, at + i, mapping.line});
        }
      }
      if (last) break;
      at += limit;
    }
  }
  explicit_bzero(buffer, kChunk);
  munmap(mapped, kChunk);
  close(mem);
  return true;
}

}  // namespace lockwell::testing
