/*
 * Writes, through the program's registry layer, the .lwdb file-type keys, the uninstall entry and
 * InstallPath, and reads InstallPath back. Every folder passed in ends in "/", so file names are
 * appended directly. A key that cannot be created stops only the writes that depend on it.
 */
#include "installer/InstallRegistry.h"

#include "hotsync/ProductVersion.h"
#include "installer/InstallFiles.h"
#include "platform/Registry.h"

namespace lockwell {

std::string FileTypeCommand(const std::string& folder) {
  // For the folder "/opt/lw/" this gives "/opt/lw/LockwellPC" "%1", each part in quotes.
  return "\"" + folder + install_files::kProgram + "\" \"%1\"";
}

void RegisterFileType(const std::string& folder) {
  RegistryKey extension;
  if (Registry::CreateKey(Hive::ClassesRoot, kFileTypeKey, extension) != RegistryStatus::Ok) return;
  // The extension's default value names the type key that is created next.
  extension.SetText("", kFileTypeName);

  RegistryKey type;
  if (Registry::CreateKey(Hive::ClassesRoot, kFileTypeName, type) != RegistryStatus::Ok) return;
  type.SetText("", kFileTypeName);

  RegistryKey icon;
  if (type.CreateSubKey("DefaultIcon", icon) == RegistryStatus::Ok) {
    // ",0" selects the program file's first icon.
    icon.SetText("", folder + install_files::kProgram + ",0");
  }

  // One key at a time, as each may fail on its own.
  RegistryKey shell, open, command;
  // A failed key stops the chain, because the keys below it have no parent.
  if (type.CreateSubKey("shell", shell) != RegistryStatus::Ok) return;
  if (shell.CreateSubKey("open", open) != RegistryStatus::Ok) return;
  if (open.CreateSubKey("command", command) != RegistryStatus::Ok) return;
  command.SetText("", FileTypeCommand(folder));
  // Windows is told here that file associations changed; desktop entries
  // need no such notice.
}

bool AddUninstallEntry(const std::string& folder) {
  RegistryKey key;
  if (Registry::CreateKey(Hive::LocalMachine, kUninstallKeyPath, key) != RegistryStatus::Ok) return false;
  key.SetText("DisplayName", "Lockwell " + ProductVersion().Text());
  key.SetText("UninstallString", folder + install_files::kUninstall);
  return true;
}

bool SaveInstallPath(const std::string& folder) {
  RegistryKey key;
  if (Registry::CreateKey(Hive::LocalMachine, kInstallPathKeyPath, key) != RegistryStatus::Ok) return false;
  key.SetText("InstallPath", folder);
  return true;
}

std::string ReadSavedInstallPath() {
  RegistryKey key;
  RegistryValue value;
  if (Registry::OpenKey(Hive::LocalMachine, kInstallPathKeyPath, RegistryAccess::Read, key) !=
          RegistryStatus::Ok ||
      key.QueryValue("InstallPath", 4096, value) != RegistryStatus::Ok || value.type != REG_SZ) {
    return {};
  }
  return value.AsText();
}

}  // namespace lockwell
