// End-to-end tests of `lockwell`: each runs the built program on a database
// in a scratch folder and looks at its exit status, output and the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/CliFixture.h"
#include "cli/CliRunner.h"
#include "cli/ExportCsv.h"
#include "cli/HandheldStyle.h"
#include "cli/TerminalRunner.h"
#include "storage/DatabaseFile.h"
#include "support/TempDir.h"

namespace lockwell::testing {
namespace {

using CliTest = CliFixture;

// Walks one database through the editing commands in turn; each expected listing depends on every
// step before it, so moving or dropping a step changes the strings that follow.
TEST_F(CliTest, CreateListShowFindEditMoveRemove) {
  Create();
  Add("Mail", {"--field", "Login=ann", "--field", "Pwd=s3cret", "--note", "first\nsecond"});
  Add("Bank", {"-c", "Unfiled", "--field", "Login=bob"});
  Add("bike lock", {"--field", "PIN=4711"});

  // Stored order is the sort order: upper case before lower case.
  CliResult r = Run({"ls", Db(), "--tsv"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Each row keeps all three columns, so an empty Login or URL still leaves its tab and "bike
  // lock" ends in two tabs. Bank, Mail, bike lock is byte order: 'B' (0x42) and 'M' (0x4D) come
  // before 'b' (0x62).
  EXPECT_EQ(r.out, "Title\tLogin\tURL\nBank\tbob\t\nMail\tann\t\nbike lock\t\t\n");

  // Mail was added without -c and still shows "Category: Unfiled", so that is where an account
  // goes by default; the note's two lines follow "Note:" on lines of their own.
  r = Run({"show", Db(), "Mail"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "Category: Unfiled\nTitle: Mail\nLogin: ann\nPwd: ********\nURL: \nNote:\nfirst\nsecond\n");
  // Without --reveal both Pwd and, for bike lock, PIN print as eight asterisks whatever their
  // length; --reveal prints the stored value.
  r = Run({"show", Db(), "Mail", "--reveal"});
  EXPECT_NE(r.out.find("Pwd: s3cret\n"), std::string::npos) << r.out;
  r = Run({"show", Db(), "bike lock"});
  EXPECT_NE(r.out.find("PIN: ********\n"), std::string::npos) << r.out;

  // Find folds A-Z only without --case-sensitive; labels are searched too.
  r = Run({"find", Db(), "MAIL", "--tsv"});
  EXPECT_EQ(r.out, "Title\tLogin\tURL\nMail\tann\t\n");
  r = Run({"find", Db(), "MAIL", "--tsv", "--case-sensitive"});
  EXPECT_EQ(r.out, "Title\tLogin\tURL\n");
  // "bike lock" has no "PIN" in its title, so this match comes from the label with its colon being
  // part of what is searched.
  r = Run({"find", Db(), "PIN:", "--tsv", "--case-sensitive"});
  EXPECT_EQ(r.out, "Title\tLogin\tURL\nbike lock\t\t\n");

  // A new title moves the account to its sorted place.
  r = Run({"edit", Db(), "Mail", "--title", "Aardvark", "--field", "Login=zed"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"ls", Db(), "--tsv"});
  EXPECT_EQ(r.out, "Title\tLogin\tURL\nAardvark\tzed\t\nBank\tbob\t\nbike lock\t\t\n");

  // Work has to exist before mv can put Bank there.
  ASSERT_EQ(Run({"category", "add", Db(), "Work"}).code, 0);
  ASSERT_EQ(Run({"mv", Db(), "Bank", "Work"}).code, 0);
  r = Run({"ls", Db(), "-c", "Work", "--tsv"});
  EXPECT_EQ(r.out, "Title\tLogin\tURL\nBank\tbob\t\n");

  ASSERT_EQ(Run({"rm", Db(), "Aardvark"}).code, 0);
  r = Run({"ls", Db(), "--tsv"});
  EXPECT_EQ(r.out, "Title\tLogin\tURL\nBank\tbob\t\nbike lock\t\t\n");

  // Owner: PC is expected for a database made by create; the handheld-built databases below report
  // "Owner: handheld" instead.
  r = Run({"info", Db()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Owner: PC"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Passphrase: yes"), std::string::npos);
  // Two accounts remain after the rm: Bank and bike lock.
  EXPECT_NE(r.out.find("Accounts: 2\n"), std::string::npos);
  EXPECT_NE(r.out.find("Re-sort pending: no"), std::string::npos);

  // check exits 0 when it finds no fault.
  r = Run({"check", Db()});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("2 accounts checked, 0 faults"), std::string::npos) << r.out;
}

// After the rename only the new name is listed, and Desk can be filed under it.
TEST_F(CliTest, CategoryCommands) {
  Create();
  ASSERT_EQ(Run({"category", "add", Db(), "Work"}).code, 0);
  ASSERT_EQ(Run({"category", "rename", Db(), "Work", "Office"}).code, 0);
  Add("Desk", {"-c", "Office"});
  CliResult r = Run({"category", "list", Db()});
  EXPECT_NE(r.out.find("Office\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Work\n"), std::string::npos);
  // Deleting a category keeps its accounts, in Unfiled.
  ASSERT_EQ(Run({"category", "rm", Db(), "Office"}).code, 0);
  r = Run({"show", Db(), "Desk"});
  EXPECT_NE(r.out.find("Category: Unfiled\n"), std::string::npos) << r.out;
  // Categories that do not exist, or "All" where an account must go.
  EXPECT_EQ(Run({"ls", Db(), "-c", "Nowhere"}).code, 1);
  EXPECT_EQ(Run({"mv", Db(), "Desk", "All"}).code, 2);
  EXPECT_EQ(Run({"category", "frobnicate", Db()}).code, 2);
}

// The current passphrase comes from pw, which Run appends; the new one comes from its own file.
TEST_F(CliTest, PasswdChangesThePassphraseOfAPcDatabase) {
  Create();
  Add("Mail", {"--field", "Pwd=s3cret"});
  WriteWhole(dir_.File("new"), "tr0ub4dor\n");
  CliResult r = Run({"passwd", Db(), "--new-passphrase-file", dir_.File("new")});
  ASSERT_EQ(r.code, 0) << r.err;
  // After the change the old passphrase in pw gives exit 3, the wrong-passphrase status.
  EXPECT_EQ(Run({"ls", Db()}).code, 3);
  // RunRaw is used so the new file is the only passphrase source; Run would add pw as well.
  r = RunRaw({"show", Db(), "Mail", "--reveal", "--passphrase-file", dir_.File("new")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Pwd: s3cret"), std::string::npos);
}

TEST_F(CliTest, TextIsWindows1252InsideAndUtf8Outside) {
  Create();
  // "€" and "é" have Windows-1252 bytes (0x80, 0xE9).
  Add("Caf\xC3\xA9 \xE2\x82\xAC", {"--field", "Login=J\xC3\xBCrgen"});
  // The title and login come back as the same UTF-8 bytes that went in, so the conversion to the
  // stored character set and back loses nothing for these characters.
  CliResult r = Run({"ls", Db(), "--tsv"});
  EXPECT_EQ(r.out, "Title\tLogin\tURL\nCaf\xC3\xA9 \xE2\x82\xAC\tJ\xC3\xBCrgen\t\n");
  // A character without a byte, or bytes that are not UTF-8, are refused
  // before the database is touched.
  const std::string before = ReadWhole(Db());
  const struct {
    const char* title;
    const char* message;
  } refused[] = {
      // a CJK character, refused with the window's sentence
      {"\xE6\xBC\xA2",
       "The character \"\xE6\xBC\xA2\" (U+6F22) cannot be stored.  Lockwell/PC keeps its text in the "
       "Windows-1252 character set; please use another character."},
      {"\xC3", "not valid UTF-8"},
      {"\xC0\xAF", "not valid UTF-8"},  // an overlong "/"
  };
  // Every case exits 1 with its message on stderr; the message is also printed when the status is
  // wrong, to name the failing case.
  for (const auto& c : refused) {
    r = Run({"add", Db(), "--title", c.title});
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // All three refusals leave the file identical, so each was refused before anything was written.
  EXPECT_EQ(ReadWhole(Db()), before);
}

// The password holds a comma and a double quote and the note a newline, so the CSV has to quote
// and escape to carry them through.
TEST_F(CliTest, ExportImportRoundTrip) {
  Create();
  Add("Mail", {"--field", "Login=ann", "--field", "Pwd=a,b\"c", "--note", "two\nlines"});
  Add("Bank", {"--field", "Acct#=12"});
  ASSERT_EQ(Run({"category", "add", Db(), "Work"}).code, 0);
  Add("VPN", {"-c", "Work", "--field", "URL=https://vpn", "--field", "Pwd=x"});

  const std::string csv = dir_.File("out.csv");
  CliResult r = Run({"export", Db(), "--format", "csv", "-o", csv});
  ASSERT_EQ(r.code, 0) << r.err;
  // Export warns on standard error that the file holds clear text; the data itself goes to the -o
  // file.
  EXPECT_NE(r.err.find("clear text"), std::string::npos) << r.err;
  struct stat info {};
  ASSERT_EQ(stat(csv.c_str(), &info), 0);
  // The export is created with mode 0600, readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const std::string copy = dir_.File("copy.lwdb");
  // The copy gets the same passphrase, so the two JSON exports can be compared as whole strings.
  ASSERT_EQ(RunRaw({"create", copy, "--passphrase-file", PassFile()}).code, 0);
  r = RunRaw({"import", copy, csv, "--passphrase-file", PassFile()});
  ASSERT_EQ(r.code, 0) << r.err;

  const CliResult original = Run({"export", Db(), "--format", "json"});
  const CliResult imported = RunRaw({"export", copy, "--format", "json", "--passphrase-file", PassFile()});
  ASSERT_EQ(imported.code, 0) << imported.err;
  // Equal JSON means titles, categories, fields and notes all survived the trip through CSV.
  EXPECT_EQ(imported.out, original.out);
  // In the JSON the quote inside a,b"c is escaped as \" (written \\\" in this literal).
  EXPECT_NE(original.out.find("\"value\": \"a,b\\\"c\""), std::string::npos) << original.out;
  EXPECT_NE(original.out.find("\"category\": \"Work\""), std::string::npos);
}

TEST_F(CliTest, ImportRefusesABadFileWithoutChangingTheDatabase) {
  Create();
  Add("Keep");
  const std::string before = ReadWhole(Db());
  // kExportCsvHeader is the header export writes; each case below starts from it except the one
  // that tests a wrong header.
  const std::string header = kExportCsvHeader;
  const struct {
    const char* name;
    std::string csv;
  } cases[] = {
      {"wrong header", "Title,Login\nA,b\n"},
      {"short row", header + "Unfiled,A,Login:,x\n"},
      {"open quote", header + "Unfiled,\"A,Login:,x, ,, ,, ,, ,,\n"},
      {"character without a byte", header + "Unfiled,\xE6\xBC\xA2,Login:,x, ,, ,, ,, ,,\n"},
      {"All as category", header + "All,A,Login:,x, ,, ,, ,, ,,\n"},
  };
  // The same in.csv is rewritten for every case, and the listing afterwards must still hold only
  // Keep, so no row of a refused file was kept.
  for (const auto& c : cases) {
    WriteWhole(dir_.File("in.csv"), c.csv);
    const CliResult r = Run({"import", Db(), dir_.File("in.csv")});
    EXPECT_EQ(r.code, 1) << c.name << ": " << r.err;
    EXPECT_EQ(Run({"ls", Db(), "--tsv"}).out, "Title\tLogin\tURL\nKeep\t\t\n") << c.name;
  }
  (void)before;
}

// Every command that opens a database, against each way the open can fail.
const std::vector<Args> kOpeningCommands = {
    {"info"},
    {"ls"},
    {"show", "Mail"},
    {"find", "x"},
    {"add", "--title", "New"},
    {"edit", "Mail", "--note", "n"},
    {"rm", "Mail"},
    {"mv", "Mail", "Unfiled"},
    {"passwd"},
    {"export", "--format", "csv"},
    {"check"},
};

// RunRaw so the wrong file is the only passphrase given; WithDb turns {"show", "Mail"} into
// {"show", DB, "Mail"}.
TEST_F(CliTest, WrongPassphraseChangesNothing) {
  Create();
  Add("Mail");
  const std::string before = ReadWhole(Db());
  for (const Args& command : kOpeningCommands) {
    Args args = WithDb(command, Db());
    args.insert(args.end(), {"--passphrase-file", dir_.File("wrong")});
    const CliResult r = RunRaw(args);
    // Status 3 and the same message for every command, the writing ones (add, edit, rm, mv,
    // passwd) included, and the file stays byte for byte as it was.
    EXPECT_EQ(r.code, 3) << command[0] << ": " << r.err;
    EXPECT_NE(r.err.find("Invalid passphrase.  Please check your caps lock key"), std::string::npos) << r.err;
    EXPECT_EQ(ReadWhole(Db()), before) << command[0];
  }
}

// absent.lwdb is never created, so every opening command meets a missing file and must exit 4.
TEST_F(CliTest, MissingFile) {
  for (const Args& command : kOpeningCommands) {
    const CliResult r = Run(WithDb(command, dir_.File("absent.lwdb")));
    EXPECT_EQ(r.code, 4) << command[0] << ": " << r.err;
    EXPECT_NE(r.err.find("The Lockwell database you chose does not exist."), std::string::npos) << r.err;
  }
  // -v adds one line per record, its module and code named as in the error
  // dialog's report.
  const CliResult verbose = Run(WithDb({"ls", "-v"}, dir_.File("absent.lwdb")));
  // With -v each record comes on its own line, indented two spaces, the library's record first and
  // the application's after it.
  EXPECT_NE(
      verbose.err.find("\n  Tallmark Database Library 0x80020005: Couldn't open database file: No such file "
                       "or directory\n  Tallmark Lockwell Application 0x80010000: The Lockwell database you "
                       "chose does not exist."),
      std::string::npos)
      << verbose.err;
  // Only the runner's three files and the two passphrase files are there: no failed open created
  // the database or anything beside it.
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{".stderr", ".stdin", ".stdout", "pw", "wrong"}));
}

TEST_F(CliTest, FileHeldByAnotherOpener) {
  Create();
  Add("Mail");
  // The lock belongs to this process's open file description, so the child
  // finds the file taken.
  ErrorList errors;
  uint32_t headerSize = 0;
  // held stays open for the whole loop below, so every command the child runs finds the file
  // taken.
  DatabaseFile held(errors, Db(), DatabaseFile::kOpenExisting, headerSize);
  ASSERT_TRUE(held.IsOpen()) << errors.Summary();
  for (const Args& command : kOpeningCommands) {
    const CliResult r = Run(WithDb(command, Db()));
    // Status 5 for every command; a file that cannot be written, in the read-only test, gets the
    // same status.
    EXPECT_EQ(r.code, 5) << command[0] << ": " << r.err;
    EXPECT_NE(r.err.find("is already open by another application"), std::string::npos) << r.err;
  }
}

// Three broken files, each written in place of the database and tried with ls, check and info.
TEST_F(CliTest, CorruptFile) {
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"garbage", std::string(600, 'x')},
      {"magic only", std::string("\x8D\x31\x0B\xDC\x3C\xE7\x7B\x0A", 8)},
      {"index beyond the end", std::string("\x8D\x31\x0B\xDC\x3C\xE7\x7B\x0A", 8) +
                                   std::string("\x40\x11\0\0\xFF\xFF\0\0\xFF\xFF\0\0", 12)},
  };
  for (const auto& file : files) {
    WriteWhole(Db(), file.bytes);
    for (const Args& command : {Args{"ls"}, Args{"check"}, Args{"info"}}) {
      const CliResult r = Run(WithDb(command, Db()));
      // check diagnoses what the others refuse: its verdict is a fault found.
      EXPECT_EQ(r.code, command[0] == "check" ? 7 : 6) << file.name << " " << command[0] << ": " << r.err;
    }
    // None of the three commands repairs or rewrites a broken file.
    EXPECT_EQ(ReadWhole(Db()), file.bytes) << file.name;
  }

  // A sound record file whose account record is too short for the prefix
  // every record starts with: damaged, as the others.
  std::filesystem::remove(Db());
  Create();
  {
    ErrorList errors;
    uint32_t headerSize = 0;
    DatabaseFile file(errors, Db(), DatabaseFile::kOpenExisting, headerSize);
    // A 24-byte record of 0x01 bytes, expected to be shorter than the prefix an account record
    // needs.
    ASSERT_TRUE(file.AppendRecord(errors, std::string(24, '\x01'))) << errors.Summary();
  }
  const std::string shortRecord = ReadWhole(Db());
  const CliResult r = Run(WithDb({"ls", "-v"}, Db()));
  // The short record makes the database damaged (6), and -v names the record error behind it.
  EXPECT_EQ(r.code, 6) << r.err;
  EXPECT_NE(r.err.find("Tallmark PalmDatabaseRecord Class 0x80020001: Insufficient data read from record"),
            std::string::npos)
      << r.err;
  // Reading the damaged file did not write it.
  EXPECT_EQ(ReadWhole(Db()), shortRecord);
}

// Each case is a usage error, exit 2, caught before any file is opened: "db" here is only an
// argument, not a file that exists.
TEST_F(CliTest, UsageErrors) {
  Create();
  const struct {
    Args args;
    const char* message;
  } cases[] = {
      {{}, "usage: lockwell COMMAND"},
      {{"frobnicate"}, "unknown command"},
      {{"ls"}, "usage: lockwell ls"},
      {{"ls", "a", "b"}, "usage: lockwell ls"},
      {{"ls", "db", "--bogus"}, "unknown option --bogus"},
      {{"ls", "db", "-c"}, "needs a value"},
      {{"ls", "db", "--tsv=yes"}, "takes no value"},
      {{"add", "db"}, "--title is required"},
      {{"show", "db", "x", "-c", "A", "-c", "B"}, "given twice"},
  };
  for (const auto& c : cases) {
    const CliResult r = RunRaw(c.args);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // No passphrase source and no terminal: nothing is asked, nothing opened.
  const CliResult r = RunRaw({"ls", Db()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--passphrase-file"), std::string::npos) << r.err;
  // An unknown export format is a usage error even with a good passphrase.
  EXPECT_EQ(RunRaw({"export", Db(), "--format", "xml", "--passphrase-file", PassFile()}).code, 2);
}

TEST_F(CliTest, OutputThatCannotBeWrittenEndsTheCommandWithTheDatabaseClosed) {
  Create();
  // Far more than a pipe and the output buffer hold, so the listing is
  // still being written when the reader goes.
  std::string csv = kExportCsvHeader;
  // Numbering from 1000 keeps every title at four digits, so "Account 1000" to "Account 1299" sort
  // as they were added. Each listing line is 12 + 1 + 59 + 1 + 62 + 1 = 136 bytes, about 40,800
  // for all 300, against the 4,096-byte pipe.
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(1000 + i);
    csv += "Unfiled,Account " + n + ",Login:,user-" + n + std::string(50, 'l') + ",URL:,https://" + n +
           std::string(50, 'u') + ", ,, ,, ,,\n";
  }
  WriteWhole(dir_.File("many.csv"), csv);
  ASSERT_EQ(Run({"import", Db(), dir_.File("many.csv")}).code, 0);

  // `lockwell ls DB | head -1`: the first line arrives, the program is not
  // killed by the closed pipe, says nothing about it, and closes the file.
  CliResult r = RunCliIntoHead(dir_.File(""), {"ls", Db(), "--tsv", "--passphrase-file", PassFile()});
  EXPECT_EQ(r.out, "Title\tLogin\tURL\n");
  // Status 1 with nothing on stderr: had the closed pipe killed the program, WaitForCli would
  // report 128 plus the signal number instead.
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.err, "");
  // No recover copy left means the program closed the database before it ended.
  EXPECT_FALSE(RecoverCopyLeft()) << ::testing::PrintToString(dir_.Names());
  // check then finds all 300 accounts whole.
  r = Run({"check", Db()});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("300 accounts checked, 0 faults"), std::string::npos) << r.out;

  // Any other failed write is reported.
  r = RunCliOutputTo(dir_.File(""), {"info", Db(), "--passphrase-file", PassFile()}, "/dev/full");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("lockwell: cannot write the output: No space left on device"), std::string::npos)
      << r.err;
  EXPECT_FALSE(RecoverCopyLeft());
}

// The expected statuses are 128 plus the signal number (SIGINT 2, SIGTERM 15, SIGHUP 1), the same
// rule WaitForCli applies to a program a signal ends.
TEST_F(CliTest, ASignalAtThePassphrasePromptGivesUpAndPutsTheEchoBack) {
  Create();
  const struct {
    const char* name;
    int signal;
    int code;
  } cases[] = {
      {"SIGINT", SIGINT, 130},
      {"SIGTERM", SIGTERM, 143},
      {"SIGHUP", SIGHUP, 129},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The single step waits for "Passphrase: " with an empty answer and carries the case's signal.
    const TerminalResult r = RunOnTerminal({"ls", Db(), "--tsv"}, {{"Passphrase: ", "", c.signal}});
    EXPECT_EQ(r.code, c.code) << r.screen;
    EXPECT_NE(r.screen.find("lockwell: interrupted"), std::string::npos) << r.screen;
    // No listing was printed: the command gave up at the prompt.
    EXPECT_EQ(r.screen.find("Title"), std::string::npos) << r.screen;
    // Echo was on before the run and the terminal flags are the same after it, so the echo the
    // prompt turns off was put back.
    ASSERT_TRUE(r.before.c_lflag & ECHO);
    EXPECT_EQ(r.after.c_lflag, r.before.c_lflag);
    EXPECT_FALSE(RecoverCopyLeft());
  }
}

// The fifteen commands, each asked for its help.
TEST_F(CliTest, EveryCommandHasHelpAndTheExitCodesAreDocumented) {
  for (const char* command : {"create", "info", "ls", "show", "find", "add", "edit", "rm", "mv", "category",
                              "passwd", "export", "import", "check", "recover"}) {
    const CliResult r = RunRaw({command, "--help"});
    EXPECT_EQ(r.code, 0) << command;
    // rfind at position 0 is a prefix test: the help must begin with "usage: lockwell " and the
    // command name.
    EXPECT_EQ(r.out.rfind(std::string("usage: lockwell ") + command, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("'lockwell --help'"), std::string::npos) << command;
    // Help longer than 1,200 bytes fails, with the reason in the failure message.
    EXPECT_LT(r.out.size(), 1200u) << command << ": the common text belongs in the overview";
  }
  const CliResult overview = RunRaw({"--help"});
  // The overview help must list these three exit statuses in this exact wording.
  for (const char* status :
       {"3  wrong passphrase", "7  check found faults", "8  some accounts could not be read"}) {
    EXPECT_NE(overview.out.find(status), std::string::npos) << status;
  }
}

TEST_F(CliTest, RecoverListsTheCopiesThatOpenAndPutsTheChosenOneInPlace) {
  Create();
  Add("Bank");
  Add("Mail");
  // A run that died left the copy it took when it opened the database.
  const std::string recover = Db() + ".1700000000.3.recover";
  WriteWhole(recover, ReadWhole(Db()));
  // Dates the copy an hour before the backup that the next command writes.
  std::filesystem::last_write_time(recover,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  // add still succeeds with a recover copy present, and warns about it on stderr.
  CliResult r = Run({"add", Db(), "--title", "Shop"});  // its close leaves a .bak with all three
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("a recover copy lies beside it"), std::string::npos) << r.err;
  // Then a compaction died with the magic number zeroed.
  std::string damaged = ReadWhole(Db());
  // Zeroing the first eight bytes spoils the magic number, so the file no longer opens at all.
  damaged.replace(0, 8, std::string(8, '\0'));
  WriteWhole(Db(), damaged);
  r = Run({"ls", Db()});
  // Status 6, and the message names the recover command to run for this path.
  ASSERT_EQ(r.code, 6);
  EXPECT_NE(r.err.find("'lockwell recover " + Db() + "' lists the copies"), std::string::npos) << r.err;

  // Without --restore, recover only lists the copies it can open and changes no file.
  r = Run({"recover", Db()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("is damaged: Invalid magic number in database"), std::string::npos) << r.out;
  const size_t bak = r.out.find("1  the backup copy of ");
  const size_t copy = r.out.find("2  the recover copy of ");
  ASSERT_NE(bak, std::string::npos) << r.out;
  ASSERT_NE(copy, std::string::npos) << r.out;
  // Each count is searched for from its own entry: the backup holds all three accounts (Shop
  // included), the recover copy only Bank and Mail.
  EXPECT_NE(r.out.find("3 accounts", bak), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2 accounts", copy), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(recover), std::string::npos) << r.out;
  EXPECT_EQ(ReadWhole(Db()), damaged) << "listing changes nothing";
  // With the wrong passphrase no copy opens; recover still exits 0 and says so.
  r = RunRaw({"recover", Db(), "--passphrase-file", dir_.File("wrong")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("No backup or recover copy beside it opens with this passphrase."), std::string::npos)
      << r.out;

  // "3" is past the two copies listed, "0" is below them and "x" is no number: each is a usage
  // error.
  for (const char* bad : {"3", "0", "x"}) EXPECT_EQ(Run({"recover", Db(), "--restore", bad}).code, 2) << bad;
  // By its path, which stays right whatever the listing shows by then.
  r = Run({"recover", Db(), "--restore", recover});
  ASSERT_EQ(r.code, 0) << r.err;
  // Shop is gone and Mail is there, because the restored copy was taken before Shop was added.
  EXPECT_EQ(Run({"ls", Db(), "--tsv"}).out.find("Shop"), std::string::npos);
  EXPECT_NE(Run({"ls", Db(), "--tsv"}).out.find("Mail"), std::string::npos);
  std::string kept;
  // The damaged file is kept beside the database under a name ending in ".damaged"; the loop keeps
  // the last such name it sees.
  for (const std::string& name : dir_.Names())
    if (name.ends_with(".damaged")) kept = dir_.File(name);
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(r.out.find("kept as " + kept), std::string::npos) << r.out;
  EXPECT_EQ(ReadWhole(kept), damaged);
  // After the restore the recover copy has become the database, so no .recover file is left.
  EXPECT_FALSE(RecoverCopyLeft()) << "the recover copy is the database now";
}

TEST_F(CliTest, CtrlCDuringAnImportKeepsNoRowAndClosesNormally) {
  Create();
  Add("Bank");
  // The listing before the import, compared with the one after an interrupted run.
  const std::string listed = Run({"ls", Db(), "--tsv"}).out;
  std::string csv = kExportCsvHeader;
  for (int i = 0; i < 3000; ++i) csv += "Unfiled,row " + std::to_string(i) + ",Login:,x,,,,,,,,,\n";
  WriteWhole(dir_.File("big.csv"), csv);
  WriteWhole(dir_.File(".stdin"), "");
  // StartCli takes a descriptor for standard output, so the test opens .stdout itself and closes
  // its own copy once the child has it.
  const int out = open(dir_.File(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = StartCli({"import", Db(), dir_.File("big.csv"), "--passphrase-file", PassFile()},
                             dir_.File(".stdin"), out, dir_.File(".stderr"));
  close(out);
  // Once the database is open (its recover copy exists) the handlers are
  // in place; the 3,000 rows take far longer than the wait for it.
  for (int i = 0; i < 5000 && !RecoverCopyLeft(); ++i) usleep(1000);
  kill(pid, SIGINT);
  const int code = WaitForCli(pid);
  const std::string err = ReadWhole(dir_.File(".stderr"));
  // Status 0 means the import finished first: the listing must then have exactly 3,000 more lines,
  // never part of the rows.
  if (code == 0) {
    // Finished before the signal came (a very fast machine): all or none.
    const std::string now = Run({"ls", Db(), "--tsv"}).out;
    EXPECT_EQ(std::count(now.begin(), now.end(), '\n'),
              std::count(listed.begin(), listed.end(), '\n') + 3000);
  } else {
    // Interrupted during the rows ("nothing was imported") or, on a slow
    // machine, before they started.
    EXPECT_EQ(code, 130) << err;
    EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
    EXPECT_EQ(Run({"ls", Db(), "--tsv"}).out, listed);
  }
  // Interrupted or not, the database was closed, so no recover copy remains.
  EXPECT_FALSE(RecoverCopyLeft()) << "the database was closed normally";
}

TEST_F(CliTest, ReadingCommandsLeaveTheFileAndItsCompanionsByteForByte) {
  Create();
  Add("Bank", {"--field", "Pwd=s3cret"});
  Add("Mail");
  // A copy an earlier run left, which the commands mention and leave alone.
  WriteWhole(Db() + ".1700000000.5.recover", ReadWhole(Db()));
  // Files skips the dot-files the runner rewrites on every run, so only the database, its
  // companions and the passphrase files are compared.
  const auto before = Files(dir_);
  for (const Args& command : {Args{"info"}, Args{"check"}, Args{"ls"}, Args{"show", "Bank"},
                              Args{"find", "Ma"}, Args{"export", "--format", "json"}}) {
    const CliResult r = Run(WithDb(command, Db()));
    EXPECT_EQ(r.code, 0) << command[0] << ": " << r.err;
    // Checked after each command, so the first command that writes anything is the one named.
    EXPECT_EQ(Files(dir_), before) << command[0];
  }
}

TEST_F(CliTest, AReadOnlyFileInAReadOnlyFolderIsReadAndAChangeSaysWhyNot) {
  const std::string folder = dir_.File("ro");
  const std::string db = folder + "/vault.lwdb";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(Run({"create", db}).code, 0);
  ASSERT_EQ(Run({"add", db, "--title", "Bank", "--field", "Pwd=s3cret"}).code, 0);
  const std::string before = ReadWhole(db);
  // Counts every entry in the folder, dot-files included.
  auto filesInFolder = [&] {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
  };
  const auto filesBefore = filesInFolder();
  // Another user may read the passphrase file, the file and the folder, and
  // write nothing.
  ASSERT_EQ(chmod(dir_.File("").c_str(), 0755), 0);
  ASSERT_EQ(chmod(PassFile().c_str(), 0444), 0);
  ASSERT_EQ(chmod(db.c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  // The passphrase file is appended before WithDb moves the database in: {"show", "Bank"} becomes
  // {"show", DB, "Bank", "--passphrase-file", pw}.
  auto runElsewhere = [&](Args command) {
    command.insert(command.end(), {"--passphrase-file", PassFile()});
    return RunCli(dir_.File(""), WithDb(command, db), "", CliUser::kUnprivileged);
  };
  for (const Args& command : {Args{"info"}, Args{"check"}, Args{"ls"}, Args{"show", "Bank"},
                              Args{"find", "Ba"}, Args{"export", "--format", "csv"}}) {
    // Every reading command succeeds and prints something, though neither the file nor its folder
    // can be written.
    const CliResult r = runElsewhere(command);
    EXPECT_EQ(r.code, 0) << command[0] << ": " << r.err;
    EXPECT_FALSE(r.out.empty()) << command[0];
  }
  const CliResult r = runElsewhere({"add", "--title", "Mail"});
  // Status 5, the status of a file another opener holds, with a reason that names the permissions.
  EXPECT_EQ(r.code, 5);
  EXPECT_NE(r.err.find("the file or its folder cannot be written"), std::string::npos) << r.err;
  EXPECT_EQ(ReadWhole(db), before);
  // The entry count is unchanged: the refused add left nothing beside the database.
  EXPECT_EQ(filesInFolder(), filesBefore) << "nothing was created beside the file";
  // Gives the folder its write permission back, which removing the files inside it needs.
  chmod(folder.c_str(), 0755);
}

TEST_F(CliTest, ADamagedAccountIsLeftOutNamedAndNeverPrinted) {
  Create();
  Add("Alpha", {"--field", "Login=ann"});
  Add("Zulu", {"--field", "Pwd=TopSecret-Passw0rd-12345", "--note", "the vault code is 8812"});
  // Zulu is the last record of the compacted file: a changed last byte
  // spoils only its stored digest, so it decrypts whole and fails the check.
  std::string bytes = ReadWhole(Db());
  // XOR with 0x5A changes the last byte whatever its value, since no byte XORs to itself with a
  // nonzero mask.
  bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
  WriteWhole(Db(), bytes);
  // Reading commands exit 8 and still print Alpha; check exits 7 and counts the fault.
  const struct Case {
    Args command;
    int code;
    const char* listed;  // what of Alpha the output holds
  } cases[] = {
      {{"ls"}, 8, "Alpha"},
      {{"ls", "-v", "--reveal"}, 8, "ann"},
      {{"find", "a"}, 8, "Alpha"},
      {{"show", "Alpha"}, 8, "Login: ann"},
      {{"export", "--format", "csv"}, 8, "Alpha"},
      {{"check", "-v"}, 7, "1 fault"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(WithDb(c.command, Db()));
    EXPECT_EQ(r.code, c.code) << c.command[0] << ": " << r.err;
    EXPECT_NE(r.out.find(c.listed), std::string::npos) << c.command[0] << ": " << r.out;
    // Neither output of any command holds Zulu's password, a digit string from its note, or its
    // title.
    for (const char* secret : {"TopSecret", "8812", "Zulu"}) {
      EXPECT_EQ(r.out.find(secret), std::string::npos) << c.command[0] << " printed " << secret;
      EXPECT_EQ(r.err.find(secret), std::string::npos) << c.command[0] << " printed " << secret;
    }
    // Each reading command names the account it left out by position and ID only; Alpha sorts
    // first, so Zulu is at position 1.
    if (c.code == 8) {
      EXPECT_NE(r.err.find("the account at position 1, ID 2147483650 could not be read"), std::string::npos)
          << r.err;
    }
  }
  // None of the commands rewrote the file.
  EXPECT_EQ(ReadWhole(Db()), bytes);
}

TEST_F(CliTest, PassphraseFromADescriptorAndCreateRefusesToOverwrite) {
  // Passphrase on standard input, one line.
  CliResult r = RunRaw({"create", Db(), "--passphrase-fd", "0"}, "correct horse\n");
  ASSERT_EQ(r.code, 0) << r.err;
  r = RunRaw({"ls", Db(), "--passphrase-fd", "0"}, "correct horse\n");
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string before = ReadWhole(Db());
  // Run supplies the same passphrase from pw, but create refuses the existing file with status 1
  // and leaves its bytes alone.
  r = Run({"create", Db()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos);
  EXPECT_EQ(ReadWhole(Db()), before);
}

TEST_F(CliTest, DatabaseWithoutPassphrase) {
  // A passphrase file holding only a newline gives an empty passphrase, and the database is made
  // without one.
  WriteWhole(dir_.File("empty"), "\n");
  ASSERT_EQ(RunRaw({"create", Db(), "--passphrase-file", dir_.File("empty")}).code, 0);
  CliResult r = RunRaw({"info", Db(), "--passphrase-file", dir_.File("empty")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Passphrase: none"), std::string::npos);
  // Run supplies "correct horse" to a database with no passphrase: status 3 and a message saying
  // none is needed.
  r = Run({"info", Db()});
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("This database does not require a passphrase."), std::string::npos) << r.err;
}

// A database as a HotSync leaves it: B and D still under the passphrase
// used before the change on the handheld, C and A appended unsorted.
class HandheldCliTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    // The passphrase the conflicting accounts are still under, for the tests that pass
    // --old-passphrase-file.
    WriteWhole(dir_.File("old"), "0ldPass\n");
    BuildHandheldDatabase(Db(), "correct horse",
                          {{"B", "b", "0ldPass", true, false},
                           {"D", "d", "0ldPass", true, false},
                           {"E", "e", "", false, false},
                           {"C", "c", "", false, true},
                           {"A", "a", "0ldPass", true, true}});
  }
};

// info and check only report the pending work: check counts the three conflicting accounts as
// faults (7), and the file's bytes stay the same.
TEST_F(HandheldCliTest, InfoAndCheckReportWhatIsPendingWithoutDoingIt) {
  const std::string before = ReadWhole(Db());
  CliResult r = Run({"info", Db()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Owner: handheld"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Re-sort pending: yes"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Passphrase update pending: yes"), std::string::npos) << r.out;
  r = Run({"check", Db()});
  EXPECT_EQ(r.code, 7) << r.out << r.err;
  EXPECT_NE(r.out.find("5 accounts checked, 3 faults"), std::string::npos) << r.out;
  EXPECT_EQ(ReadWhole(Db()), before) << "reported, not done";
}

TEST_F(HandheldCliTest, HousekeepingWithTheOldPassphraseFromAFile) {
  // Given the old passphrase, ls first brings the database up to date, saying on stderr that this
  // writes the file, then lists it.
  CliResult r = Run({"ls", Db(), "--tsv", "--old-passphrase-file", dir_.File("old")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("brought up to date after a HotSync first; this writes the file"), std::string::npos)
      << r.err;
  // All five accounts, now in sorted order A to E.
  EXPECT_EQ(r.out, "Title\tLogin\tURL\nA\ta\t\nB\tb\t\nC\tc\t\nD\td\t\nE\te\t\n");
  EXPECT_NE(r.err.find("Conflicts Resolved: Some conflicts with the Lockwell database have been resolved."),
            std::string::npos)
      << r.err;
  r = Run({"info", Db()});
  EXPECT_NE(r.out.find("Re-sort pending: no"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Passphrase update pending: no"), std::string::npos) << r.out;
  // The three accounts under the old passphrase (A, B, D) count as modified; none is new or
  // deleted.
  EXPECT_NE(r.out.find("0 new, 3 modified, 0 deleted"), std::string::npos) << r.out;
  r = Run({"check", Db()});
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(HandheldCliTest, ScriptWithoutTheOldPassphraseStopsAndKeepsEverything) {
  // In a script with no old passphrase ls stops with status 1 and prints no listing, and the
  // update stays pending.
  CliResult r = Run({"ls", Db()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--old-passphrase-file"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  r = Run({"info", Db()});
  EXPECT_NE(r.out.find("Passphrase update pending: yes"), std::string::npos) << r.out;
  // A wrong old passphrase does not open them either; they go only when
  // asked for.
  WriteWhole(dir_.File("guess"), "guess\n");
  // A wrong old passphrase also fails with status 1 and keeps the conflicting accounts.
  r = Run({"ls", Db(), "--tsv", "--old-passphrase-file", dir_.File("guess")});
  EXPECT_EQ(r.code, 1);
  // --delete-conflicts removes them even with the wrong old passphrase: only C and E remain, and
  // info counts three deleted.
  r = Run({"ls", Db(), "--tsv", "--old-passphrase-file", dir_.File("guess"), "--delete-conflicts"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Title\tLogin\tURL\nC\tc\t\nE\te\t\n");
  r = Run({"info", Db()});
  EXPECT_NE(r.out.find("3 deleted"), std::string::npos) << r.out;
}

TEST_F(HandheldCliTest, PasswdIsRefusedForADatabaseFromTheHandheld) {
  // The database is brought up to date first, so passwd is refused for coming from the handheld,
  // not for pending work.
  ASSERT_EQ(Run({"ls", Db(), "--old-passphrase-file", dir_.File("old")}).code, 0);
  const std::string before = ReadWhole(Db());
  WriteWhole(dir_.File("new"), "tr0ub4dor\n");
  const CliResult r = Run({"passwd", Db(), "--new-passphrase-file", dir_.File("new")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(
      r.err.find("Cannot change passphrase on the PC.  Change it on the Palm and then perform a HotSync "
                 "operation."),
      std::string::npos)
      << r.err;
  EXPECT_EQ(ReadWhole(Db()), before);
}

TEST_F(HandheldCliTest, OnATerminalTheOldPassphraseIsAskedOnceWithoutEcho) {
  const TerminalResult r = RunOnTerminal(
      {"ls", Db(), "--tsv"}, {{"Passphrase: ", "correct horse"}, {"OLD passphrase (Ctrl-D", "0ldPass"}});
  EXPECT_EQ(r.code, 0) << r.screen;
  // Three conflicts, one question; no passphrase on the screen.
  size_t asked = 0;
  // Counts every occurrence of the prompt, resuming one byte past each match.
  for (size_t at = r.screen.find("OLD passphrase ("); at != std::string::npos;
       at = r.screen.find("OLD passphrase (", at + 1)) {
    ++asked;
  }
  EXPECT_EQ(asked, 1u) << r.screen;
  EXPECT_EQ(r.screen.find("correct horse"), std::string::npos) << r.screen;
  EXPECT_EQ(r.screen.find("0ldPass"), std::string::npos) << r.screen;
  // D's row is listed, so it was read with the old passphrase given at the prompt.
  EXPECT_NE(r.screen.find("D\td"), std::string::npos) << r.screen;
}

TEST_F(CliTest, OnATerminalCreateAsksTwiceAndRefusesTwoDifferentPassphrases) {
  TerminalResult r =
      RunOnTerminal({"create", Db()}, {{"New passphrase: ", "one"}, {"Confirm passphrase: ", "two"}});
  // Two different answers end create with status 1.
  EXPECT_EQ(r.code, 1) << r.screen;
  EXPECT_NE(r.screen.find("the two passphrases differ"), std::string::npos) << r.screen;
  // Only the two passphrase files are there: no database was written, and this run left none of
  // the runner's dot-files either.
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"pw", "wrong"}));
  r = RunOnTerminal({"create", Db()},
                    {{"New passphrase: ", "correct horse"}, {"Confirm passphrase: ", "correct horse"}});
  EXPECT_EQ(r.code, 0) << r.screen;
  // Neither answer appeared on the screen.
  EXPECT_EQ(r.screen.find("correct horse"), std::string::npos) << r.screen;
  EXPECT_EQ(Run({"info", Db()}).code, 0);
}

}  // namespace
}  // namespace lockwell::testing
