/*
 * Backs the open-database dialog's catalog with the registry settings, the path resolver and the
 * vault. Each method passes its work to one settings reader or writer, to ResolveDatabasePath with
 * the stored binding, or to a LockwellDatabase built for that call alone. The entry texts made by
 * PalmUserEntry and RememberFile carry the prefixes that ResolvePath strips again.
 */
#include "app/open/SettingsDatabaseCatalog.h"

#include "app/Settings.h"
#include "app/open/ResolveDatabasePath.h"
#include "platform/FileUtil.h"
#include "storage/ErrorList.h"
#include "vault/LockwellDatabase.h"

namespace lockwell {

std::string SettingsDatabaseCatalog::PalmUserEntry(std::string_view user) const {
  return kPalmUserPrefix + std::string(user);
}

std::vector<std::string> SettingsDatabaseCatalog::RememberedEntries() { return ReadDatabaseEntries(); }

std::string SettingsDatabaseCatalog::RememberFile(std::string_view path) {
  std::string entry = MakePcDatabaseEntry(AbsolutePath(path));
  AddDatabaseEntry(entry);
  return entry;
}

std::string SettingsDatabaseCatalog::LastEntry() { return ReadLastDatabase(); }

void SettingsDatabaseCatalog::SetLastEntry(std::string_view entry) { WriteLastDatabase(entry); }

std::string SettingsDatabaseCatalog::ResolvePath(std::string_view entry) {
  return ResolveDatabasePath(entry, binding_);
}

bool SettingsDatabaseCatalog::CreateDatabase(ErrorList& errors, const std::string& path,
                                             const SecureString& passphrase) {
  // The database closes when `created` goes.
  LockwellDatabase created(errors, path, passphrase, true);
  // Success needs both checks: no error reported during construction and a database that ended up
  // open.
  return !errors.HasErrors() && created.IsOpen();
}

}  // namespace lockwell
