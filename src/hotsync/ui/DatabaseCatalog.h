// What the open-database dialog needs of the program that runs it: the
// databases it remembers, the entry texts that name them, and making a new
// one.  The dialog only shows and chooses; the program keeps the list and
// owns the entry format (the desktop program keeps both in its registry
// settings: app/open/SettingsDatabaseCatalog.h).
//
// Entries are the 8-bit texts the list keeps, compared as bytes.  None of
// the list operations reports a failure: a list that cannot be read reads as
// empty and a write that fails changes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lockwell {

class ErrorList;
class SecureString;

class DatabaseCatalog {
 public:
  virtual ~DatabaseCatalog() = default;

  // The entry that offers the database of the HotSync user `user`.
  virtual std::string PalmUserEntry(std::string_view user) const = 0;
  // The remembered PC database entries, in the order they are kept.
  virtual std::vector<std::string> RememberedEntries() = 0;
  // Remembers the PC database at `path` (once: an entry already kept is not
  // added again) and returns the entry that offers it.
  virtual std::string RememberFile(std::string_view path) = 0;
  // The entry chosen most recently; empty when none is remembered.
  virtual std::string LastEntry() = 0;
  virtual void SetLastEntry(std::string_view entry) = 0;
  // The file `entry` names; empty when it names nothing that can be tried
  // (a HotSync user who is gone).
  virtual std::string ResolvePath(std::string_view entry) = 0;

  // Creates a new PC database at `path` protected by `passphrase` (empty:
  // none) and closes it again.  False when it could not be created, with the
  // reasons added to `errors`; nothing is remembered either way.
  virtual bool CreateDatabase(ErrorList& errors, const std::string& path, const SecureString& passphrase) = 0;
};

}  // namespace lockwell
