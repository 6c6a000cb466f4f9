/*
 * Dispatches the lockwell command line. RunCli answers top-level help and version itself;
 * otherwise it finds the command whose name equals the first argument in a static table, parses
 * the remaining arguments against that command's options plus the common ones, and checks the
 * number of positional arguments. Only then is a Session built from the parsed arguments and the
 * command's run function called. Finish turns the result into the status, and a signal received
 * meanwhile replaces that status.
 */
#include "cli/Cli.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/PasswordOptions.h"
#include "cli/Session.h"

namespace lockwell {
namespace {

// Printed to standard error when no command is given or the command is unknown. For top-level help
// it goes to standard output, followed by kCommon.
constexpr const char* kOverview =
    "usage: lockwell COMMAND [OPTIONS] ...\n"
    "\n"
    "Reads and changes Lockwell account databases (.lwdb) from the command line.\n"
    "\n"
    "Commands:\n"
    "  create DB                      make a new database on the PC\n"
    "  info DB                        format, owner, counts, changes waiting for HotSync\n"
    "  ls DB                          list the accounts\n"
    "  show DB TITLE|--id ID          every field of one account\n"
    "  find DB TEXT                   the accounts that contain TEXT\n"
    "  clip DB TITLE|--id ID [SECS]   copy a password to the clipboard for a while\n"
    "  add DB --title TITLE           add an account\n"
    "  edit DB TITLE|--id ID          change an account\n"
    "  rm DB TITLE|--id ID            delete an account\n"
    "  mv DB TITLE|--id ID CATEGORY   move an account to another category\n"
    "  category list|add|rename|rm    list and change categories\n"
    "  passwd DB                      change the passphrase of a database made on the PC\n"
    "  generate [-L LENGTH]           print a new random password\n"
    "  export DB --format csv|json    write every account in clear text\n"
    "  import DB FILE                 add the accounts of a CSV written by export\n"
    "  check DB                       diagnose the file and decrypt every account\n"
    "  recover DB [--restore N|PATH]  list the copies that can replace a damaged\n"
    "                                 database, and put one in its place\n"
    "\n"
    "'lockwell COMMAND --help' describes a command; 'lockwell --version' prints\n"
    "the version.\n";

// Only top-level help prints this; a command's own --help points here through kSeeOverview.
constexpr const char* kCommon =
    "\n"
    "Passphrase (never taken from an argument):\n"
    "  asked on the terminal without echo, unless one of these is given:\n"
    "  --passphrase-file FILE   the first line of FILE\n"
    "  --passphrase-fd N        one line read from file descriptor N\n"
    "\n"
    "After a HotSync (every command that opens a database but info, check and\n"
    "recover; they only report it):\n"
    "  accounts that arrived unsorted are re-sorted; when the passphrase was\n"
    "  changed on the handheld, accounts still under the old one are updated,\n"
    "  asking for the OLD passphrase on the terminal.\n"
    "  --old-passphrase-file FILE   the old passphrase, for scripts\n"
    "  --delete-conflicts           delete the accounts the old passphrase does\n"
    "                               not open either (otherwise nothing is deleted\n"
    "                               and the command stops)\n"
    "\n"
    "Naming an account:\n"
    "  by its title (and -c CATEGORY); titles need not be unique, so every\n"
    "  command that takes a title also takes --id ID instead, the number\n"
    "  'lockwell ls --ids' shows.  IDs change when the database repairs two\n"
    "  accounts that had the same one; --id is then refused until they are\n"
    "  listed again.\n"
    "\n"
    "Other options:\n"
    "  -v, --verbose   print every error record, not only the summary\n"
    "  -q, --quiet     no warning before clear text is printed or written\n"
    "  -h, --help      this text\n"
    "\n"
    "Text is UTF-8 on the terminal and Windows-1252 in the database; a character\n"
    "Windows-1252 cannot hold is refused.  Control characters stored in the\n"
    "database are shown escaped (\\x1b, \\r, ...), never sent to the terminal.\n"
    "Values of fields labelled as a password or PIN (Pwd, Password, PIN, ...,\n"
    "in any case) are masked unless --reveal.\n"
    "\n"
    "Exit status:\n"
    "      0  success\n"
    "      1  any other failure\n"
    "      2  usage error (or no terminal to ask the passphrase on)\n"
    "      3  wrong passphrase\n"
    "      4  database file not found\n"
    "      5  database file in use by another program, or not readable (or, for\n"
    "         a command that changes it, not writable)\n"
    "      6  database file corrupt or cut short\n"
    "      7  check found faults\n"
    "      8  some accounts could not be read (damaged, or under another\n"
    "         passphrase); the others were listed, shown or exported\n"
    "  128+N  interrupted by signal N: 129 hang-up, 130 Ctrl-C, 143 SIGTERM; a\n"
    "         prompt is given up, and an open database is closed normally first\n";

// Appended after each command's own help text.
constexpr const char* kSeeOverview =
    "\n"
    "The passphrase options, -v, -q, naming an account by --id, and the exit\n"
    "statuses are the same for every command: 'lockwell --help'.\n";

// One row of the command table: the name matched against the first argument, the usage line
// printed on any usage error, the help text for --help, the allowed positional count, the
// command's own options and the function that runs it.
struct Command {
  const char* name;
  const char* usage;
  // Printed after the usage line and before kSeeOverview.
  const char* help;
  // The counts include the account named by --id: "show DB --id 7" has one positional argument
  // plus one for --id, which meets show's 2.
  size_t minPositional;
  size_t maxPositional;
  // Each command lists only its own options; AddCommonOptions adds the shared ones at dispatch
  // time.
  std::vector<OptionSpec> options;
  // Receives the Session built from the parsed arguments and returns the status that Finish then
  // receives.
  int (*run)(Session&);
};

// The table is a function-local static, built once on the first call. Lookup is by exact name, so
// the order of rows affects only how long the search takes.
const std::vector<Command>& Commands() {
  // No row can mark an option as required, so add's --title is checked in RunCli. The category
  // command takes two to four positionals because its subcommands differ: "category list DB" has
  // two, "category rename DB NAME NEW" has four. Of the options listed here, only show's
  // attributes and the field option of add and edit repeat.
  static const std::vector<Command> commands = {
      {"create",
       "create DB",
       "Makes a new, empty database owned by the PC.  The passphrase is asked twice\n"
       "(an empty one makes a database without passphrase).  An existing file is\n"
       "never overwritten.\n",
       1,
       1,
       {{"new-passphrase-file", 0, true, false}, {"new-passphrase-fd", 0, true, false}},
       RunCreate},
      {"info",
       "info DB [--json]",
       "Format version, whether the database was made on the PC or comes from the\n"
       "handheld, whether it has a passphrase, the numbers of accounts and\n"
       "categories, the changes waiting for the next HotSync, and whether a re-sort\n"
       "or a passphrase update is pending.\n",
       1,
       1,
       {{"json", 0, false, false}},
       RunInfo},
      {"ls",
       "ls DB [-c CATEGORY] [--ids] [--tsv | --json] [--reveal]",
       "Lists the accounts in stored order with the category's shown fields as\n"
       "columns.  -c limits the list to one category (default All); --ids adds\n"
       "each account's ID; --tsv prints tab-separated values; --json every field\n"
       "of every account.  Password and PIN values are masked unless --reveal.\n",
       1,
       1,
       {{"category", 'c', true, false},
        {"ids", 0, false, false},
        {"tsv", 0, false, false},
        {"json", 0, false, false},
        {"reveal", 0, false, false}},
       RunList},
      {"show",
       "show DB TITLE|--id ID [-c CATEGORY] [-a FIELD]... [--json] [--reveal]",
       "Prints every field of one account; password and PIN values are masked\n"
       "unless --reveal.  -a FIELD prints only the value of that field (a label\n"
       "with or without its colon, Title or Note), unmasked, one line each: for\n"
       "scripts.\n",
       2,
       2,
       {{"category", 'c', true, false},
        {"id", 0, true, false},
        {"attributes", 'a', true, true},
        {"json", 0, false, false},
        {"reveal", 0, false, false}},
       RunShow},
      {"find",
       "find DB TEXT [-c CATEGORY] [--case-sensitive] [--ids] [--tsv | --json] [--reveal]",
       "Lists the accounts in whose title, note, labels or values TEXT occurs,\n"
       "as ls does.  Without --case-sensitive only the letters A-Z are folded.\n",
       2,
       2,
       {{"category", 'c', true, false},
        {"case-sensitive", 0, false, false},
        {"ids", 0, false, false},
        {"tsv", 0, false, false},
        {"json", 0, false, false},
        {"reveal", 0, false, false}},
       RunFind},
      {"clip",
       "clip DB TITLE|--id ID [TIMEOUT] [-a LABEL] [-c CATEGORY]",
       "Copies the account's password (the first field labelled as one; -a LABEL\n"
       "names another field, -a Title and -a Note those texts) to the clipboard,\n"
       "closes the database and after TIMEOUT seconds (default 10; 0: never)\n"
       "clears the clipboard unless it holds something else by then; Ctrl-C clears\n"
       "it at once.  Needs wl-copy and wl-paste (Wayland), xclip or xsel.\n",
       1,
       3,
       {{"id", 0, true, false}, {"attribute", 'a', true, false}, {"category", 'c', true, false}},
       RunClip},
      {"add", "add DB --title TITLE [-c CATEGORY] [--field LABEL=VALUE]... [--note TEXT] [--generate]",
       "Adds an account at its sorted place.  Fields not given take the category's\n"
       "default labels.  --field LABEL (without =VALUE) asks for the value on the\n"
       "terminal without echo, for passwords.  Labels get a trailing colon.\n"
       "--generate puts a new password (options as for generate) in the field whose\n"
       "default label names a password; it is not printed.\n",
       1, 1,
       WithPasswordOptions({{"title", 0, true, false},
                            {"category", 'c', true, false},
                            {"field", 'f', true, true},
                            {"note", 0, true, false},
                            {"generate", 0, false, false}}),
       RunAdd},
      {"edit",
       "edit DB TITLE|--id ID [-c CATEGORY] [--title NEW] [--field LABEL=VALUE]... [--note TEXT] "
       "[--generate]",
       "Changes the account.  A field replaces the value of the field with that\n"
       "label, or fills the first empty field.  --generate puts a new password\n"
       "(options as for generate) in the field labelled as a password.\n",
       2, 2,
       WithPasswordOptions({{"title", 0, true, false},
                            {"category", 'c', true, false},
                            {"id", 0, true, false},
                            {"field", 'f', true, true},
                            {"note", 0, true, false},
                            {"generate", 0, false, false}}),
       RunEdit},
      {"rm",
       "rm DB TITLE|--id ID [-c CATEGORY]",
       "Deletes the account; the next HotSync deletes it on the handheld.\n",
       2,
       2,
       {{"category", 'c', true, false}, {"id", 0, true, false}},
       RunRemove},
      {"mv",
       "mv DB TITLE|--id ID CATEGORY [-c FROM]",
       "Moves the account to CATEGORY.\n",
       3,
       3,
       {{"category", 'c', true, false}, {"id", 0, true, false}},
       RunMove},
      {"category",
       "category list DB | add DB NAME | rename DB NAME NEW | rm DB NAME",
       "Lists, adds, renames or deletes categories.  Deleting a category moves its\n"
       "accounts to Unfiled.\n",
       2,
       4,
       {},
       RunCategory},
      {"passwd",
       "passwd DB",
       "Changes the passphrase of a database made on the PC; the new one is asked\n"
       "twice.  A database from the handheld keeps the handheld's passphrase.\n",
       1,
       1,
       {{"new-passphrase-file", 0, true, false}, {"new-passphrase-fd", 0, true, false}},
       RunPasswd},
      {"generate", "generate [-L LENGTH] [-l] [-U] [-n] [-s] [-x CHARS]",
       "Prints a new random password of LENGTH (default 20, at most 255) printable\n"
       "ASCII characters: -l lower case, -U upper case, -n digits, -s the others\n"
       "(default -l -U -n); each class given appears at least once.  --exclude\n"
       "(-x) leaves out CHARS.  The entropy in bits goes to standard error.\n",
       0, 0, WithPasswordOptions({}), RunGenerate},
      {"export",
       "export DB --format csv|json [-o FILE]",
       "Writes every account in clear text to FILE (created with mode 0600) or to\n"
       "standard output.  The CSV columns are Category, Title, Label 1, Value 1, ...\n"
       "Label 5, Value 5, Note.\n",
       1,
       1,
       {{"format", 0, true, false}, {"output", 'o', true, false}},
       RunExport},
      {"import",
       "import DB FILE",
       "Adds every row of a CSV written by export as a new account, at its sorted\n"
       "place; missing categories are created.  Nothing is kept when a row fails.\n",
       2,
       2,
       {},
       RunImport},
      {"check",
       "check DB [--json]",
       "Scans the file's bytes for structural faults (the record file's index and\n"
       "slots, category names, record IDs and status, the preferences record),\n"
       "even when the file does not open; then, when it opens, decrypts and\n"
       "digest-checks every account.  Each fault is listed with its kind, file\n"
       "offset, record and record ID; a pending re-sort or passphrase update is\n"
       "reported, not done.  Nothing is written.  --json prints one JSON object\n"
       "instead.  Exit status 0 only when all is sound, 7 when faults were found.\n",
       1,
       1,
       {{"json", 0, false, false}},
       RunCheck},
      {"recover",
       "recover DB [--restore N|PATH]",
       "Lists the copies beside DB that open with the passphrase: its backup copy\n"
       "(DB.bak, taken before each compaction) and the recover copies a run that did\n"
       "not end normally left (the database as that run opened it), newest first,\n"
       "with their dates and numbers of accounts.  DB itself is only read.\n"
       "--restore N puts copy N of the listing (or the copy at PATH) in place of DB;\n"
       "the file it replaces is kept beside it as DB.<seconds>.<random>.damaged\n"
       "(.replaced when it opened), and a recover copy put in place is gone\n"
       "afterwards (it is the database now).\n",
       1,
       1,
       {{"restore", 0, true, false}},
       RunRecover},
  };
  return commands;
}

// Appended to every command's own options, so -h, -v, -q and the passphrase options parse after
// any command.
void AddCommonOptions(std::vector<OptionSpec>& options) {
  options.push_back({"help", 'h', false, false});
  options.push_back({"verbose", 'v', false, false});
  options.push_back({"quiet", 'q', false, false});
  options.push_back({"passphrase-file", 0, true, false});
  options.push_back({"passphrase-fd", 0, true, false});
  options.push_back({"old-passphrase-file", 0, true, false});
  options.push_back({"delete-conflicts", 0, false, false});
}

}  // namespace

int RunCli(int argc, char** argv) {
  // Drops the program name, so args[0] is then the command.
  std::vector<std::string> args(argv + 1, argv + argc);
  // No arguments at all is a usage error, with the overview on standard error.
  if (args.empty()) {
    std::fputs(kOverview, stderr);
    return kExitUsage;
  }
  // Help and version are recognized only as the first argument: "lockwell ls --version" is parsed
  // as ls and fails on the unknown option.
  if (args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
    // Top-level help goes to standard output and succeeds, unlike the bare overview above.
    std::fputs(kOverview, stdout);
    std::fputs(kCommon, stdout);
    return kExitOk;
  }
  if (args[0] == "--version" || args[0] == "-V") {
    std::printf("lockwell %s\n", LOCKWELL_VERSION);
    return kExitOk;
  }
  // Options must follow the command: "lockwell -v ls DB" compares "-v" with every name, finds none
  // and ends as an unknown command.
  for (const Command& command : Commands()) {
    if (args[0] != command.name) continue;
    // A copy, so adding the common options leaves the static table unchanged.
    std::vector<OptionSpec> options = command.options;
    AddCommonOptions(options);
    Arguments parsed;
    std::string error;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // A parse fault prints the parser's message and the command's usage line, and exits with the
    // usage status.
    if (!parsed.Parse(rest, options, error)) {
      std::fprintf(stderr, "lockwell %s: %s\nusage: lockwell %s\n", command.name, error.c_str(),
                   command.usage);
      return kExitUsage;
    }
    // --help is honored only after a successful parse, so an unknown option beside it still fails.
    // It comes before the positional count, so "lockwell show --help" works without DB or title.
    if (parsed.Has("help")) {
      std::printf("usage: lockwell %s\n\n%s%s", command.usage, command.help, kSeeOverview);
      // Command help exits 0 without building a Session, so nothing is opened or asked for.
      return kExitOk;
    }
    // With --id the account is named by an option, not by the title.
    const size_t named = parsed.Has("id") ? 1 : 0;
    // For example, "mv DB --id 7 Work" counts two positionals plus one for --id, which makes the
    // three that mv requires. "rm DB" counts one and fails rm's minimum of 2.
    const size_t count = parsed.Positional().size() + named;
    if (count < command.minPositional || count > command.maxPositional) {
      // A wrong count prints only the usage line, with no message naming what is missing.
      std::fprintf(stderr, "usage: lockwell %s\n", command.usage);
      return kExitUsage;
    }
    // add names no account, so its title comes only from --title, whose absence the table cannot
    // express.
    if (std::strcmp(command.name, "add") == 0 && !parsed.Has("title")) {
      std::fprintf(stderr, "lockwell add: --title is required\nusage: lockwell %s\n", command.usage);
      return kExitUsage;
    }
    // The Session is built only after every usage check has passed, so no usage fault reaches a
    // command.
    Session session(parsed);
    // Finish receives whatever the command returned and gives the status returned below, unless a
    // signal overrides it.
    const int status = session.Finish(command.run(session));
    // The command's database lived in its scope and is closed by now; a
    // signal that came meanwhile decides the status.
    return InterruptRequested() ? kExitInterrupted + InterruptSignal() : status;
  }
  // The loop returns for every matching name, so only an unknown command reaches here.
  std::fprintf(stderr, "lockwell: unknown command \"%s\"\n\n%s", args[0].c_str(), kOverview);
  return kExitUsage;
}

}  // namespace lockwell
