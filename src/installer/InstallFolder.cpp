/*
 * Turns the folder a person typed into an absolute path. A leading tilde is replaced by a home
 * folder, taken from Origin or from the password database. A relative result is joined to Origin's
 * current folder, normalised by name and stripped of trailing slashes. The path is then refused
 * unless it is well-formed UTF-8 and fits the InstallPath buffer. OfProcess supplies the Origin
 * from the running process.
 */
#include "installer/InstallFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "installer/FileSteps.h"

namespace lockwell {

namespace {

// The home folder in a password-database entry looked up by `lookUp`
// (getpwnam_r or getpwuid_r); empty when there is none.
template <typename LookUp>
std::string HomeFrom(LookUp lookUp) {
  // An entry needing more than 16384 bytes makes the lookup fail, and the home counts as unknown.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // The lookup returns zero with found null when there is no such entry.
  if (lookUp(&entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

// The home folder of the user `name`; empty when there is no such user.
std::string HomeOf(const std::string& name) {
  return HomeFrom([&](passwd* entry, char* buffer, size_t size, passwd** found) {
    return getpwnam_r(name.c_str(), entry, buffer, size, found);
  });
}

std::string OwnHome() {
  return HomeFrom([](passwd* entry, char* buffer, size_t size, passwd** found) {
    return getpwuid_r(getuid(), entry, buffer, size, found);
  });
}

// `typed` with a leading "~" or "~name" replaced by that home folder.
bool ExpandTilde(const std::string& typed, const InstallFolder::Origin& origin, std::string& expanded,
                 std::string& refusal) {
  if (typed.empty() || typed[0] != '~') {
    expanded = typed;
    return true;
  }
  // For "~bob/x" the name is "bob" and the rest "/x". For "~/x" or "~" the name is empty, and
  // origin.home is used.
  const size_t slash = typed.find('/');
  const std::string name = typed.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  const std::string rest = slash == std::string::npos ? "" : typed.substr(slash);
  const std::string home = name.empty() ? origin.home : HomeOf(name);
  if (home.empty()) {
    refusal = name.empty()
                  ? "Your home folder is not known, so \"~\" cannot be used here.  Type the whole path."
                  : "There is no user called \"" + name + "\", so \"~" + name +
                        "\" names no folder.  Type the whole path.";
    return false;
  }
  expanded = home + rest;
  return true;
}

}  // namespace

InstallFolder::Origin InstallFolder::OfProcess() {
  Origin origin;
  std::error_code ignored;
  origin.currentFolder = std::filesystem::current_path(ignored).string();
  const char* home = std::getenv("HOME");
  // A relative HOME is ignored in favour of the password database.
  origin.home = home != nullptr && home[0] == '/' ? home : OwnHome();
  return origin;
}

bool InstallFolder::Resolve(const std::string& typed, const Origin& origin, std::string& folder,
                            std::string& refusal) {
  folder.clear();
  refusal.clear();
  std::string expanded;
  if (!ExpandTilde(typed, origin, expanded, refusal)) return false;
  std::filesystem::path path(expanded);
  if (path.is_relative()) path = std::filesystem::path(origin.currentFolder) / path;
  // For example "/a/./b/../c/" becomes "/a/c/" and then "/a/c", while the size check keeps a bare
  // "/".
  std::string absolute = path.lexically_normal().string();
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();

  if (!IsUtf8(absolute)) {
    refusal =
        "The folder's path is not UTF-8 text.  The desktop's menu entries name the program by this path and "
        "must be UTF-8, so Lockwell cannot be installed there.  Choose another folder.";
    return false;
  }
  // The count covers the path, the "/" after it and a zero. A 258-byte path needs exactly 260 and
  // fits; a 259-byte path is refused.
  const size_t bytes = WithTrailingSlash(absolute).size() + 1;
  if (bytes > kInstallPathBytes) {
    refusal =
        "The folder's path is too long: Lockwell/PC reads at most " + std::to_string(kInstallPathBytes - 2) +
        " bytes of it (with the \"/\" after it and a final zero, " + std::to_string(kInstallPathBytes) +
        "), and this one has " + std::to_string(absolute.size()) + ".  Choose a folder with a shorter path.";
    return false;
  }
  folder = absolute;
  return true;
}

bool InstallFolder::IsUtf8(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int more = 0;
    unsigned int code = 0;
    // C0 and C1 are left out because they could only begin overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      code = lead & 0x07;
    } else {
      return false;  // a continuation byte, C0, C1 or F5..FF
    }
    // The lead byte and its `more` continuation bytes must all lie before end.
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    p += more + 1;
  }
  return true;
}

}  // namespace lockwell
