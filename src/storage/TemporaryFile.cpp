/*
 * Creates whole-file-replacement temporaries named `base`.<RandomNumber()>.new through
 * LockedFile's exclusive create. Only a name clash leads to a retry, up to 16 times, and any other
 * error ends at once with errno set. IsTemporaryOf recognises these names among a folder's
 * entries.
 */
#include "storage/TemporaryFile.h"

#include <algorithm>
#include <cerrno>

#include "storage/FileOps.h"

namespace lockwell {
namespace {

constexpr int kNameAttempts = 16;
constexpr char kTemporarySuffix[] = ".new";

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool CreateTemporary(const std::string& base, LockedFile& file, std::string& name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = base + "." + std::to_string(RandomNumber()) + kTemporarySuffix;
    if (file.Open(name, LockedFile::Mode::kCreateExclusive)) return true;
    // Any error other than an existing name is returned at once, with errno as Open left it.
    if (errno != EEXIST) return false;
  }
  return false;
}

bool IsTemporaryOf(const std::string& name, const std::string& base) {
  const size_t suffix = sizeof kTemporarySuffix - 1;
  // Example: base "db" and name "db.42.new" gives 9 > 2 + 1 + 4, so at least one digit must sit
  // between the dots.
  if (name.size() <= base.size() + 1 + suffix || name.compare(0, base.size(), base) != 0) return false;
  if (name[base.size()] != '.' || name.compare(name.size() - suffix, suffix, kTemporarySuffix) != 0) return false;
  // The text between `base`. and ".new" must be all digits and non-empty.
  return AllDigits(name.substr(base.size() + 1, name.size() - base.size() - 1 - suffix));
}

}  // namespace lockwell
