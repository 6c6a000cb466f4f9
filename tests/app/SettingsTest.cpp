/*
 * Exercises the settings functions on a real registry store in a per-test folder: the list of
 * remembered databases under DatabaseList, the last database, the install path and the application
 * options. Entries are stored as text values with eight-hex-digit names, and a NextIndex counter
 * picks the next name. ListValues reads the raw values back, so the tests check names, types and
 * the counter as well as what the public readers return. The cases cover byte-exact paths,
 * overlong values, counters that are stale, stored as text or wrapping, a store that cannot be
 * created, and two processes adding entries at once.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Settings.h"
#include "platform/Registry.h"
#include "support/CurrentFolder.h"
#include "support/TempDir.h"

namespace lockwell {
namespace {

using testing::CurrentFolder;
using testing::TempDir;
constexpr auto Ok = RegistryStatus::Ok;
// The registry path uses backslash separators even though the file paths in these tests use
// slashes.
const std::string kListPath = std::string(kSettingsKeyPath) + "\\DatabaseList";

class SettingsTest : public ::testing::Test {
 protected:
  // The values under DatabaseList as "name=text" or "name=dword:N", in order.
  static std::vector<std::string> ListValues() {
    std::vector<std::string> shown;
    RegistryKey key;
    if (Registry::OpenKey(Hive::CurrentUser, kListPath, RegistryAccess::Read, key) != Ok) return shown;
    RegistryValue value;
    // The loop stops at the first status other than Ok, which ends the listing; the bounds passed
    // are far above the sizes these tests store, so values the settings readers skip still show up
    // here.
    for (uint32_t i = 0; key.EnumValue(i, 16384, 1 << 20, value) == Ok; ++i) {
      uint32_t n = 0;
      // A DWORD is shown in decimal as "dword:N", and every other value as its text.
      shown.push_back(value.name + "=" + (value.AsDword(n) ? "dword:" + std::to_string(n) : value.AsText()));
    }
    return shown;
  }

  static RegistryKey CreateKey(Hive hive, const std::string& path) {
    RegistryKey key;
    // EXPECT rather than ASSERT, so the helper still returns a key when creation fails.
    EXPECT_EQ(Registry::CreateKey(hive, path, key), Ok);
    return key;
  }

  static RegistryKey ListKey() { return CreateKey(Hive::CurrentUser, kListPath); }

  // Each test, and in the counter test each case, gets a folder of its own, and every case starts
  // from an empty list.
  TempDir folder{TempDir::kUserFolders};
};

TEST_F(SettingsTest, ACommandLinePathIsRememberedOnceByItsExactBytes) {
  RememberCommandLineDatabase("/x/y.lwdb");
  EXPECT_EQ(ListValues(),
            (std::vector<std::string>{"00000000=PC Database: y.lwdb (/x/y.lwdb)", "NextIndex=dword:1"}));
  EXPECT_EQ(ReadLastDatabase(), "PC Database: y.lwdb (/x/y.lwdb)");
  // Remembering the same path again adds no second entry.
  RememberCommandLineDatabase("/x/y.lwdb");
  EXPECT_EQ(ReadDatabaseEntries(), std::vector<std::string>{"PC Database: y.lwdb (/x/y.lwdb)"});

  // The stored types: text with its zero counted, and a number.
  RegistryKey list = ListKey();
  RegistryValue value;
  ASSERT_EQ(list.QueryValue("00000000", 2048, value), Ok);
  EXPECT_EQ(value.type, REG_SZ);
  // The stored size includes the terminating zero.
  EXPECT_EQ(value.data.size(), std::string("PC Database: y.lwdb (/x/y.lwdb)").size() + 1);
  ASSERT_EQ(list.QueryValue("NextIndex", 4, value), Ok);
  EXPECT_EQ(value.type, REG_DWORD);

  // A name is the file system's bytes: letter case, a Latin-1 byte that is
  // no UTF-8 and the UTF-8 of the same letter each name another file, and
  // each entry reads back byte for byte.
  const std::vector<std::string> others = {"/X/Y.LWDB", "/x/caf\xE9.lwdb", "/x/caf\xC3\xA9.lwdb"};
  std::vector<std::string> expected = {"PC Database: y.lwdb (/x/y.lwdb)"};
  for (const std::string& path : others) {
    RememberCommandLineDatabase(path);
    expected.push_back(MakePcDatabaseEntry(path));
    EXPECT_EQ(ReadLastDatabase(), expected.back());
  }
  EXPECT_EQ(ReadDatabaseEntries(), expected);
  // The Latin-1 byte is kept as it is in both the name and the path, not converted.
  EXPECT_EQ(expected[2], "PC Database: caf\xE9.lwdb (/x/caf\xE9.lwdb)");
}

TEST_F(SettingsTest, ARelativeCommandLinePathIsRememberedAbsolute) {
  // canonical resolves links, so `from` is the folder as the working-directory call reports it.
  const std::string from = std::filesystem::canonical(folder.Make("start")).string();
  struct Case {
    const char* given;
    std::string remembered;
  } cases[] = {
      {"y.lwdb", from + "/y.lwdb"},       {"./sub//y.lwdb", from + "/sub/y.lwdb"},
      {"../y.lwdb", from + "/../y.lwdb"},  // ".." stays: a linked folder leads elsewhere
      {"/abs/./y.lwdb", "/abs/y.lwdb"},   {"sub/", from + "/sub/"},
  };
  // Changes the working folder for the rest of the scope, which is what the relative cases are
  // resolved against.
  CurrentFolder start(from);
  for (const Case& c : cases) {
    RememberCommandLineDatabase(c.given);
    EXPECT_EQ(ReadLastDatabase(), MakePcDatabaseEntry(c.remembered)) << c.given;
  }
}

TEST_F(SettingsTest, PcDatabaseEntriesNameTheFileAndKeepParenthesisedPathsBare) {
  struct Case {
    const char* path;
    const char* entry;
  } cases[] = {
      {"/Data/mine.lwdb", "PC Database: mine.lwdb (/Data/mine.lwdb)"},
      {"mine.lwdb", "PC Database: mine.lwdb (mine.lwdb)"},
      {"/My (old)/a.lwdb", "/My (old)/a.lwdb"},
      {"/odd)/a.lwdb", "/odd)/a.lwdb"},
      {"/folder/", "PC Database:  (/folder/)"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakePcDatabaseEntry(c.path), c.entry) << c.path;

  // A path with a parenthesis is remembered as the bare path, and LastDatabase takes the same
  // text.
  RememberCommandLineDatabase("/My (old)/a.lwdb");
  EXPECT_EQ(ReadDatabaseEntries(), std::vector<std::string>{"/My (old)/a.lwdb"});
  EXPECT_EQ(ReadLastDatabase(), "/My (old)/a.lwdb");
}

// A counter restarted (stored as text) or stale would name a value that
// holds a remembered database; writing there would lose that entry.
TEST_F(SettingsTest, ARestartedOrStaleCounterNeverOverwritesARememberedDatabase) {
  struct Case {
    const char* what;
    std::vector<RegistryValue> before;
    std::vector<std::string> after;
  } cases[] = {
      {"a counter stored as text is deleted and numbering restarts",
       {RegistryValue::Text("NextIndex", "7")},
       {"00000000=new", "NextIndex=dword:1"}},
      {"a restart never overwrites a remembered entry",
       {RegistryValue::Text("00000000", "old"), RegistryValue::Text("NextIndex", "7")},
       {"00000000=old", "00000001=new", "NextIndex=dword:2"}},
      {"a missing counter counts as 0",
       {RegistryValue::Text("00000000", "a"), RegistryValue::Text("00000001", "b")},
       {"00000000=a", "00000001=b", "00000002=new", "NextIndex=dword:3"}},
      {"the counter is used as it stands",
       {RegistryValue::Dword("NextIndex", 0x2A)},
       {"NextIndex=dword:43", "0000002A=new"}},
      {"the counter wraps after FFFFFFFF",
       {RegistryValue::Dword("NextIndex", 0xFFFFFFFF)},
       {"NextIndex=dword:0", "FFFFFFFF=new"}},
  };
  for (const auto& c : cases) {
    TempDir fresh{TempDir::kUserFolders};
    RegistryKey list = ListKey();
    for (const auto& value : c.before) ASSERT_EQ(list.SetValue(value), Ok);
    AddDatabaseEntry("new");
    EXPECT_EQ(ListValues(), c.after) << c.what;
  }
}

TEST_F(SettingsTest, RemovingMatchesTheTextExactlyAndTakesEveryCopy) {
  RegistryKey list = ListKey();
  for (const auto& value : {RegistryValue::Text("00000000", "keep"), RegistryValue::Text("00000001", "gone"),
                            RegistryValue::Text("00000002", "gone"), RegistryValue::Text("00000003", "GONE"),
                            RegistryValue::Dword("NextIndex", 4), RegistryValue::Text("00000004", "gone")}) {
    ASSERT_EQ(list.SetValue(value), Ok);
  }
  // Matching is exact and case-sensitive: every "gone" is removed, including 00000004 at the
  // counter's own index, while "GONE" stays and the counter is not changed.
  RemoveDatabaseEntry("gone");
  EXPECT_EQ(ListValues(), (std::vector<std::string>{"00000000=keep", "00000003=GONE", "NextIndex=dword:4"}));
  // Removing text that no entry holds changes nothing.
  RemoveDatabaseEntry("nothing like it");
  EXPECT_EQ(ReadDatabaseEntries(), (std::vector<std::string>{"keep", "GONE"}));
}

// Reading stopped at a value too long for the buffers would hide every
// remembered database after it from the open dialog, and the duplicate
// check would add them again.
TEST_F(SettingsTest, AValueTooLongToReadDoesNotHideTheRememberedDatabasesAfterIt) {
  RegistryKey list = ListKey();
  RegistryValue binary;
  binary.name = "binary";
  binary.type = REG_BINARY;
  binary.data = {'b', 0};
  for (const auto& value :
       {RegistryValue::Text("00000000", "first"), RegistryValue::Dword("NextIndex", 9), binary,
        RegistryValue::Text("00000001", std::string(2048, 'x')),
        RegistryValue::Text(std::string(128, 'n'), "long name"),
        RegistryValue::Text("00000002", std::string(2047, 'y')), RegistryValue::Text("00000003", "last")}) {
    ASSERT_EQ(list.SetValue(value), Ok);
  }
  // Skipped: the binary value, the NextIndex DWORD, the 2048-character text and the 128-character
  // name; 2047 characters plus the zero still fit the 2048-byte limit.
  EXPECT_EQ(ReadDatabaseEntries(), (std::vector<std::string>{"first", std::string(2047, 'y'), "last"}));
  // The duplicate check sees entries after the overlong one.
  AddDatabaseEntry("last");
  EXPECT_EQ(ReadDatabaseEntries().size(), 3u);
}

// An entry the list cannot be read back with would be invisible in the open
// dialog and stored again on every start.
TEST_F(SettingsTest, AnEntryTooLongToReadBackIsNotStoredSoItIsNotAddedOnEveryStart) {
  RegistryKey list = ListKey();
  ASSERT_EQ(list.SetValue(RegistryValue::Text("00000000", "first")), Ok);
  // One that just fits is stored.
  AddDatabaseEntry(std::string(2047, 'z'));
  // 2048 characters plus the zero exceed what the reader takes, so this entry is not stored.
  AddDatabaseEntry(std::string(2048, 'w'));
  EXPECT_EQ(ReadDatabaseEntries(), (std::vector<std::string>{"first", std::string(2047, 'z')}));
}

TEST_F(SettingsTest, LastDatabaseAndInstallPathReadWithinTheirLimits) {
  EXPECT_EQ(ReadLastDatabase(), "");
  WriteLastDatabase("Palm User: Alpha");
  EXPECT_EQ(ReadLastDatabase(), "Palm User: Alpha");
  RegistryKey settings = CreateKey(Hive::CurrentUser, kSettingsKeyPath);
  ASSERT_EQ(settings.SetText("LastDatabase", std::string(2048, 'x')), Ok);
  EXPECT_EQ(ReadLastDatabase(), "") << "2048 characters and a zero exceed 2048 bytes";
  ASSERT_EQ(settings.SetDword("LastDatabase", 0x41), Ok);
  // The four bytes of 0x41 read as text give "A".
  EXPECT_EQ(ReadLastDatabase(), "A") << "the stored type is not checked";

  EXPECT_EQ(ReadInstallPath(), "");
  struct Case {
    std::string stored, expected;
  } cases[] = {
      {"/opt/Lockwell", "/opt/Lockwell/"},
      {"/opt/Lockwell/", "/opt/Lockwell/"},
      {"", ""},
      {std::string(259, 'p'), std::string(259, 'p') + "/"},
      {std::string(260, 'p'), ""},
  };
  RegistryKey machine = CreateKey(Hive::LocalMachine, kSettingsKeyPath);
  for (const auto& c : cases) {
    ASSERT_EQ(machine.SetText("InstallPath", c.stored), Ok);
    EXPECT_EQ(ReadInstallPath(), c.expected) << c.stored.size();
  }
}

TEST_F(SettingsTest, OptionsReadBackAndAnUnusableValueGivesItsDefault) {
  EXPECT_EQ(ReadAppOptions(), AppOptions{}) << "nothing stored";
  const AppOptions defaults;
  EXPECT_EQ(defaults.clipboardSeconds, 10u);
  EXPECT_EQ(defaults.idleLockMinutes, 0u);
  EXPECT_TRUE(defaults.lockOnScreenLock);

  // Zero seconds and 999 minutes are stored values that round-trip unchanged.
  const AppOptions stored{0, 999, false};
  WriteAppOptions(stored);
  EXPECT_EQ(ReadAppOptions(), stored);

  // Each option on its own, with a value the dialog could not have written.
  const RegistryValue unusable[] = {
      RegistryValue::Dword("ClipboardSeconds", 1000),
      RegistryValue::Text("ClipboardSeconds", "30"),
      RegistryValue::Dword("IdleLockMinutes", 0xFFFFFFFFu),
      RegistryValue::Dword("LockOnScreenLock", 2),
  };
  for (const RegistryValue& value : unusable) {
    SCOPED_TRACE(value.name + (value.type == REG_SZ ? " as text" : " out of range"));
    WriteAppOptions(stored);
    RegistryKey settings = CreateKey(Hive::CurrentUser, kSettingsKeyPath);
    ASSERT_EQ(settings.SetValue(value), Ok);
    AppOptions expected = stored;
    if (value.name == "ClipboardSeconds") expected.clipboardSeconds = defaults.clipboardSeconds;
    if (value.name == "IdleLockMinutes") expected.idleLockMinutes = defaults.idleLockMinutes;
    if (value.name == "LockOnScreenLock") expected.lockOnScreenLock = defaults.lockOnScreenLock;
    // Only the option given the unusable value falls back to its default; the other two keep their
    // stored values.
    EXPECT_EQ(ReadAppOptions(), expected);
  }
}

TEST_F(SettingsTest, KeysAreCreatedOnFirstUse) {
  RegistryKey key;
  EXPECT_EQ(Registry::OpenKey(Hive::CurrentUser, "Software\\Tallmark", RegistryAccess::Read, key),
            RegistryStatus::NotFound);
  // Opening the list key creates every key on its path, down from Software\Tallmark.
  std::optional<RegistryKey> list = OpenDatabaseListKey();
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->Path(), kListPath);
  EXPECT_EQ(Registry::OpenKey(Hive::CurrentUser, "Software\\Tallmark", RegistryAccess::Read, key), Ok);
  // The machine-wide key is only read, never created.
  EXPECT_EQ(ReadInstallPath(), "");
  EXPECT_EQ(Registry::OpenKey(Hive::LocalMachine, kSettingsKeyPath, RegistryAccess::Read, key),
            RegistryStatus::NotFound);
}

TEST_F(SettingsTest, AnUnusableRegistryIsSilent) {
  testing::WriteWhole(folder / "a-file", "x");
  // The registry folder is placed under a plain file, so no key can be created there.
  folder.Set("LOCKWELL_REGISTRY_DIR", folder / "a-file/registry");
  EXPECT_FALSE(OpenSettingsKey().has_value());
  EXPECT_FALSE(OpenDatabaseListKey().has_value());
  RememberCommandLineDatabase("/x/y.lwdb");
  RemoveDatabaseEntry("PC Database: y.lwdb (/x/y.lwdb)");
  EXPECT_EQ(ReadDatabaseEntries(), std::vector<std::string>{});
  EXPECT_EQ(ReadLastDatabase(), "");
  EXPECT_EQ(ReadInstallPath(), "");
  EXPECT_EQ(ReadAppOptions(), AppOptions{});
  // Every reader returns its empty or default value and the other writers do nothing without a
  // word.
  EXPECT_FALSE(WriteAppOptions(AppOptions{45, 7, false})) << "the one write that says it failed";
}

TEST_F(SettingsTest, TwoProcessesAddingAtOnceLoseNoEntry) {
  constexpr int kEach = 200;
  // Creates the list key before the fork, so both children start with it already present.
  OpenDatabaseListKey();
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      for (int i = 0; i < kEach; ++i)
        AddDatabaseEntry("/p" + std::to_string(p) + "/" + std::to_string(i) + ".lwdb");
      // _exit ends the child without running exit handlers or static destructors, so the gtest
      // state copied at the fork is not torn down or reported a second time.
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> entries = ReadDatabaseEntries();
  EXPECT_EQ(entries.size(), 2u * kEach);
  // 400 entries, all distinct, and a counter of 400 show that each add claimed a name of its own
  // and no write overwrote another.
  EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()).size(), 2u * kEach);
  RegistryValue next;
  uint32_t n = 0;
  ASSERT_EQ(ListKey().QueryValue("NextIndex", 4, next), Ok);
  ASSERT_TRUE(next.AsDword(n));
  EXPECT_EQ(n, 2u * kEach);
}

}  // namespace
}  // namespace lockwell
