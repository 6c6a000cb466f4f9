/*
 * Makes and recognises the names of files kept beside a database. Both creators run CreateNew,
 * which asks a lambda for a fresh name and creates it exclusively, retrying only on EEXIST. The
 * two tests parse a name back through Middle and accept only runs of digits where the numbers go.
 */
#include "storage/CompanionNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "storage/FileOps.h"

namespace lockwell {
namespace {

// After this many clashes the loop gives up and the caller sees errno still EEXIST from the last
// try.
constexpr int kNameAttempts = 16;
constexpr char kTemporarySuffix[] = ".new";

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Tries the names `make` gives until one is created or a failure is not a
// clash.
template <typename MakeName>
bool CreateNew(LockedFile& file, std::string& name, MakeName make) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = make();
    if (file.Open(name, LockedFile::Mode::kCreateExclusive)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// The part of `name` between "`base`." and `suffix`; empty when `name` is
// not of that shape.
std::string Middle(const std::string& name, const std::string& base, const char* suffix) {
  const size_t tail = std::strlen(suffix);
  // The name must be longer than base, dot and suffix together, so the middle is never empty: with
  // base "db" and ".new", "db.7.new" gives "7" and "db..new" gives nothing.
  if (name.size() <= base.size() + 1 + tail || name.compare(0, base.size(), base) != 0) return {};
  if (name[base.size()] != '.' || name.compare(name.size() - tail, tail, suffix) != 0) return {};
  return name.substr(base.size() + 1, name.size() - base.size() - 1 - tail);
}

}  // namespace

bool CreateTemporary(const std::string& base, LockedFile& file, std::string& name) {
  return CreateNew(file, name,
                   [&] { return base + "." + std::to_string(RandomNumber()) + kTemporarySuffix; });
}

bool CreateDatedCopy(const std::string& base, const char* suffix, LockedFile& file, std::string& name) {
  return CreateNew(file, name, [&] {
    return base + "." + std::to_string(static_cast<unsigned long>(std::time(nullptr))) + "." +
           std::to_string(RandomNumber()) + suffix;
  });
}

bool IsTemporaryOf(const std::string& name, const std::string& base) {
  return AllDigits(Middle(name, base, kTemporarySuffix));
}

bool IsDatedCopyOf(const std::string& name, const std::string& base, const char* suffix) {
  const std::string middle = Middle(name, base, suffix);
  const size_t dot = middle.find('.');
  // The first dot splits the seconds from the random number: "12.34" passes, while "12" or
  // "12.3.4" fails.
  return dot != std::string::npos && AllDigits(middle.substr(0, dot)) && AllDigits(middle.substr(dot + 1));
}

}  // namespace lockwell
