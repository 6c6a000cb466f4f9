// The open-database dialog's catalog as the desktop program keeps it: the
// remembered databases and the last one chosen in the registry settings
// (app/Settings.h, which also fixes the entry texts), HotSync users' files
// found through the binding, and new databases made by the vault.
#pragma once

#include "hotsync/ui/DatabaseCatalog.h"

namespace lockwell {

class HotSyncBinding;

class SettingsDatabaseCatalog : public DatabaseCatalog {
 public:
  // `binding` must outlive the catalog.
  explicit SettingsDatabaseCatalog(HotSyncBinding& binding) : binding_(binding) {}

  std::string PalmUserEntry(std::string_view user) const override;
  std::vector<std::string> RememberedEntries() override;
  std::string RememberFile(std::string_view path) override;
  std::string LastEntry() override;
  void SetLastEntry(std::string_view entry) override;
  std::string ResolvePath(std::string_view entry) override;
  bool CreateDatabase(ErrorList& errors, const std::string& path, const SecureString& passphrase) override;

 private:
  HotSyncBinding& binding_;
};

}  // namespace lockwell
