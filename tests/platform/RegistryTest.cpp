/*
 * Exercises the file-backed registry: keys are opened or created under a hive, and values are set,
 * queried, enumerated and deleted through RegistryKey. Each hive is kept as a REGEDIT4 text file
 * in the folder that Registry::Directory derives from the environment. The fixture gives every
 * test its own temporary folder, and ReadBackFromCopy re-points the registry at a copy so that the
 * following reads come from the written file rather than from this process's memory. The tests
 * cover letter case, value order, size limits, refusals, deletion, the file format, damaged files,
 * the lock file and two processes writing at once.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/RegistryLock.h"
#include "support/TempDir.h"

namespace lockwell {
namespace {

using testing::ReadWhole;
using testing::TempDir;
using testing::WriteWhole;
namespace fs = std::filesystem;

constexpr auto CU = Hive::CurrentUser;
constexpr auto Ok = RegistryStatus::Ok;

class RegistryTest : public ::testing::Test {
 protected:
  // Path of a hive's text file, registry/<hive>.reg inside the test's temporary folder, where the
  // tests expect the registry to keep it.
  std::string HiveFile(const std::string& hive = "HKEY_CURRENT_USER") const {
    return folder / ("registry/" + hive + ".reg");
  }

  // On an existing path this opens the key, which several tests rely on; EXPECT rather than ASSERT
  // lets the test go on after a failure, returning the key as the call left it.
  RegistryKey Create(const std::string& path) {
    RegistryKey key;
    EXPECT_EQ(Registry::CreateKey(CU, path, key), Ok) << path;
    return key;
  }

  // Enumerates from index 0 until the first status other than Ok, so a value too large for the
  // limits would end the list early; the limits are large enough for every name and data used
  // here.
  static std::vector<std::string> ValueNames(const RegistryKey& key) {
    std::vector<std::string> names;
    RegistryValue value;
    for (uint32_t i = 0; key.EnumValue(i, 16384, 1 << 20, value) == Ok; ++i) names.push_back(value.name);
    return names;
  }

  // Points the registry at a copy of its folder, so that the next operation
  // reads the hive from its file instead of from what this process remembers.
  void ReadBackFromCopy() {
    // Each copy gets a new numbered folder, so a test can read back several times without copying
    // onto an older copy.
    std::string copy = folder / ("registry-copy-" + std::to_string(++copies_));
    fs::copy(Registry::Directory(), copy);
    // The registry then looks in a folder this process has never read, so it has to load the hive
    // from the copied file.
    folder.Set("LOCKWELL_REGISTRY_DIR", copy);
  }

  TempDir folder{TempDir::kUserFolders};
  int copies_ = 0;
};

TEST_F(RegistryTest, KeyAndValueNamesIgnoreLetterCase) {
  RegistryKey key = Create("Software\\Tallmark\\LockwellPC");
  ASSERT_EQ(key.SetText("LastDatabase", "first"), Ok);
  RegistryKey again;
  ASSERT_EQ(Registry::OpenKey(CU, "SOFTWARE\\tallmark\\lockwellpc", RegistryAccess::Full, again), Ok);
  ASSERT_EQ(again.SetText("LASTDATABASE", "second"), Ok);
  // Creating an existing path spelled in a third letter case opens the same key instead of adding
  // one.
  RegistryKey created = Create("software\\TALLMARK\\LockwellPC");

  RegistryValue value;
  // The query name matches regardless of case and sees the second write, which was made through
  // another handle.
  ASSERT_EQ(created.QueryValue("lastdatabase", 100, value), Ok);
  EXPECT_EQ(value.AsText(), "second");
  // The value keeps the name it was created with; no second key or value.
  EXPECT_EQ(ValueNames(key), std::vector<std::string>{"LastDatabase"});
  std::string text = ReadWhole(HiveFile());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Tallmark\\LockwellPC]"), std::string::npos) << text;
  // The file keeps the spelling from the first creation; later spellings leave no trace in it.
  EXPECT_EQ(text.find("TALLMARK"), std::string::npos) << text;
}

TEST_F(RegistryTest, ValuesEnumerateInCreationOrder) {
  RegistryKey key = Create("List");
  for (const char* name : {"c", "a", "b"}) ASSERT_EQ(key.SetText(name, name), Ok);
  // Setting an existing value under another letter case replaces its data but keeps its place in
  // the order.
  ASSERT_EQ(key.SetText("A", "replaced"), Ok);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"c", "a", "b"}));
  ASSERT_EQ(key.DeleteValue("C"), Ok);
  // A value that is deleted and then set again counts as new and moves to the end.
  ASSERT_EQ(key.SetText("c", "again"), Ok);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"a", "b", "c"}));
  ReadBackFromCopy();
  RegistryKey reopened;
  ASSERT_EQ(Registry::OpenKey(CU, "List", RegistryAccess::Read, reopened), Ok);
  // The order is written to the file, not only kept in memory.
  EXPECT_EQ(ValueNames(reopened), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RegistryTest, QueryAndEnumerationRefuseWhatDoesNotFitTheirLimits) {
  RegistryKey key = Create("Limits");
  const std::string name127(127, 'n');
  const std::string name128(128, 'm');
  // With its terminating zero the 127-letter name takes exactly 128, the name limit used below,
  // while the 128-letter name needs 129.
  ASSERT_EQ(key.SetText(name127, "abc"), Ok);  // index 0
  ASSERT_EQ(key.SetText(name128, "abc"), Ok);  // index 1
  ASSERT_EQ(key.SetDword("d", 7), Ok);         // index 2

  struct Case {
    const char* what;
    uint32_t index;
    size_t nameLimit, dataLimit;
    RegistryStatus expected;
  } cases[] = {
      {"name and text with its zero fit exactly", 0, 128, 4, Ok},
      {"text one byte over: its zero counts", 0, 128, 3, RegistryStatus::MoreData},
      {"name needs room for its terminating zero", 1, 128, 4, RegistryStatus::MoreData},
      {"a value after one that did not fit", 2, 128, 4, Ok},
      {"past the last value", 3, 128, 2048, RegistryStatus::NoMoreItems},
  };
  // The text "abc" needs 4 bytes with its zero, so a data limit of 3 is one short; the four-byte
  // number at index 2 fits the same limit of 4, which shows that one refusal does not stop later
  // indices.
  for (const auto& c : cases) {
    RegistryValue value;
    EXPECT_EQ(key.EnumValue(c.index, c.nameLimit, c.dataLimit, value), c.expected) << c.what;
  }

  RegistryValue value;
  // A limit that is too small still reports the type but gives no data at all, not a cut-off part
  // of it.
  EXPECT_EQ(key.QueryValue(name127, 3, value), RegistryStatus::MoreData);
  EXPECT_EQ(value.type, REG_SZ);
  EXPECT_TRUE(value.data.empty());
  ASSERT_EQ(key.QueryValue(name127, 4, value), Ok);
  EXPECT_EQ(value.data, (std::vector<uint8_t>{'a', 'b', 'c', 0}));
}

TEST_F(RegistryTest, RefusesWritesWithoutAccessAndNamesItCannotHold) {
  Create("Software\\Tallmark");
  RegistryKey readOnly;
  ASSERT_EQ(Registry::OpenKey(CU, "Software\\Tallmark", RegistryAccess::Read, readOnly), Ok);
  // This reopens the key that readOnly already holds, and both handles stay open; the results
  // below show that access belongs to each handle, not to the key.
  RegistryKey full = Create("Software\\Tallmark");
  RegistryKey closed;
  RegistryKey sub;
  RegistryValue value;

  struct Case {
    const char* what;
    RegistryStatus got, expected;
  } cases[] = {
      {"set through a read-only key", readOnly.SetText("v", "x"), RegistryStatus::AccessDenied},
      {"delete through a read-only key", readOnly.DeleteValue("v"), RegistryStatus::AccessDenied},
      {"create below a read-only key", readOnly.CreateSubKey("x", sub), RegistryStatus::AccessDenied},
      {"open a missing key", Registry::OpenKey(CU, "Software\\Nobody", RegistryAccess::Read, sub),
       RegistryStatus::NotFound},
      {"query a missing value", full.QueryValue("missing", 10, value), RegistryStatus::NotFound},
      {"delete a missing value", full.DeleteValue("missing"), RegistryStatus::NotFound},
      {"empty name inside a path", Registry::CreateKey(CU, "a\\\\b", sub), RegistryStatus::InvalidName},
      {"trailing separator", Registry::CreateKey(CU, "a\\", sub), RegistryStatus::InvalidName},
      {"line break in a key name", Registry::CreateKey(CU, "a\nb", sub), RegistryStatus::InvalidName},
      {"line break in a value name", full.SetText("a\nb", "x"), RegistryStatus::InvalidName},
      {"a key that is not open", closed.SetText("v", "x"), RegistryStatus::InvalidHandle},
  };
  // Each call ran once, in order, while the array was being built; the loop only compares the
  // statuses.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // None of the refused writes left a value behind.
  EXPECT_EQ(ValueNames(full), std::vector<std::string>{});
}

TEST_F(RegistryTest, DeletesKeysWholeOrOnlyWhenEmpty) {
  // LockwellPC and Empty sit below Tallmark; Other is a sibling that only the read-only deletion
  // case tries to remove.
  const std::vector<std::string> keys = {"Software\\Tallmark\\LockwellPC", "Software\\Tallmark\\Empty",
                                         "Software\\Tallmark", "Software\\Other"};
  struct Case {
    const char* what;
    std::function<RegistryStatus()> act;
    RegistryStatus expected;
    // Keys that must be missing afterwards; every other key in keys must still open.
    std::set<std::string> gone;
  };
  // WholeTree removes Tallmark together with both of its subkeys, even though the path is given in
  // another letter case; Software\Other is left alone.
  const Case cases[] = {
      {"a tree, named in another letter case",
       [] { return Registry::DeleteKey(CU, "SOFTWARE\\tallmark", RegistryDeletion::WholeTree); },
       Ok,
       {"Software\\Tallmark\\LockwellPC", "Software\\Tallmark\\Empty", "Software\\Tallmark"}},
      {"an empty key",
       [] { return Registry::DeleteKey(CU, "Software\\Tallmark\\Empty", RegistryDeletion::OnlyWhenEmpty); },
       Ok,
       {"Software\\Tallmark\\Empty"}},
      {"a key with subkeys, only when empty",
       [] { return Registry::DeleteKey(CU, "Software\\Tallmark", RegistryDeletion::OnlyWhenEmpty); },
       RegistryStatus::NotEmpty,
       {}},
      {"a key with a value, only when empty",
       [] {
         // LockwellPC has no subkeys but holds InstallPath, and that value alone makes it not
         // empty.
         return Registry::DeleteKey(CU, "Software\\Tallmark\\LockwellPC", RegistryDeletion::OnlyWhenEmpty);
       },
       RegistryStatus::NotEmpty,
       {}},
      {"below an open key",
       [] {
         RegistryKey software;
         EXPECT_EQ(Registry::OpenKey(CU, "Software", RegistryAccess::Full, software), Ok);
         // The subkey path is relative to the open key and may have several parts.
         return software.DeleteSubKey("Tallmark\\LockwellPC", RegistryDeletion::WholeTree);
       },
       Ok,
       {"Software\\Tallmark\\LockwellPC"}},
      {"through a read-only key",
       [] {
         RegistryKey software;
         EXPECT_EQ(Registry::OpenKey(CU, "Software", RegistryAccess::Read, software), Ok);
         // Deleting through a handle needs write access on that handle.
         return software.DeleteSubKey("Other", RegistryDeletion::WholeTree);
       },
       RegistryStatus::AccessDenied,
       {}},
      {"a missing key",
       [] { return Registry::DeleteKey(CU, "Software\\Nobody", RegistryDeletion::WholeTree); },
       RegistryStatus::NotFound,
       {}},
      {"below a missing key",
       [] { return Registry::DeleteKey(CU, "Nobody\\Other", RegistryDeletion::WholeTree); },
       RegistryStatus::NotFound,
       {}},
      {"the hive itself",
       [] { return Registry::DeleteKey(CU, "", RegistryDeletion::WholeTree); },
       RegistryStatus::InvalidName,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same tree; the status is ignored because Software does not exist
    // before the first case.
    Registry::DeleteKey(CU, "Software", RegistryDeletion::WholeTree);
    for (const std::string& path : keys) Create(path);
    // Create on the existing key opens it, so the value lands on the key built just above and
    // keeps it from being empty.
    ASSERT_EQ(Create("Software\\Tallmark\\LockwellPC").SetText("InstallPath", "/opt/lw/"), Ok);

    // Cases that fail must change nothing, which their empty gone sets check.
    EXPECT_EQ(c.act(), c.expected);
    // What is gone is gone from the file too.
    ReadBackFromCopy();
    for (const std::string& path : keys) {
      RegistryKey key;
      const RegistryStatus found = Registry::OpenKey(CU, path, RegistryAccess::Read, key);
      EXPECT_EQ(found, c.gone.count(path) ? RegistryStatus::NotFound : Ok) << path;
    }
  }
}

TEST_F(RegistryTest, EveryKindOfValueSurvivesTheHiveFile) {
  struct Case {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> data;
  } cases[] = {
      {"plain", REG_SZ, {'C', ':', '\\', 'x', 0}},
      {"quotes \"and\" \\ in the name", REG_SZ, {'"', '\\', '"', 0}},
      {"", REG_SZ, {'d', 'e', 'f', 0}},  // the default value
      {"empty text", REG_SZ, {0}},
      {"ansi bytes", REG_SZ, {0xE9, 0x80, 0xFF, 0}},
      {"line break", REG_SZ, {'a', '\r', '\n', 'b', 0}},
      {"no terminating zero", REG_SZ, {'a', 'b'}},
      {"zero inside", REG_SZ, {'a', 0, 'b', 0}},
      {"number", REG_DWORD, {0x2a, 0, 0, 0x80}},
      {"short number", REG_DWORD, {1, 2}},
      {"binary", REG_BINARY, {0, 1, 0xfe}},
      {"empty binary", REG_BINARY, {}},
      {"multi text", 7, {'a', 0, 'b', 0, 0}},
      {"large type", 0x12345678, {9}},
  };
  // Values are set in the order of the cases, which is also the order enumeration must give back
  // below.
  RegistryKey key = Create("Kinds");
  for (const auto& c : cases) {
    RegistryValue value;
    value.name = c.name;
    value.type = c.type;
    value.data = c.data;
    ASSERT_EQ(key.SetValue(value), Ok) << c.name;
  }
  std::string text = ReadWhole(HiveFile());
  // In the file, quotes and backslashes in names and text get a backslash before them, the default
  // value is @, a number is written as eight hex digits read from its four little-endian bytes
  // (2a,00,00,80 gives 8000002a), and binary data is written as comma-separated hex bytes.
  for (const char* line :
       {"\"plain\"=\"C:\\\\x\"\n", "\"quotes \\\"and\\\" \\\\ in the name\"=\"\\\"\\\\\\\"\"\n",
        "@=\"def\"\n", "\"number\"=dword:8000002a\n", "\"binary\"=hex:00,01,fe\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  ReadBackFromCopy();
  RegistryKey reopened;
  // Opened by a lower-case name, to show that case is still ignored after the hive is read from
  // the file.
  ASSERT_EQ(Registry::OpenKey(CU, "kinds", RegistryAccess::Read, reopened), Ok);
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    RegistryValue value;
    // A data limit of 100 is larger than any case; text without its zero, text with a zero inside,
    // the short number and the large type must all come back byte for byte.
    ASSERT_EQ(reopened.EnumValue(i, 16384, 100, value), Ok) << cases[i].name;
    EXPECT_EQ(value.name, cases[i].name);
    EXPECT_EQ(value.type, cases[i].type) << cases[i].name;
    EXPECT_EQ(value.data, cases[i].data) << cases[i].name;
  }
}

TEST_F(RegistryTest, ReadsAnExportWrittenByHand) {
  fs::create_directories(folder / "registry");
  // A hand-written export: CRLF line ends, a comment line, the hive name in lower case, a number
  // without leading zeros, a hex(2) value continued onto the next line by a trailing backslash,
  // and a second section for the same key whose values are merged into the first.
  WriteWhole(HiveFile(),
             "REGEDIT4\r\n"
             "; written by a person\r\n"
             "\r\n"
             "[hkey_current_user\\Software\\Tallmark\\LockwellPC\\DatabaseList]\r\n"
             "\"NextIndex\"=dword:2\r\n"
             "\"00000000\"=\"PC Database: a.lwdb (/d/a.lwdb)\"\r\n"
             "\"Path\"=hex(2):25,48,\\\r\n"
             "  4f,25,00\r\n"
             "\r\n"
             "[HKEY_CURRENT_USER\\Software\\Tallmark\\LockwellPC\\DatabaseList]\r\n"
             "\"Later\"=\"merged\"\r\n");
  RegistryKey key;
  ASSERT_EQ(Registry::OpenKey(CU, "Software\\Tallmark\\LockwellPC\\DatabaseList", RegistryAccess::Read, key),
            Ok);
  // Merging keeps the values in the order they appear across both sections.
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"NextIndex", "00000000", "Path", "Later"}));
  RegistryValue value;
  uint32_t number = 0;
  ASSERT_EQ(key.QueryValue("nextindex", 4, value), Ok);
  EXPECT_TRUE(value.AsDword(number));
  EXPECT_EQ(number, 2u);
  ASSERT_EQ(key.QueryValue("Path", 100, value), Ok);
  EXPECT_EQ(value.type, 2u);
  EXPECT_EQ(value.data, (std::vector<uint8_t>{'%', 'H', 'O', '%', 0}));
  // Parent keys exist even without a section of their own.
  RegistryKey parent;
  EXPECT_EQ(Registry::OpenKey(CU, "Software\\Tallmark", RegistryAccess::Read, parent), Ok);
}

TEST_F(RegistryTest, ADamagedHiveIsKeptAsideAndReported) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"not a registry file", "garbage\n"},
      {"empty file", ""},
      {"no header", "[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\"\n"},
      {"value before any section", "REGEDIT4\n\"v\"=\"x\"\n"},
      {"section of another hive", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n"},
      {"unterminated text", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\n"},
      {"unknown escape", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"a\\tb\"\n"},
      {"malformed number", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:123456789\n"},
      {"malformed bytes", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=hex:1,zz\n"},
      {"deletion entry", "REGEDIT4\n[-HKEY_CURRENT_USER\\A]\n"},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so a file kept from an earlier case cannot be counted for this
    // one.
    TempDir fresh{TempDir::kUserFolders};
    fs::create_directories(fresh / "registry");
    const std::string hive = fresh / "registry/HKEY_CURRENT_USER.reg";
    WriteWhole(hive, c.text);

    ::testing::internal::CaptureStderr();
    RegistryKey key;
    // A damaged hive does not make the call fail in its own way; the hive reads as empty, so the
    // key is simply not found.
    EXPECT_EQ(Registry::OpenKey(CU, "A", RegistryAccess::Read, key), RegistryStatus::NotFound) << c.what;
    std::string report = ::testing::internal::GetCapturedStderr();

    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(fresh / "registry")) {
      std::string name = entry.path().filename().string();
      // A kept file has the hive's file name followed by .damaged- and a suffix, and exactly one
      // must exist for each damaged case.
      if (name.rfind("HKEY_CURRENT_USER.reg.damaged-", 0) == 0) kept.push_back(entry.path().string());
    }
    ASSERT_EQ(kept.size(), 1u) << c.what;
    EXPECT_EQ(ReadWhole(kept[0]), c.text) << c.what;
    // The report written to standard error names the kept file's path.
    EXPECT_NE(report.find(kept[0]), std::string::npos) << c.what << ": " << report;
    // The hive's own file name is left free for a new hive.
    EXPECT_FALSE(fs::exists(hive)) << c.what;

    // The hive starts empty and is written anew; the kept file stays as it was.
    RegistryKey created;
    ASSERT_EQ(Registry::CreateKey(CU, "A", created), Ok) << c.what;
    ASSERT_EQ(created.SetText("v", "fresh"), Ok) << c.what;
    EXPECT_EQ(ReadWhole(kept[0]), c.text) << c.what;
    // The new file starts with the header line and an LF line end, whatever the damaged file held.
    EXPECT_EQ(ReadWhole(hive).rfind("REGEDIT4\n", 0), 0u) << c.what;
  }
}

TEST_F(RegistryTest, ASecondDamageNeverReplacesTheFirstKeptFile) {
  fs::create_directories(folder / "registry");
  // Both rounds damage the same hive file, so the second kept file needs a name of its own or the
  // first damage would be overwritten.
  for (const char* text : {"first damage", "second damage"}) {
    WriteWhole(HiveFile(), text);
    ::testing::internal::CaptureStderr();
    RegistryKey key;
    EXPECT_EQ(Registry::OpenKey(CU, "A", RegistryAccess::Read, key), RegistryStatus::NotFound);
    ::testing::internal::GetCapturedStderr();
  }
  std::set<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder / "registry")) {
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
      kept.insert(ReadWhole(entry.path().string()));
    }
  }
  // Both contents are found, each in its own kept file.
  EXPECT_EQ(kept, (std::set<std::string>{"first damage", "second damage"}));
}

TEST_F(RegistryTest, WritesLeaveOnlyTheHiveAndItsLock) {
  RegistryKey key = Create("Software\\Tallmark\\LockwellPC");
  // Five rewrites of the hive must leave no temporary or backup files; the lock file
  // HKEY_CURRENT_USER.lock sits beside the hive.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(key.SetDword("n", i), Ok);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder / "registry")) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.reg"}));
}

TEST_F(RegistryTest, TheFolderFollowsTheEnvironment) {
  const std::string home = folder / "home";
  struct Case {
    const char* what;
    const char* registryDir;
    const char* configHome;
    const char* homeDir;
    std::string expected;
  } cases[] = {
      {"our own variable first", "/r/dir", "/c", home.c_str(), "/r/dir"},
      {"then the XDG configuration folder", nullptr, "/c", home.c_str(), "/c/tallmark/registry"},
      {"a relative XDG value is ignored", nullptr, "rel", home.c_str(), home + "/.config/tallmark/registry"},
      {"else below the home folder", nullptr, nullptr, home.c_str(), home + "/.config/tallmark/registry"},
      {"no home folder: nowhere", nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    TempDir scope{TempDir::kUserFolders};  // restores the variables afterwards
    auto set = [&](const char* name, const char* value) {
      if (value != nullptr) {
        scope.Set(name, value);
      } else {
        scope.Unset(name);
      }
    };
    set("LOCKWELL_REGISTRY_DIR", c.registryDir);
    set("XDG_CONFIG_HOME", c.configHome);
    set("HOME", c.homeDir);
    // LOCKWELL_REGISTRY_DIR is used as given, then an absolute XDG_CONFIG_HOME with
    // tallmark/registry appended, then HOME/.config/tallmark/registry; a relative XDG value falls
    // through to HOME, and with none of these set the result is empty.
    EXPECT_EQ(Registry::Directory(), c.expected) << c.what;
  }
  // With nowhere to keep the hives, operations fail instead of guessing.
  folder.Unset("LOCKWELL_REGISTRY_DIR");
  folder.Unset("XDG_CONFIG_HOME");
  folder.Unset("HOME");
  RegistryKey key;
  // An empty directory makes operations fail with IoError.
  EXPECT_EQ(Registry::CreateKey(CU, "Software", key), RegistryStatus::IoError);
}

// Runs `work` in two child processes at once and expects both to succeed.
template <typename Work>
void RunInTwoProcesses(Work work) {
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    // Both children are forked before either is waited for, so the two run at the same time.
    children[p] = fork();
    // ASSERT here returns only from this helper, not from the test.
    ASSERT_GE(children[p], 0);
    // _exit ends the child without running exit handlers copied from the parent or the test
    // framework's shutdown; the status, 0 or 1, is all the child reports.
    if (children[p] == 0) _exit(work(p) ? 0 : 1);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  // Each process writes 200 values of its own and increments Counter 200 times, so the result must
  // be 401 distinct names and a count of 400.
  constexpr int kEach = 200;
  Create("Shared");
  RunInTwoProcesses([](int p) {
    RegistryKey key;
    if (Registry::OpenKey(CU, "Shared", RegistryAccess::Full, key) != Ok) return false;
    for (int i = 0; i < kEach; ++i) {
      // Appended piece by piece: GCC 12 warns (-Wrestrict) about "p" + to_string(...).
      std::string name = "p";
      name += std::to_string(p);
      name += '-';
      name += std::to_string(i);
      // The names of the two processes never collide, so a lost write would show up as a missing
      // name.
      if (key.SetText(name, "x") != Ok) return false;
      // A read-modify-write held together by the lock.
      RegistryLock lock(CU);
      RegistryValue counter;
      uint32_t n = 0;
      // A missing Counter leaves n at 0, which starts the count; a Counter that exists but is not
      // a number fails the child.
      if (key.QueryValue("Counter", 4, counter) == Ok && !counter.AsDword(n)) return false;
      if (key.SetDword("Counter", n + 1) != Ok) return false;
    }
    return true;
  });
  RegistryKey key;
  ASSERT_EQ(Registry::OpenKey(CU, "Shared", RegistryAccess::Read, key), Ok);
  std::vector<std::string> names = ValueNames(key);
  // The set counts distinct names: 2 × 200 plus Counter gives 401.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 2u * kEach + 1);
  RegistryValue counter;
  uint32_t n = 0;
  ASSERT_EQ(key.QueryValue("Counter", 4, counter), Ok);
  ASSERT_TRUE(counter.AsDword(n));
  EXPECT_EQ(n, 2u * kEach);
}

}  // namespace
}  // namespace lockwell
