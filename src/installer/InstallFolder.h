// The installation folder as the folder page takes it from the person, made
// into the one path everything setup records is built from ("InstallPath",
// the uninstall command, the menu entries' Exec lines, the conduit's file
// name), before anything is written.
//
// A relative folder is taken from the current folder.  A leading "~" or
// "~/" stands for the home folder, "~name" or "~name/" for the home folder
// of the user "name" (from the password database).  "." and ".." are
// resolved by name only: links are kept as written.
//
// Refused, with a sentence for the page:
//   - "~name" for a user that does not exist;
//   - a path that is not UTF-8: desktop entries, where it goes into Exec=,
//     must be UTF-8;
//   - a path too long for "InstallPath": LockwellPC reads that value through
//     a buffer of kInstallPathBytes, which holds the path, the "/" that
//     ends it and a terminating zero.
#pragma once

#include <cstddef>
#include <string>

namespace lockwell {

class InstallFolder {
 public:
  // The buffer LockwellPC reads "InstallPath" with, its zero included.
  static constexpr std::size_t kInstallPathBytes = 260;

  // What a relative folder or a "~" is taken from.
  struct Origin {
    std::string currentFolder;  // absolute
    std::string home;           // the user's home folder; may be empty
  };
  // The process's current folder and $HOME (the password database's home
  // folder when HOME is unset or relative).
  static Origin OfProcess();

  // `typed` (file-system bytes, not empty) as an absolute folder without a
  // trailing "/" (the root stays "/").  False with `refusal` set (and
  // `folder` empty) when it cannot be used.
  static bool Resolve(const std::string& typed, const Origin& origin, std::string& folder,
                      std::string& refusal);

  // True when `bytes` is well-formed UTF-8.
  static bool IsUtf8(const std::string& bytes);
};

}  // namespace lockwell
