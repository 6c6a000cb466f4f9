// End-to-end tests of how `lockwell` names accounts and prints them: IDs for
// accounts that share a title, JSON, single fields for scripts, masking,
// and text from the database that must not act on the terminal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/CliFixture.h"
#include "cli/JsonValue.h"
#include "storage/DatabaseFile.h"
#include "vault/CategoryPrefsTable.h"
#include "vault/LockwellDatabase.h"

namespace lockwell::testing {
namespace {

using AccountOutputTest = CliFixture;

// The IDs `ls --ids --tsv` prints, in list order.
std::vector<std::string> ListedIds(const CliResult& r) {
  std::vector<std::string> ids;
  // The first newline ends the header line; each later line contributes the text up to its first
  // tab, so "ID\tTitle\n17\tA\n18\tB\n" yields {"17", "18"}.
  size_t line = r.out.find('\n');  // after the header
  // The second test stops at a trailing newline, so the final "\n" adds no empty ID.
  while (line != std::string::npos && line + 1 < r.out.size()) {
    ids.push_back(r.out.substr(line + 1, r.out.find('\t', line + 1) - line - 1));
    line = r.out.find('\n', line + 1);
  }
  return ids;
}

// A parse failure fails the test, yet the default-built value is still returned so callers can go
// on.
JsonValue Json(const CliResult& r) {
  JsonValue value;
  EXPECT_TRUE(JsonReader::Parse(r.out, value)) << r.out;
  return value;
}

// Gives the account stored as record-file record `number` the ID of record
// `from`, as a damaged file or a faulty conduit might.
void CopyRecordId(const std::string& path, uint32_t from, uint32_t number) {
  ErrorList errors;
  uint32_t headerSize = 0;
  DatabaseFile file(errors, path, DatabaseFile::kOpenExisting, headerSize);
  ASSERT_TRUE(file.IsOpen()) << errors.Summary();
  std::string source;
  std::string target;
  // Both records are read as raw stored bytes.
  ASSERT_TRUE(file.ReadRecord(errors, from, source) && file.ReadRecord(errors, number, target));
  target.replace(0, 5, source, 0, 5);  // recordId and desktopId
  // Only the first five bytes of record `number` change, so the file then holds two records with
  // one ID.
  ASSERT_TRUE(file.WriteRecord(errors, number, target)) << errors.Summary();
}

TEST_F(AccountOutputTest, AccountsThatShareATitleAreReachedByTheirIds) {
  Create();
  Add("Amazon", {"--field", "Login=first"});
  Add("Amazon", {"--field", "Login=second"});
  // Gives the later mv case a category to move into.
  ASSERT_EQ(Run({"category", "add", Db(), "Business"}).code, 0);
  const std::vector<std::string> ids = ListedIds(Run({"ls", Db(), "--ids", "--tsv"}));
  ASSERT_EQ(ids.size(), 2u);

  // With two Unfiled accounts titled Amazon, the title is ambiguous: exit 1, and the error names
  // each ID with its category and points to --id.
  CliResult r = Run({"show", Db(), "Amazon", "-c", "Unfiled"});
  EXPECT_EQ(r.code, 1);
  for (const std::string& id : ids) {
    EXPECT_NE(r.err.find("ID " + id + " in Unfiled"), std::string::npos) << r.err;
  }
  EXPECT_NE(r.err.find("--id"), std::string::npos) << r.err;

  // The second listed ID is expected to be the account added second.
  r = Run({"show", Db(), "--id", ids[1]});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Login: second"), std::string::npos) << r.out;

  const struct {
    Args command;
    int code;
  } cases[] = {
      {{"edit", Db(), "--id", ids[0], "--field", "Login=changed"}, 0},
      {{"mv", Db(), "--id", ids[0], "Business"}, 0},
      {{"show", Db(), "--id", ids[0], "-c", "Business", "-a", "login"}, 0},
      {{"rm", Db(), "--id", ids[1]}, 0},
      {{"show", Db(), "--id", ids[1]}, 1},            // deleted
      {{"show", Db(), "--id", "12345"}, 1},           // never existed
      {{"show", Db(), "--id", "twelve"}, 2},          // not a number
      {{"show", Db(), "--id", "0" + ids[0]}, 0},      // a leading zero is still decimal
      {{"show", Db(), "Amazon", "--id", ids[0]}, 2},  // a title and an ID
      {{"mv", Db(), "--id", ids[0]}, 2},              // no category
  };
  // The cases run in order and build on each other: the show after mv needs "-c Business", and the
  // two after rm expect ids[1] gone. Exit 1 means no such account and 2 a usage error.
  for (const auto& c : cases) {
    r = Run(c.command);
    // The first and last arguments are enough to tell the cases apart.
    EXPECT_EQ(r.code, c.code) << c.command[0] << " " << c.command.back() << ": " << r.err;
  }
  // -a prints only the value, so the edit made through --id is seen as "changed".
  r = Run({"show", Db(), "--id", ids[0], "-a", "Login"});
  EXPECT_EQ(r.out, "changed\n");
  // After the rm, ids[0] is the only account left.
  EXPECT_EQ(ListedIds(Run({"ls", Db(), "--ids", "--tsv"})), std::vector<std::string>{ids[0]});
}

TEST_F(AccountOutputTest, AnIdIsRefusedOnceTheOpenHadToRepairIds) {
  Create();
  Add("Alpha");
  Add("Beta");
  const std::vector<std::string> ids = ListedIds(Run({"ls", Db(), "--ids", "--tsv"}));
  ASSERT_EQ(ids.size(), 2u);
  // Records 1 and 2 now share one ID, so the next open has to repair IDs.
  CopyRecordId(Db(), 1, 2);
  // Kept to show that the repair made while opening is never written back.
  const std::string before = ReadWhole(Db());
  // Both the original and the copied ID are refused, with nothing on stdout.
  for (const std::string& id : ids) {
    const CliResult r = Run({"show", Db(), "--id", id});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("record IDs were repaired"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Titles still name them; the read changed nothing.
  const CliResult r = Run({"show", Db(), "Beta"});
  EXPECT_EQ(r.code, 0);
  // The warning goes to stderr while the command still exits 0.
  EXPECT_NE(r.err.find("the repair is made for this run and not written"), std::string::npos) << r.err;
  EXPECT_EQ(ReadWhole(Db()), before);
}

TEST_F(AccountOutputTest, ControlCharactersFromTheDatabaseNeverReachTheTerminal) {
  Create();
  // The title carries an escape sequence that sets a terminal window title, ended by BEL.
  const std::string title = "Evil\x1b]0;owned\x07";
  // A carriage return in the login; in the note a newline, which is kept, and a clear-screen
  // sequence.
  Add(title, {"--field", "Login=a\rb", "--note", "one\ntwo\x1b[2J"});
  const struct {
    Args command;
    const char* shown;
  } cases[] = {
      {{"ls", Db()}, "Evil\\x1b]0;owned\\x07"},
      {{"ls", Db(), "--tsv"}, "Evil\\x1b]0;owned\\x07"},
      {{"find", Db(), "Evil"}, "Evil\\x1b]0;owned\\x07"},
      {{"show", Db(), title}, "Login: a\\rb"},
      {{"show", Db(), title}, "one\ntwo\\x1b[2J"},
      {{"show", Db(), title, "--json"}, "Evil\\u001b]0;owned\\u0007"},
      {{"show", Db(), "Nothing like it", "-c", "Evil\x1b[1m"}, ""},
  };
  for (const auto& c : cases) {
    const CliResult r = Run(c.command);
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.command[0] << ": " << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << c.command[0];
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.command[0] << ": " << r.err;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << c.command[0];
  }
}

TEST_F(AccountOutputTest, JsonHoldsEveryFieldMaskedUnlessRevealed) {
  Create();
  Add("Bank", {"--field", "Login=ann", "--field", "Password=hunter2", "--note", "n"});
  CliResult r = Run({"ls", Db(), "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const JsonValue accounts = Json(r);
  ASSERT_EQ(accounts.items.size(), 1u);
  const JsonValue& bank = accounts.items[0];
  EXPECT_EQ(bank["title"].text, "Bank");
  EXPECT_EQ(bank["category"].text, "Unfiled");
  EXPECT_GT(bank["id"].Integer(), 0);
  const std::vector<JsonValue>& fields = bank["fields"].items;
  // Five fields although two were given: every field slot of the account is listed.
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0]["value"].text, "ann");
  EXPECT_EQ(fields[1]["label"].text, "Password:");
  EXPECT_EQ(fields[1]["value"].text, "********");
  // The password appears nowhere in the output, not just not in its field.
  EXPECT_EQ(r.out.find("hunter2"), std::string::npos);

  // --reveal unmasks it; lowercase "bank" is expected to find "Bank", or at() throws.
  r = Run({"find", Db(), "bank", "--json", "--reveal"});
  EXPECT_EQ(Json(r).items.at(0)["fields"].items.at(1)["value"].text, "hunter2");
  r = Run({"show", Db(), "Bank", "--json"});
  // show --json gives one object, with the same id that ls reported.
  EXPECT_EQ(Json(r)["id"].Integer(), bank["id"].Integer());
  EXPECT_EQ(r.out.find("hunter2"), std::string::npos);

  r = Run({"info", Db(), "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const JsonValue info = Json(r);
  EXPECT_EQ(info["owner"].text, "pc");
  EXPECT_EQ(info["accounts"].Integer(), 1);
  EXPECT_EQ(info["waiting"]["new"].Integer(), 1);
  ASSERT_EQ(info["categories"].items.size(), 1u);
  EXPECT_EQ(info["categories"].items[0].text, "Unfiled");
  // The type is checked first, so a missing or non-boolean value fails instead of reading as
  // false.
  EXPECT_EQ(info["resortPending"].type, JsonValue::Type::kBool);
  EXPECT_FALSE(info["resortPending"].boolean);
}

TEST_F(AccountOutputTest, PasswordAndPinLabelsAreMaskedInAnySpellingAndAFieldIsPrintedAlone) {
  Create();
  Add("Bank", {"--field", "Login=ann", "--field", "PASSWORT=pw-1", "--field", "pin code=4711", "--field",
               "Pwd=pw-2", "--note", "a note"});
  CliResult r = Run({"show", Db(), "Bank"});
  // Labels in another case, another language or abbreviated are masked all the same.
  for (const char* secret : {"pw-1", "4711", "pw-2"}) {
    EXPECT_EQ(r.out.find(secret), std::string::npos) << secret << " shown in " << r.out;
  }
  EXPECT_NE(r.out.find("Login: ann"), std::string::npos);
  const struct {
    Args fields;
    int code;
    std::string out;
  } cases[] = {
      {{"-a", "passwort"}, 0, "pw-1\n"},
      {{"-a", "Pin code:", "-a", "Title"}, 0, "4711\nBank\n"},
      {{"-a", "Note"}, 0, "a note\n"},
      {{"-a", "URL"}, 1, ""},
  };
  // -a matches a label ignoring case and a trailing colon, prints one value per line in the order
  // asked, and accepts Title and Note; a field the account lacks gives exit 1 and no output.
  for (const auto& c : cases) {
    Args args = {"show", Db(), "Bank"};
    args.insert(args.end(), c.fields.begin(), c.fields.end());
    r = Run(args);
    // c.fields[1] is the first field name asked for, enough to tell the cases apart.
    EXPECT_EQ(r.code, c.code) << c.fields[1] << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.fields[1];
  }
}

TEST_F(AccountOutputTest, AnEmptyShownFieldsListListsTheTitlesWithoutSavingAnything) {
  Create();
  Add("Bank");
  Add("Mail");
  {
    ErrorList errors;
    // The library is used directly to store default preferences whose shown-fields list is empty.
    LockwellDatabase database(errors, Db(), SecureString("correct horse"),
                              LockwellDatabase::OpenMode::kReadWrite);
    ASSERT_TRUE(database.IsOpen()) << errors.Summary();
    CategoryPrefs prefs = CategoryPrefs::BuiltInDefaults();
    prefs.shownFields.clear();
    database.storeCategoryPrefs(CategoryPrefsTable::defaultPrefsKey, prefs);
    ASSERT_TRUE(database.saveCategoryPrefs(errors)) << errors.Summary();
  }
  // Taken after the preferences are saved, so only what ls itself might write is compared.
  const std::string before = ReadWhole(Db());
  const CliResult r = Run({"ls", Db()});
  EXPECT_EQ(r.code, 0) << r.err;
  // With no shown fields, only the Title column remains.
  EXPECT_EQ(r.out, "Title\nBank\nMail\n");
  EXPECT_EQ(ReadWhole(Db()), before);
}

TEST_F(AccountOutputTest, VersionAndQuietForScripts) {
  CliResult r = RunRaw({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "lockwell 4.0.9\n");
  Create();
  Add("Bank");
  r = Run({"export", Db(), "--format", "csv"});
  // Without -q, a plaintext export warns on stderr.
  EXPECT_NE(r.err.find("clear text"), std::string::npos);
  // -q silences stderr but still prints the exported data on stdout.
  r = Run({"export", Db(), "--format", "csv", "-q"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Bank"), std::string::npos);
}

}  // namespace
}  // namespace lockwell::testing
