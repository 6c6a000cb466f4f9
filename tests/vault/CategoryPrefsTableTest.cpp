/*
 * Checks the stored byte form of the category preferences table and its lookups. A blob is a
 * 12-byte header (last category, view flags, entry count) followed by entries. An entry is a key
 * and a flag byte: flag 1 ends the entry, and flag 0 is followed by two counted lists of texts and
 * exactly five default-label texts. The helpers build blobs by hand, so the tests pin the byte
 * layout, the unsigned key order, the refusal of short or lying blobs, and the fallback from entry
 * to default entry to built-in values.
 */
#include <gtest/gtest.h>

#include "support/LittleEndian.h"
#include "vault/CategoryPrefsTable.h"

namespace lockwell {
namespace {

using lockwell::testing::Le32;

// A length-prefixed text: a 32-bit little-endian byte count and then the bytes, so "Pwd" takes 4 +
// 3 = 7 bytes.
std::string Text(const std::string& text) { return Le32(static_cast<uint32_t>(text.size())) + text; }

// last category, view flags, then the entries already encoded.
std::string Blob(uint32_t last, uint32_t flags, uint32_t count, const std::string& entries) {
  return Le32(last) + Le32(flags) + Le32(count) + entries;
}

std::string FullEntry(uint32_t key, const std::vector<std::string>& shown,
                      const std::vector<std::string>& labels, const std::array<std::string, 5>& defaults) {
  // The flag byte 0 marks an entry with its own lists. The five default labels carry no count,
  // because their number is fixed.
  std::string out = Le32(key) + std::string(1, '\0') + Le32(static_cast<uint32_t>(shown.size()));
  for (const auto& s : shown) out += Text(s);
  out += Le32(static_cast<uint32_t>(labels.size()));
  for (const auto& s : labels) out += Text(s);
  for (const auto& s : defaults) out += Text(s);
  return out;
}

CategoryPrefs FollowsDefaults() {
  CategoryPrefs prefs;
  prefs.useDefault = true;
  return prefs;
}

TEST(CategoryPrefsTableTest, DefaultsRoundTripThroughTheStoredForm) {
  CategoryPrefsTable table;
  table.InstallDefaults();
  table.SetLastCategory(3);
  table.SetDetailsShown(false);
  table.Store(129, FollowsDefaults());
  std::string blob = table.Serialize();

  CategoryPrefsTable loaded;
  ASSERT_TRUE(loaded.Load(blob));
  EXPECT_TRUE(loaded.IsLoaded());
  EXPECT_EQ(loaded.LastCategory(), 3u);
  EXPECT_FALSE(loaded.DetailsShown());
  EXPECT_EQ(loaded.Entries(), table.Entries());
  // Re-serializing the loaded table must give the same bytes, so the encoding is stable across a
  // load.
  EXPECT_EQ(loaded.Serialize(), blob);
}

TEST(CategoryPrefsTableTest, UseDefaultEntryTakesFiveBytes) {
  CategoryPrefsTable table;
  table.Store(7, FollowsDefaults());
  // A following entry is only its key and flag byte 1, with no lists after it.
  EXPECT_EQ(table.Serialize(), Blob(0, 0, 1, Le32(7) + std::string(1, '\1')));
}

TEST(CategoryPrefsTableTest, EntriesAreWrittenInUnsignedKeyOrder) {
  CategoryPrefsTable table;
  table.Store(CategoryPrefsTable::defaultPrefsKey, FollowsDefaults());
  table.Store(4095, FollowsDefaults());
  table.Store(1, FollowsDefaults());
  std::string one = std::string(1, '\1');
  // defaultPrefsKey is written as 0xFFFFFFFF, and in unsigned order it comes after 4095.
  EXPECT_EQ(table.Serialize(), Blob(0, 0, 3, Le32(1) + one + Le32(4095) + one + Le32(0xFFFFFFFF) + one));
}

// Every way a stored blob can end early or lie about its sizes must fail,
// leave the table empty and unloaded, and never read past the end.
TEST(CategoryPrefsTableTest, TruncatedOrLyingBlobsAreRefused) {
  std::string good = FullEntry(129, {"Title", "Pwd"}, {"Pwd:", " "}, {"Pwd:", " ", " ", " ", " "});
  struct Case {
    const char* name;
    std::string blob;
  } cases[] = {
      {"1 byte", std::string(1, '\0')},
      {"11 bytes", std::string(11, '\0')},
      {"count larger than the entries", Blob(0, 0, 2, good)},
      {"entry without its flag", Blob(0, 0, 1, Le32(5))},
      {"shown count past the end", Blob(0, 0, 1, Le32(5) + std::string(1, '\0') + Le32(0xFFFFFFFF))},
      {"text length past the end",
       Blob(0, 0, 1, Le32(5) + std::string(1, '\0') + Le32(1) + Le32(0x7FFFFFFF) + "x")},
      {"default labels cut short", Blob(0, 0, 1, good.substr(0, good.size() - 3))},
  };
  for (const auto& c : cases) {
    CategoryPrefsTable table;
    // Defaults are installed first, so the empty Entries() below shows that a failed Load clears
    // existing entries, not only that it adds none.
    table.InstallDefaults();
    EXPECT_FALSE(table.Load(c.blob)) << c.name;
    EXPECT_FALSE(table.IsLoaded()) << c.name;
    EXPECT_TRUE(table.Entries().empty()) << c.name;
  }
}

TEST(CategoryPrefsTableTest, EmptyBlobLoadsNothingAndSucceeds) {
  CategoryPrefsTable table;
  // A zero-length blob is accepted as nothing to load, unlike the 1- and 11-byte blobs, which are
  // shorter than the 12-byte header.
  EXPECT_TRUE(table.Load(""));
  EXPECT_TRUE(table.Entries().empty());
}

TEST(CategoryPrefsTableTest, RepeatedKeyKeepsTheLastEntry) {
  std::string first = FullEntry(9, {"Title"}, {"ID:"}, {"ID:", " ", " ", " ", " "});
  std::string second = FullEntry(9, {"Note"}, {"PIN:"}, {"PIN:", " ", " ", " ", " "});
  CategoryPrefsTable table;
  ASSERT_TRUE(table.Load(Blob(0, 0, 2, first + second)));
  // Both entries carry key 9; loading the second replaces the first.
  EXPECT_EQ(table.ShownFields(9), std::vector<std::string>{"Note"});
}

TEST(CategoryPrefsTableTest, LookupsFallBackFromEntryToDefaultsToBuiltIn) {
  CategoryPrefs own;
  own.shownFields = {"Title", "Pwd"};
  own.availableLabels = {"Pwd:"};
  own.defaultLabels = {"Pwd:", "PIN:", " ", " ", " "};

  CategoryPrefsTable table;
  // No default entry at all: the built-in fallback answers.
  EXPECT_EQ(table.ShownFields(129), std::vector<std::string>{"Title"});
  EXPECT_EQ(table.AvailableLabels(129), std::vector<std::string>{"Login:"});
  EXPECT_EQ(table.DefaultLabel(129, 0), " ");

  table.InstallDefaults();
  table.Store(129, own);
  table.Store(130, FollowsDefaults());
  const std::vector<std::string> builtInShown = {"Title", "Login", "URL"};
  EXPECT_EQ(table.ShownFields(129), own.shownFields);
  EXPECT_EQ(table.DefaultLabel(129, 1), "PIN:");
  EXPECT_EQ(table.ShownFields(130), builtInShown) << "an entry that follows the defaults";
  EXPECT_EQ(table.ShownFields(131), builtInShown) << "a category without entry";
  // Key 131 has no entry, so its default label 1 comes from the installed defaults.
  EXPECT_EQ(table.DefaultLabel(131, 1), "Pwd:");

  // The default entry answers even when its own use-default byte is set.
  CategoryPrefs defaults = CategoryPrefs::BuiltInDefaults();
  defaults.useDefault = true;
  table.Store(CategoryPrefsTable::defaultPrefsKey, defaults);
  // Even with its flag set, the default entry is still used as the defaults.
  EXPECT_EQ(table.ShownFields(131), builtInShown);
}

TEST(CategoryPrefsTableTest, RemoveEntriesExceptKeepsOnlyNamedKeys) {
  CategoryPrefsTable table;
  table.InstallDefaults();
  for (uint32_t key : {1u, 129u, 4095u}) table.Store(key, FollowsDefaults());
  // Key 1 is not named, so it is the only one dropped.
  table.RemoveEntriesExcept({129, 4095, CategoryPrefsTable::defaultPrefsKey});
  EXPECT_EQ(table.Find(1), nullptr);
  EXPECT_NE(table.Find(129), nullptr);
  EXPECT_NE(table.Find(4095), nullptr);
  EXPECT_NE(table.Find(CategoryPrefsTable::defaultPrefsKey), nullptr);
}

}  // namespace
}  // namespace lockwell
