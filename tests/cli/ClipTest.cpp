// End-to-end tests of `lockwell clip` against fake clipboard programs, of
// `generate` and the --generate of add and edit, and of the limits on what
// is stored (passphrase length, empty titles).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliFixture.h"
#include "cli/CliRunner.h"
#include "cli/ExportCsv.h"
#include "storage/SecureString.h"
#include "support/TempDir.h"
#include "vault/CategoryPrefsTable.h"
#include "vault/LockwellDatabase.h"

namespace lockwell::testing {
namespace {

using namespace std::chrono_literals;

// Sets (or, with nullopt, removes) an environment variable for the life of
// the object; the programs the tests start inherit it.
class ScopedEnv {
 public:
  // The previous value is read before anything changes, so the destructor can put it back; old_
  // stays empty when the variable was unset, and the destructor then unsets it again.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  // Restores the state from before construction. Only the pointer name_ is kept, so the name must
  // outlive the object; every name in this file is a string literal.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The shared scratch folder, with two readers of what the commands stored.
class LockwellTest : public CliFixture {
 protected:
  // Every account in clear text.
  std::string Export() { return Run({"export", Db(), "--format", "json"}).out; }
  // The value after "LABEL " in `show --reveal`.
  std::string Shown(const std::string& title, const std::string& label) {
    // The label is searched after a newline and followed by one blank, so a label on the first
    // line of the output is never found. For out "Title Mail\nPwd: abc\n" and label "Pwd:", at is
    // 10 and start is 10+4+2=16, which gives "abc". If the value is the last text with no newline
    // after it, substr takes the rest of the output.
    const std::string out = Run({"show", Db(), title, "--reveal"}).out;
    const size_t at = out.find("\n" + label + " ");
    // A marker rather than "" keeps a missing label from passing a check for an empty value.
    if (at == std::string::npos) return "<no " + label + ">";
    const size_t start = at + label.size() + 2;
    return out.substr(start, out.find('\n', start) - start);
  }
};

// ---------------------------------------------------------------- clip

// A password with a blank, a "$" and a character that is one byte in the
// database and two in UTF-8: whatever a shell or a conversion would spoil.
const std::string kPassword = "s3cret $HOME \xC3\xA9!";

// Fake clipboard programs in the folder "bin": the clipboard is the file
// "clipboard" (absent: no text); each text put is also appended to "puts";
// each call appends its arguments to "argv" and its environment to "env".
class ClipTest : public LockwellTest {
 protected:
  // The ScopedEnv members were set when the fixture was constructed, before SetUp, so PATH already
  // names "bin". The fakes go into "bin" later, per test. Every ClipTest starts with the account
  // Mail, which has a login, a password field "Pwd" and a note.
  void SetUp() override {
    LockwellTest::SetUp();
    mkdir(dir_.File("bin").c_str(), 0700);
    mkdir(dir_.File("empty").c_str(), 0700);
    Create();
    Add("Mail", {"--field", "Login=ann", "--field", "Pwd=" + kPassword, "--note", "the note"});
  }

  // Each fake first logs its own name and arguments to "argv" and its whole environment to "env",
  // then runs the body. Programs are called by absolute path because PATH holds only "bin". Mode
  // 0700 makes the script executable.
  void Fake(const std::string& name, const std::string& body) {
    const std::string path = dir_.File("bin/" + name);
    WriteWhole(path, "#!/bin/sh\nstate='" + dir_.File("") + "'\nprintf '%s\\n' \"" + name +
                         " $*\" >> \"$state/argv\"\n/usr/bin/env >> \"$state/env\"\n" + body);
    chmod(path.c_str(), 0700);
  }
  // Standard input goes to "clipboard.new" and is moved into place only at the end. A poller such
  // as AwaitClipboard therefore never reads half a text. Each put also adds its text and a newline
  // to "puts".
  static std::string PutBody() {
    return "/bin/cat > \"$state/clipboard.new\" && /bin/cat \"$state/clipboard.new\" >> \"$state/puts\" && "
           "echo >> \"$state/puts\" && /bin/mv \"$state/clipboard.new\" \"$state/clipboard\"\n";
  }
  // An absent "clipboard" file makes the reader fail with status 1, which is how the fakes report
  // an empty clipboard. Otherwise exec hands over to cat, so nothing after the read runs.
  static std::string ReadBody() {
    return "[ -f \"$state/clipboard\" ] || exit 1\nexec /bin/cat \"$state/clipboard\"\n";
  }
  // Any "-o" among the arguments reads, and the read never falls through because it ends in exec
  // or exit. Every other call is a put; clearing with xclip is a put of empty text.
  void FakeXclip() {
    Fake("xclip", "for a in \"$@\"; do [ \"$a\" = -o ] && { " + ReadBody() + "}; done\n" + PutBody());
  }
  // Unlike xclip, xsel clears with its own --clear call, which removes the clipboard file.
  void FakeXsel() {
    Fake("xsel", "case \"$*\" in\n*--output*) " + ReadBody() +
                     ";;\n*--clear*) /bin/rm -f \"$state/clipboard\";;\n*) " + PutBody() + ";;\nesac\n");
  }
  // wl-copy clears only when --clear is its first argument. wl-paste reads whatever its arguments
  // are.
  void FakeWayland() {
    Fake("wl-copy", "[ \"$1\" = --clear ] && { /bin/rm -f \"$state/clipboard\"; exit 0; }\n" + PutBody());
    Fake("wl-paste", ReadBody());
  }

  // A cleared clipboard, whose file the fakes remove or empty, is compared with "" in the tests.
  std::string Clipboard() const { return ReadWhole(dir_.File("clipboard")); }
  std::string Log(const char* name) const { return ReadWhole(dir_.File(name)); }
  // The check is only for the start of kPassword. Finding none in either log shows the password
  // reached the fakes through standard input, not through arguments or the environment.
  void ExpectNoPasswordInArgvOrEnvironment() const {
    for (const char* log : {"argv", "env"}) {
      EXPECT_EQ(Log(log).find("s3cret"), std::string::npos) << log << ":\n" << Log(log);
    }
  }

  // `lockwell clip DB args...` started in the background.
  pid_t StartClip(const Args& more) {
    // Standard input is an empty file, so a prompt reads end of input instead of blocking the
    // test. Standard error goes to ".stderr" for the tests to read after WaitForCli.
    Args args = {"clip", Db()};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), {"--passphrase-file", dir_.File("pw")});
    WriteWhole(dir_.File(".stdin"), "");
    const int out = open(dir_.File(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = StartCli(args, dir_.File(".stdin"), out, dir_.File(".stderr"));
    close(out);
    return pid;
  }
  // Waits (up to 20 seconds) until the fake clipboard holds `text`.
  bool AwaitClipboard(const std::string& text) const {
    // 2000 polls of 10 ms each give the 20 seconds. Polling is needed because clip runs in the
    // background and copies at a time of its own.
    for (int i = 0; i < 2000; ++i) {
      if (Clipboard() == text) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Only the fakes in "bin" can be found. With DISPLAY set and WAYLAND_DISPLAY unset, the X11
  // programs are the default choice.
  ScopedEnv path_{"PATH", dir_.File("bin")};
  ScopedEnv display_{"DISPLAY", ":42"};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
};

// Each case starts clean by removing the fakes and logs of the previous case. The timeout of 1
// second drives the whole cycle: a put, a read back to check the text, then a clear.
TEST_F(ClipTest, CopiesThroughStandardInputAndClearsAfterTheTimeout) {
  const struct {
    const char* name;
    bool xclip, xsel, wayland;  // the fakes present; WAYLAND_DISPLAY set with the Wayland pair
    const char* argv;           // what the log holds, one call per line
  } cases[] = {
      // xclip first where xsel is there too.
      {"xclip", true, true, false,
       "xclip -selection clipboard\nxclip -selection clipboard -o\nxclip -selection clipboard\n"},
      {"xsel", false, true, false,
       "xsel --clipboard --input\nxsel --clipboard --output\nxsel --clipboard --clear\n"},
      // Wayland first when both displays are there.
      {"wl-copy", true, false, true, "wl-copy \nwl-paste -n\nwl-copy --clear\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The clipboard file itself is left alone; every case ends with it cleared.
    for (const char* file : {"bin/xclip", "bin/xsel", "bin/wl-copy", "bin/wl-paste", "argv", "env", "puts"})
      unlink(dir_.File(file).c_str());
    if (c.xclip) FakeXclip();
    if (c.xsel) FakeXsel();
    if (c.wayland) FakeWayland();
    // This ScopedEnv overrides the fixture's wayland_ for one case and is destroyed at the end of
    // the iteration, so the next case starts unset again.
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland ? std::optional<std::string>("wayland-0") : std::nullopt);
    const CliResult r = Run({"clip", Db(), "Mail", "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // xclip clears with a second, empty put, which adds a further line to "puts". That is why only
    // the first put and its newline are compared.
    EXPECT_EQ(Log("puts").substr(0, kPassword.size() + 1), kPassword + "\n");
    EXPECT_EQ(Clipboard(), "");
    EXPECT_EQ(Log("argv"), c.argv);
    ExpectNoPasswordInArgvOrEnvironment();
    EXPECT_NE(r.err.find("field \"Pwd:\" is on the clipboard"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("clearing the clipboard in 1 seconds..."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the clipboard was cleared"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
  }
}

// Bare has a login, a field labelled "Mail" and an empty URL, but no password label. A timeout of
// 0 leaves the text on the clipboard after Run returns. Exit status 1 marks a failure on the
// account, and 2 a usage error.
TEST_F(ClipTest, WhatIsCopied) {
  FakeXclip();
  Add("Bare", {"--field", "Login=bob", "--field", "Mail=x", "--field", "URL="});
  const struct {
    Args args;
    int code;
    std::string clipboard;
    const char* message;
  } cases[] = {
      {{"Mail", "0"}, 0, kPassword, "the clipboard is not cleared (TIMEOUT 0)"},
      {{"Mail", "0", "-a", "login"}, 0, "ann", "field \"Login:\" is on the clipboard"},
      {{"Mail", "0", "-a", "LOGIN:"}, 0, "ann", "field \"Login:\""},
      {{"Mail", "0", "-a", "Title"}, 0, "Mail", "the title is on the clipboard"},
      {{"Mail", "0", "-a", "note"}, 0, "the note", "the note is on the clipboard"},
      {{"Mail", "0", "-a", "Phone"}, 1, "", "the account has no field labelled \"Phone\""},
      {{"Mail", "0", "-a", "URL"}, 1, "", "field \"URL:\" of the account is empty; nothing was copied"},
      {{"Bare", "0"}, 1, "", "no field labelled as a password"},
      {{"Nobody", "0"}, 1, "", "no account titled \"Nobody\""},
      {{"Mail", "soon"}, 2, "", "TIMEOUT must be a number of seconds"},
      {{"Mail", "-1"}, 2, "", "unknown option -1"},
      {{}, 2, "", "clip takes DB and TITLE"},
      {{"Mail", "1", "2"}, 2, "", "usage: lockwell clip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Removing the clipboard before each case makes a failed copy read as "" rather than as the
    // previous case's text.
    unlink(dir_.File("clipboard").c_str());
    Args args = {"clip", Db()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = Run(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(Clipboard(), c.clipboard);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // By ID, with and without a timeout after it.
  const std::string listed = Run({"ls", Db(), "--ids", "--tsv"}).out;
  // The ID is the text from the start of Mail's line up to the tab. If Mail is on the first line,
  // rfind gives npos: npos+1 wraps to 0, and mail-npos-1 wraps to mail, so the substring is still
  // right.
  const size_t mail = listed.find("\tMail");
  ASSERT_NE(mail, std::string::npos) << listed;
  const std::string id = listed.substr(listed.rfind('\n', mail) + 1, mail - listed.rfind('\n', mail) - 1);
  for (const Args& args :
       {Args{"clip", Db(), "--id", id, "0"}, Args{"clip", Db(), "--id", id, "-a", "Login", "0"}}) {
    unlink(dir_.File("clipboard").c_str());
    const CliResult r = Run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    // The five-word list is the one without -a, so it copies the password.
    EXPECT_EQ(Clipboard(), args.size() == 5 ? kPassword : "ann");
  }
  // Two more words after the ID and the timeout make a usage error, status 2.
  EXPECT_EQ(Run({"clip", Db(), "--id", id, "1", "2"}).code, 2);
  ExpectNoPasswordInArgvOrEnvironment();
}

// The text is replaced after clip copied it. With a timeout of 2, clip reads the clipboard back
// before clearing, finds other text, leaves it there and still exits 0.
TEST_F(ClipTest, TextCopiedMeanwhileByAnotherProgramIsLeftAlone) {
  FakeXclip();
  const pid_t pid = StartClip({"Mail", "2"});
  ASSERT_TRUE(AwaitClipboard(kPassword));
  WriteWhole(dir_.File("clipboard"), "someone else's text");
  EXPECT_EQ(WaitForCli(pid), 0);
  EXPECT_EQ(Clipboard(), "someone else's text");
  EXPECT_NE(ReadWhole(dir_.File(".stderr")).find("holds something else by now; it is left as it is"),
            std::string::npos)
      << ReadWhole(dir_.File(".stderr"));
}

// The timeout of 60 seconds is ended early by the signal. The exit statuses are 128 plus the
// signal number, 2 for SIGINT and 15 for SIGTERM. The add succeeding while clip waits shows that
// the wait does not keep another command from changing the file.
TEST_F(ClipTest, TheDatabaseIsClosedDuringTheWaitAndASignalClearsAtOnce) {
  FakeXclip();
  const struct {
    int signal;
    int code;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = StartClip({"Mail", "60"});
    ASSERT_TRUE(AwaitClipboard(kPassword));
    // Another command changes the database while clip waits.
    const CliResult other = Run({"add", Db(), "--title", "During " + std::to_string(c.signal)});
    EXPECT_EQ(other.code, 0) << other.err;
    kill(pid, c.signal);
    EXPECT_EQ(WaitForCli(pid), c.code) << ReadWhole(dir_.File(".stderr"));
    // Staying under 30 seconds shows the signal cut the 60-second wait short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(Clipboard(), "");
    EXPECT_FALSE(RecoverCopyLeft());
  }
  // The title ends with SIGINT's number, and finding it shows the change made during the wait
  // survived the interrupted clip.
  EXPECT_NE(Run({"ls", Db(), "--tsv"}).out.find("During 2"), std::string::npos);
}

// Every case exits with 1 and leaves the clipboard untouched. The fake for the failing case writes
// to standard error and exits 1, and clip quotes both the exit status and that text.
TEST_F(ClipTest, NoDisplayNoProgramOrAFailingProgram) {
  const struct {
    const char* name;
    std::optional<std::string> display, wayland;
    const char* fake;  // the body of a fake xclip, or null for none
    const char* message;
  } cases[] = {
      {"no display", std::nullopt, std::nullopt, nullptr,
       "no display to hold a clipboard: neither WAYLAND_DISPLAY nor DISPLAY is set"},
      {"X11 without program", ":42", std::nullopt, nullptr,
       "no clipboard program on the PATH: install xclip or xsel"},
      {"Wayland without program", std::nullopt, "wayland-0", nullptr,
       "no clipboard program on the PATH: install wl-clipboard (wl-copy, wl-paste)"},
      {"failing xclip", ":42", std::nullopt, "echo \"Error: Can't open display: :42\" >&2\nexit 1\n",
       "the clipboard was not set: xclip failed (exit status 1): Error: Can't open display: :42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the fake from the previous case means a case without one finds no program on the
    // PATH.
    unlink(dir_.File("bin/xclip").c_str());
    if (c.fake != nullptr) Fake("xclip", c.fake);
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    const CliResult r = Run({"clip", Db(), "Mail"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Clipboard(), "");
  }
  // Found before the database is opened: no passphrase is asked for.
  ScopedEnv noDisplay("DISPLAY", std::nullopt);
  const CliResult r = RunRaw({"clip", Db(), "Mail"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

// ------------------------------------------------------------ generate

class GenerateTest : public LockwellTest {};

// The password is on standard output and the entropy on standard error. The numbers follow length
// times log2 of the alphabet size: 8×log2(10)=26.6; 6×log2(3)=9.5 with only XYZ left after the
// exclusions; 12×log2(1)=0 with only "~" left; 255×log2(94)=1671.4.
TEST_F(GenerateTest, PrintsOnePasswordAndItsEntropy) {
  const struct {
    Args options;
    const char* pattern;
    const char* entropy;
  } cases[] = {
      // 20 x log2(62) = 119.08 less the share of strings without a digit.
      {{}, "[A-Za-z0-9]{20}", "entropy: 119.0 bits\n"},
      {{"-L", "8", "-n"}, "[0-9]{8}", "entropy: 26.6 bits\n"},
      {{"--length=6", "--upper", "--exclude", "ABCDEFGHIJKLMNOPQRSTUVW"}, "[XYZ]{6}", "entropy: 9.5 bits\n"},
      {{"-L", "12", "-s", "-x", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}"}, "[~]{12}", "entropy: 0.0 bits\n"},
      {{"-L", "255", "-l", "-U", "-n", "-s"}, "[!-~]{255}", "entropy: 1671.4 bits\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    Args args = {"generate"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = RunRaw(args);
    EXPECT_EQ(r.code, 0) << r.err;
    // regex_match must cover the whole output, newline included, so exactly one line is printed.
    EXPECT_TRUE(std::regex_match(r.out, std::regex(std::string(c.pattern) + "\n"))) << r.out;
    EXPECT_EQ(r.err, c.entropy);
  }
  // Each class given appears, also in the shortest password that can hold
  // all four.
  for (int i = 0; i < 10; ++i) {
    // With four classes and four characters, each class appears exactly once. The lookaheads check
    // each class, and the run is repeated because the result is random.
    const std::string out = RunRaw({"generate", "-L", "4", "-l", "-U", "-n", "-s"}).out;
    EXPECT_TRUE(
        std::regex_match(out, std::regex("(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])(?=.*[^a-zA-Z0-9\n]).{4}\n")))
        << out;
  }
}

// All refusals exit with status 2 and print nothing on standard output. A number too large for any
// integer gets the range message rather than the not-a-number one.
TEST_F(GenerateTest, RefusedOptions) {
  const struct {
    Args options;
    const char* message;
  } cases[] = {
      {{"-L", "0"}, "A password must be from 1 to 255 characters long."},
      {{"-L", "256"}, "A password must be from 1 to 255 characters long."},
      {{"-L", "99999999999999999999999"}, "A password must be from 1 to 255 characters long."},
      {{"-L", "ten"}, "--length needs a number of characters from 1 to 255"},
      {{"-n", "-x", "0123456789"}, "Every character of the class \"digits\" is excluded."},
      {{"extra"}, "usage: lockwell generate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Args args = {"generate"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = RunRaw(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(GenerateTest, ClipAndGenerateHaveHelp) {
  for (const char* command : {"clip", "generate"}) {
    const CliResult r = RunRaw({command, "--help"});
    EXPECT_EQ(r.code, 0) << command;
    EXPECT_EQ(r.out.rfind(std::string("usage: lockwell ") + command, 0), 0u) << r.out;
    // The general help lists each command indented by two blanks and followed by a blank.
    EXPECT_NE(RunRaw({"--help"}).out.find(std::string("  ") + command + " "), std::string::npos) << command;
  }
}

// ------------------------------------------------- add/edit --generate

class GenerateFieldTest : public LockwellTest {
 protected:
  void SetUp() override {
    LockwellTest::SetUp();
    Create();
  }
};

// Without options, --generate gives 20 letters and digits and picks the field labelled "Pwd:". The
// password is only stored, never printed, which is checked on standard error.
TEST_F(GenerateFieldTest, AddAndEditFillThePasswordFieldWithoutPrintingIt) {
  CliResult r = Run({"add", Db(), "--title", "Mail", "--field", "Login=ann", "--generate"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("lockwell: a password was generated for field \"Pwd:\""), std::string::npos) << r.err;
  const std::string first = Shown("Mail", "Pwd:");
  EXPECT_TRUE(std::regex_match(first, std::regex("[A-Za-z0-9]{20}"))) << first;
  EXPECT_EQ(r.err.find(first), std::string::npos);
  EXPECT_EQ(Shown("Mail", "Login:"), "ann");

  // The field labelled "password" in any spelling; the others stay.
  Add("Bank", {"--field", "Login=bob", "--field", "PASSWORD=old", "--field", "URL=u"});
  // Edit finds the field whose label is "PASSWORD" in any case. -L 30 -s keeps only the special
  // characters, and the note is changed in the same call.
  r = Run({"edit", Db(), "Bank", "--generate", "-L", "30", "-s", "--note", "new note"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("generated for field \"PASSWORD:\""), std::string::npos) << r.err;
  const std::string second = Shown("Bank", "PASSWORD:");
  EXPECT_TRUE(std::regex_match(second, std::regex("[^A-Za-z0-9 ]{30}"))) << second;
  EXPECT_EQ(Shown("Bank", "Login:"), "bob");
  EXPECT_EQ(Shown("Bank", "URL:"), "u");
  EXPECT_NE(Run({"show", Db(), "Bank"}).out.find("new note"), std::string::npos);
}

TEST_F(GenerateFieldTest, RefusalsChangeNothing) {
  Add("Mail", {"--field", "Pwd=keep"});
  Add("Bare", {"--field", "Login=bob", "--field", "Mail=x", "--field", "URL=u"});
  // The export taken before the refusals is compared after each one, so a refused command must
  // leave every account as it was.
  const std::string before = Export();
  const struct {
    Args args;
    int code;
    const char* message;
  } cases[] = {
      {{"add", Db(), "--title", "New", "--generate", "--field", "Pwd=x"},
       2,
       "--generate and --field Pwd: both set the field Pwd:"},
      {{"edit", Db(), "Mail", "--generate", "--field", "Pwd=x"}, 2, "--generate and --field Pwd: both set"},
      {{"add", Db(), "--title", "New", "-L", "8"}, 2, "--length belongs to --generate"},
      {{"edit", Db(), "Mail", "-s"}, 2, "--special belongs to --generate"},
      {{"add", Db(), "--title", "New", "--generate", "-L", "0"}, 2, "from 1 to 255 characters"},
      {{"add", Db(), "--title", "New", "--generate", "--field", "A=1", "--field", "B=2", "--field", "C=3",
        "--field", "D=4", "--field", "E=5"},
       2,
       "at most five fields; --generate fills one"},
      {{"edit", Db(), "Bare", "--generate"}, 1, "the account has no field labelled as a password"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("generated for"), std::string::npos) << r.err;
    EXPECT_EQ(Export(), before);
  }
}

TEST_F(GenerateFieldTest, AddNeedsADefaultLabelThatNamesAPassword) {
  {
    // The window's category preferences without a password label.
    ErrorList errors;
    // The block scope closes the database before the CLI opens the same file.
    LockwellDatabase database(errors, Db(), SecureString("correct horse"), false);
    ASSERT_TRUE(database.IsOpen()) << errors.Summary();
    CategoryPrefs prefs = CategoryPrefs::BuiltInDefaults();
    // None of these labels names a password; the blank entries stand for unused slots.
    prefs.defaultLabels = {"Login:", "PIN:", "URL:", " ", " "};
    database.storeCategoryPrefs(CategoryPrefsTable::defaultPrefsKey, prefs);
    ASSERT_TRUE(database.saveCategoryPrefs(errors)) << errors.Summary();
  }
  const CliResult r = Run({"add", Db(), "--title", "New", "--generate"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("none of the category's default labels names a password"), std::string::npos) << r.err;
  EXPECT_EQ(Run({"ls", Db(), "--tsv"}).out.find("New"), std::string::npos);
}

// -------------------------------------------------------- stored text

class StoredTextTest : public LockwellTest {};

// Length is counted in characters of the stored encoding. The two-byte UTF-8 sequence counts once,
// so 255 of them pass and 256 fail, exactly like plain ASCII.
TEST_F(StoredTextTest, ANewPassphraseMustFitTheWindowsPassphraseFields) {
  const std::string tooLong =
      "the passphrase is longer than the 255 characters the window's passphrase fields take";
  std::string e255;
  for (int i = 0; i < 255; ++i) e255 += "\xC3\xA9";  // 510 bytes of UTF-8, 255 of Windows-1252
  const struct {
    const char* name;
    std::string passphrase;
    bool accepted;
  } cases[] = {
      {"255 ASCII", std::string(255, 'p'), true},
      {"256 ASCII", std::string(256, 'p'), false},
      {"255 two-byte characters", e255, true},
      {"256 two-byte characters", e255 + "\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(Db().c_str());
    // The trailing newline is not counted: 255 characters plus "\n" are accepted.
    WriteWhole(dir_.File("new"), c.passphrase + "\n");
    CliResult r = RunRaw({"create", Db(), "--new-passphrase-file", dir_.File("new")});
    EXPECT_EQ(r.code, c.accepted ? 0 : 1) << r.err;
    EXPECT_EQ(r.err.find(tooLong) != std::string::npos, !c.accepted) << r.err;
    struct stat info {};
    // A refused create leaves no file behind.
    EXPECT_EQ(stat(Db().c_str(), &info) == 0, c.accepted);

    // passwd keeps the old passphrase when the new one is refused.
    unlink(Db().c_str());
    Create();
    r = Run({"passwd", Db(), "--new-passphrase-file", dir_.File("new")});
    EXPECT_EQ(r.code, c.accepted ? 0 : 1) << r.err;
    EXPECT_EQ(r.err.find(tooLong) != std::string::npos, !c.accepted) << r.err;
    // Exit status 3 is what info gives here when the passphrase no longer opens the file. A
    // refused passwd keeps the old passphrase working and the new one failing.
    EXPECT_EQ(Run({"info", Db()}).code, c.accepted ? 3 : 0);
    EXPECT_EQ(RunRaw({"info", Db(), "--passphrase-file", dir_.File("new")}).code, c.accepted ? 0 : 3);
  }
  // The passphrase given to create as the one to open with is held to it too.
  unlink(Db().c_str());
  // "new" still holds the last case, 256 two-byte characters, which is too long.
  const CliResult r = RunRaw({"create", Db(), "--passphrase-file", dir_.File("new")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(tooLong), std::string::npos) << r.err;
}

// An empty title is stored as one blank in each of three ways: add, an edit to "", and an import
// row with an empty title. After the edit, Named keeps no name of its own, so exactly three blank
// titles are expected.
TEST_F(StoredTextTest, AnEmptyTitleIsStoredAsOneBlank) {
  Create();
  ASSERT_EQ(Run({"add", Db(), "--title", "", "--field", "Login=first"}).code, 0);
  Add("Named", {"--field", "Login=second"});
  ASSERT_EQ(Run({"edit", Db(), "Named", "--title", ""}).code, 0);
  WriteWhole(dir_.File("in.csv"), std::string(kExportCsvHeader) + "Unfiled,,Login:,third, ,, ,, ,, ,,\n");
  ASSERT_EQ(Run({"import", Db(), dir_.File("in.csv")}).code, 0);
  const std::string listed = Export();
  size_t blanks = 0;
  // Restarting the search one byte past each match counts every occurrence.
  for (size_t at = listed.find("\"title\": \" \""); at != std::string::npos;
       at = listed.find("\"title\": \" \"", at + 1)) {
    ++blanks;
  }
  EXPECT_EQ(blanks, 3u) << listed;
  EXPECT_EQ(listed.find("\"title\": \"\""), std::string::npos) << listed;
}

}  // namespace
}  // namespace lockwell::testing
