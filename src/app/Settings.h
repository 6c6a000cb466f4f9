// The desktop program's registry settings and its list of remembered PC
// databases.
//
//   HKEY_CURRENT_USER\Software\Tallmark\LockwellPC
//     "LastDatabase"   REG_SZ    the database entry chosen most recently
//     "ClipboardSeconds" REG_DWORD a copied password's time on the clipboard
//     "IdleLockMinutes"  REG_DWORD minutes without input before Lock (0: never)
//     "LockOnScreenLock" REG_DWORD 1 to lock with the screen, 0 not to
//     subkey DatabaseList
//       "NextIndex"    REG_DWORD the number for the next entry (missing = 0)
//       "00000000" ... REG_SZ    one remembered PC database entry each ("%08X")
//   HKEY_LOCAL_MACHINE\Software\Tallmark\LockwellPC
//     "InstallPath"    REG_SZ    the installation folder (written by setup)
//
// A database entry is one line of text: "Palm User: " + HotSync user name,
// "PC Database: " + file name + " (" + full path + ")", or a bare full path
// when the path itself holds "(" or ")".  Only PC database entries are kept
// under DatabaseList; LastDatabase may hold any of the three.  Paths are the
// file system's bytes, stored and compared as they are: two names that
// differ only in letter case are two files.
//
// The three options accept 0 to 999 (the check box 0 or 1); a value that is
// missing, of another type or out of range reads as its default.
//
// None of these operations but WriteAppOptions reports a failure: a key that
// cannot be opened or created makes reads return empty (or the defaults) and
// writes do nothing.  Keys are opened for
// each call and closed before it returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryKey.h"

namespace lockwell {

inline constexpr char kSettingsKeyPath[] = "Software\\Tallmark\\LockwellPC";
inline constexpr char kPalmUserPrefix[] = "Palm User: ";
inline constexpr char kPcDatabasePrefix[] = "PC Database: ";

// What Edit > Options sets.
struct AppOptions {
  static constexpr uint32_t kMaxNumber = 999;
  // Seconds a copied password stays on the clipboard; 0 until the database
  // closes.
  uint32_t clipboardSeconds = 10;
  // Minutes without keyboard or mouse input before the database locks; 0
  // never.
  uint32_t idleLockMinutes = 0;
  bool lockOnScreenLock = true;

  bool operator==(const AppOptions&) const = default;
};

AppOptions ReadAppOptions();
// False when the options could not all be stored: unlike the database list,
// the user chose them just now and is told (Edit > Options).
bool WriteAppOptions(const AppOptions& options);

// Opens (creating when missing) the per-user settings key with full access.
std::optional<RegistryKey> OpenSettingsKey();
// Opens (creating when missing) the settings key's subkey "DatabaseList".
std::optional<RegistryKey> OpenDatabaseListKey();

// The entry naming the PC database at `path`.
std::string MakePcDatabaseEntry(std::string_view path);
// Appends `entry` to DatabaseList unless an entry with the same bytes is
// there already.
void AddDatabaseEntry(std::string_view entry);
// Deletes every DatabaseList value whose text equals `entry` exactly.
void RemoveDatabaseEntry(std::string_view entry);
// The text of every REG_SZ value under DatabaseList, in enumeration order.
std::vector<std::string> ReadDatabaseEntries();

std::string ReadLastDatabase();
void WriteLastDatabase(std::string_view entry);
// "InstallPath" with a trailing "/" added when missing; empty when unknown.
std::string ReadInstallPath();
// Remembers a database given on the command line as a PC database entry and
// as the last database, its path made absolute against the current folder
// first, so that the entry still names the file from another folder.
void RememberCommandLineDatabase(std::string_view path);

}  // namespace lockwell
