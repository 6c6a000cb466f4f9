// Finds a text in this process's own memory, for the tests that check that
// a password is gone once the program has let it go.
//
// Every readable mapping of /proc/self/maps is read through /proc/self/mem
// into a buffer of the scan's own (which the scan skips, and wipes).  The
// texts looked for are handed over masked (every byte XOR kMask), so that
// the scan's own copy of them is no hit.
//
//   MemoryScan::Needle needle{"password, cp1252", MemoryScan::Mask(bytes)};
//   for (const auto& hit : MemoryScan::Find({needle})) ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lockwell::testing {

class MemoryScan {
 public:
  static constexpr unsigned char kMask = 0x5A;

  struct Needle {
    std::string name;    // how a hit names it ("cp1252", "UTF-16")
    std::string masked;  // the bytes looked for, each XOR kMask
  };

  struct Hit {
    std::string needle;  // the needle's name
    uintptr_t address;
    std::string mapping;  // the mapping's line of /proc/self/maps
  };

  static std::string Mask(std::string_view bytes);
  // Every place of every needle; an unreadable mapping is passed over.
  // False only when /proc/self/maps or /proc/self/mem cannot be opened.
  static bool Find(const std::vector<Needle>& needles, std::vector<Hit>& hits);
};

}  // namespace lockwell::testing
