// The commands that change a database: create, add, edit, rm, mv,
// category, passwd.  Every input is converted and checked before the
// database is opened, so a bad argument writes nothing.
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Accounts.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/PasswordOptions.h"
#include "cli/SecretInput.h"
#include "palmdb/CategoryConstants.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"

namespace lockwell {
namespace {

// The database path is the first positional argument; `at(0)` throws std::out_of_range when there
// is none.
std::string Path(Session& session) { return session.Args().Positional().at(0); }

// A label as the record stores it: " " for none, otherwise ending in ':'.
SecureString NormalisedLabel(std::string_view label) {
  // An empty label is stored as a single blank, the record's form for no label.
  if (label.empty()) return SecureString(" ");
  SecureString out(label);
  // A lone blank stays as it is; any other label gets a trailing ':' if it lacks one, so "Pwd" and
  // "Pwd:" both become "Pwd:" and then match the same slot.
  if (out != " " && out.back() != ':') out.push_back(':');
  return out;
}

// One --field option after conversion. RunAdd and RunEdit place these in slots in the order the
// options were given.
struct FieldInput {
  SecureString label;  // normalised, stored text
  SecureString value;  // stored text
};

// --field LABEL=VALUE, or --field LABEL to type the value without echo.
bool ParseFields(Session& session, std::vector<FieldInput>& fields, int& code) {
  for (const std::string& option : session.Args().Values("field")) {
    // Only the first '=' splits, so "Pwd=a=b" gives label "Pwd" and value "a=b"; with no '=' at
    // all, substr(0, npos) takes the whole option as the label.
    const size_t eq = option.find('=');
    const std::string label = option.substr(0, eq);
    FieldInput field;
    // The label is converted to stored text before normalising, so the ':' check runs on the
    // stored bytes.
    if (!session.ToStored(label, field.label, "label", code)) return false;
    field.label = NormalisedLabel(field.label.view());
    SecureString typed;
    std::string_view value;
    if (eq != std::string::npos) {
      value = std::string_view(option).substr(eq + 1);
    } else {
      bool eof = false;
      std::string error;
      // With no '=', the value is typed without echo. `typed` lives until the end of this pass, so
      // the view in `value` stays valid until it is converted below.
      if (!SecretInput::FromTerminal(label + " (not shown): ", typed, eof, error)) {
        code = session.Fail(kExitUsage, error + " (or give --field " + label + "=VALUE)");
        return false;
      }
      value = typed.view();
    }
    if (!session.ToStored(value, field.value, "value of " + label, code)) return false;
    fields.push_back(std::move(field));
  }
  // The count is checked only after the loop, so with six fields every typed value has already
  // been asked for before the refusal.
  if (fields.size() > 5) {
    code = session.Fail(kExitUsage, "an account has at most five fields");
    return false;
  }
  return true;
}

// Resolves a category name through the session, then refuses the "All" pseudo-category as a place
// to put an account.
bool CategoryForWriting(Session& session, LockwellDatabase& database, const std::string& name,
                        uint32_t& category, int& code) {
  if (!session.ResolveCategory(database, name, category, code)) return false;
  if (category == ALL_CATEGORIES) {
    code = session.Fail(kExitUsage, "\"All\" is not a category an account can be in");
    return false;
  }
  return true;
}

// Turns a write's result into an exit code; on failure the errors gathered along the way are
// reported.
int Done(Session& session, ErrorList& errors, bool ok) { return ok ? kExitOk : session.Fail(errors); }

// The window's passphrase fields take 255 characters, and Windows-1252 has
// one byte for each: a longer passphrase could never be typed there.
constexpr size_t kMaxPassphraseBytes = 255;

// A passphrase that is too long is wiped before the failure is reported, so the refused text does
// not stay in memory.
bool FitsPassphraseFields(Session& session, SecureString& passphrase, int& code) {
  if (passphrase.size() <= kMaxPassphraseBytes) return true;
  passphrase.wipe();
  code =
      session.Fail(kExitFailure, "the passphrase is longer than the " + std::to_string(kMaxPassphraseBytes) +
                                     " characters the window's passphrase fields take; nothing was written");
  return false;
}

// The window stores an empty title as a single blank.
void BlankForEmptyTitle(SecureString& title) {
  // Only an empty title is changed; a title already holding text, blanks included, is kept as
  // given.
  if (title.empty()) title = " ";
}

// --generate: a new password, made before the database is opened so that a
// refused option asks for nothing.  Empty without --generate; the
// generator's options without it are a usage error.
bool PasswordToGenerate(Session& session, SecureString& password, int& code) {
  const Arguments& args = session.Args();
  // With --generate the new password is made here, before any database is opened; otherwise
  // `password` stays empty.
  if (args.Has("generate")) return GeneratePassword(session, password, code);
  // FirstPasswordOption gives the name of the first generator option present, or null when there
  // is none.
  if (const char* option = FirstPasswordOption(args)) {
    code = session.Fail(kExitUsage, "--" + std::string(option) + " belongs to --generate");
    return false;
  }
  return true;
}

// The first field whose label names a password, or -1.
template <typename Labels>
int PasswordSlot(const Labels& labels) {
  // Templated so that it takes both RunAdd's array of default labels and an account's read labels.
  // Labels are compared in stored form.
  for (int i = 0; i < 5; ++i) {
    if (Accounts::IsPasswordLabel(labels[i].view())) return i;
  }
  return -1;
}

// Builds the message with the label in shown form and returns the usage exit code for the caller
// to return.
int GeneratedConflict(Session& session, const SecureString& label) {
  const std::string shown(Session::ToShown(label.view()).view());
  return session.Fail(kExitUsage, "--generate and --field " + shown + " both set the field " + shown);
}

void SayGenerated(const SecureString& label) {
  std::fprintf(stderr, "lockwell: a password was generated for field \"%s\"\n",
               Session::ToShown(label.view()).c_str());
}

}  // namespace

// create never overwrites: it refuses any existing path before asking for a passphrase.
int RunCreate(Session& session) {
  int code = kExitOk;
  const std::string path = Path(session);
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link at the path also counts as existing.
  if (lstat(path.c_str(), &info) == 0) return session.Fail(kExitFailure, path + " already exists");
  SecureString passphrase;
  // A passphrase from a file or a descriptor is taken as given; otherwise NewPassphrase asks for a
  // new one.
  const bool given = session.Args().Has("passphrase-file") || session.Args().Has("passphrase-fd");
  if (!(given ? session.Passphrase(passphrase, code) : session.NewPassphrase(passphrase, code))) return code;
  if (!FitsPassphraseFields(session, passphrase, code)) return code;
  ErrorList errors;
  LockwellDatabase database(errors, path, passphrase, true);
  database.ReportCloseTo(session.CloseReport());
  // The passphrase is wiped as soon as the database has been constructed, whether or not that
  // worked.
  passphrase.wipe();
  // Both reported errors and a database left closed count as failure.
  if (errors.HasErrors() || !database.IsOpen()) return session.Fail(errors);
  return kExitOk;
}

int RunAdd(Session& session) {
  int code = kExitOk;
  const Arguments& args = session.Args();
  SecureString title;
  SecureString note;
  std::vector<FieldInput> fields;
  SecureString generated;
  // Every argument is converted and the password generated before the database is opened; the
  // first failure short-circuits the rest and returns its code.
  if (!session.ToStored(args.Value("title"), title, "title", code) ||
      !session.ToStored(args.Value("note"), note, "note", code) || !ParseFields(session, fields, code) ||
      !PasswordToGenerate(session, generated, code)) {
    return code;
  }
  BlankForEmptyTitle(title);
  // The category is resolved only after opening, since category names are read from the database;
  // without --category the account is Unfiled.
  auto database = session.Open(Path(session), Session::Access::kWrite, code);
  if (!database) return code;
  uint32_t category = UNFILED_CATEGORY;
  if (args.Has("category") &&
      !CategoryForWriting(session, *database, args.Value("category"), category, code)) {
    return code;
  }
  ErrorList errors;
  // The category's default labels first; a given field takes the slot of
  // its label, or else the first slot no given field took.
  std::array<SecureString, 5> labels;
  std::array<SecureString, 5> values;
  std::array<bool, 5> taken{};
  // Each of the five slots starts with the category's default label and an empty value; slots no
  // given field takes keep them.
  for (int i = 0; i < 5; ++i) {
    std::string label;
    if (!database->getDefaultLabel(errors, category, i, label)) return session.Fail(errors);
    labels[i] = SecureString(label);
  }
  // The generated password goes to the default field labelled as one,
  // which no given field may take.
  const bool generate = args.Has("generate");
  // The password slot is searched among the default labels, before any given field replaces one.
  const int passwordSlot = generate ? PasswordSlot(labels) : -1;
  if (generate && passwordSlot < 0) {
    return session.Fail(kExitFailure,
                        "none of the category's default labels names a password, so --generate has no field "
                        "to fill; nothing was added");
  }
  if (generate) {
    // Marking the slot taken keeps both placement passes below from putting a given field there.
    taken[passwordSlot] = true;
    values[passwordSlot] = generated;
  }
  for (FieldInput& field : fields) {
    // A given field with the password slot's label would overwrite the generated value. Example:
    // defaults "Login:", "Pwd:" with --field Pwd=x --generate fails here.
    if (generate && field.label == labels[passwordSlot]) return GeneratedConflict(session, field.label);
    int slot = -1;
    // First pass: the first free slot whose default label equals the field's. A blank label never
    // matches here, so fields without a label always go to the second pass.
    for (int i = 0; i < 5 && slot < 0; ++i) {
      if (!taken[i] && labels[i] == field.label && field.label != " ") slot = i;
    }
    // Second pass: the first free slot at all, whose default label is then replaced. Example:
    // --generate takes slot 1 ("Pwd:"), then --field URL=x takes slot 0 and "Login:" gives way to
    // "URL:".
    for (int i = 0; i < 5 && slot < 0; ++i) {
      if (!taken[i]) slot = i;
    }
    // ParseFields allows five fields, so this happens only when five given fields meet the slot
    // --generate took.
    if (slot < 0) return session.Fail(kExitUsage, "an account has at most five fields; --generate fills one");
    taken[slot] = true;
    labels[slot] = field.label;
    values[slot] = field.value;
  }
  LockwellRecord record(errors, database.get(), true);
  // A construction error ends this before any setter runs; the && chain stops at the first failed
  // step.
  bool ok = !errors.HasErrors() && record.SetCategory(errors, category) &&
            record.setTitle(errors, title.view()) && record.setNote(errors, note.view());
  // All five slots are written, unchanged defaults included, so the record holds each default
  // label even with an empty value.
  for (int i = 0; ok && i < 5; ++i) ok = record.setField(errors, i, labels[i].view(), values[i].view());
  // insertSorted adds the record in its sorted place; it is reached only if every setter
  // succeeded.
  ok = ok && database->insertSorted(errors, record);
  if (ok && generate) SayGenerated(labels[passwordSlot]);
  return Done(session, errors, ok);
}

int RunEdit(Session& session) {
  int code = kExitOk;
  const Arguments& args = session.Args();
  SecureString newTitle;
  SecureString note;
  std::vector<FieldInput> fields;
  SecureString generated;
  // Title and note are converted only when given, so an absent option leaves the account's text
  // untouched below.
  if ((args.Has("title") && !session.ToStored(args.Value("title"), newTitle, "new title", code)) ||
      (args.Has("note") && !session.ToStored(args.Value("note"), note, "note", code)) ||
      !ParseFields(session, fields, code) || !PasswordToGenerate(session, generated, code)) {
    return code;
  }
  if (args.Has("title")) BlankForEmptyTitle(newTitle);
  std::unique_ptr<LockwellDatabase> database;
  std::unique_ptr<LockwellRecord> named;
  // Opens the database for writing and finds the account the arguments name; on failure `code`
  // already holds the reported exit code.
  if (!Accounts::OpenNamed(session, Session::Access::kWrite, database, named, code)) return code;
  LockwellRecord& record = *named;
  ErrorList errors;
  AccountTexts texts;
  if (!Accounts::Read(errors, record, texts)) return session.Fail(errors);
  // Each field goes to the slot with its label, or else to the first slot
  // with neither label nor value; all slots are placed before anything
  // changes.
  std::array<int, 5> slots{};
  for (size_t f = 0; f < fields.size(); ++f) {
    int slot = -1;
    for (int i = 0; i < 5 && slot < 0; ++i) {
      // `texts` is updated as fields are placed, so a later field with the same label lands in the
      // same slot and its value wins, and a free slot filled by a new label is no longer free.
      if (texts.labels[i] == fields[f].label && fields[f].label != " ") slot = i;
    }
    for (int i = 0; i < 5 && slot < 0; ++i) {
      if (texts.labels[i] == " " && texts.values[i].empty()) slot = i;
    }
    // This failure comes before any setter runs, so the record stays unchanged.
    if (slot < 0) {
      return session.Fail(kExitFailure, "the account has no field labelled " +
                                            std::string(Session::ToShown(fields[f].label.view()).view()) +
                                            " and no free field");
    }
    texts.labels[slot] = fields[f].label;
    texts.values[slot] = fields[f].value;
    slots[f] = slot;
  }
  const bool generate = args.Has("generate");
  // Searched after placement, so a given field that puts a password label into a free slot makes
  // that slot the password slot, and the check below then refuses it.
  const int passwordSlot = generate ? PasswordSlot(texts.labels) : -1;
  if (generate && passwordSlot < 0) {
    return session.Fail(kExitFailure,
                        "the account has no field labelled as a password (such as Pwd:) for --generate to "
                        "fill; nothing was changed");
  }
  for (size_t f = 0; generate && f < fields.size(); ++f) {
    // Any given field in the password slot would be overwritten by the generated value, so the
    // pair is refused before anything changes.
    if (slots[f] == passwordSlot) return GeneratedConflict(session, fields[f].label);
  }
  // The rewrite and the move to the account's sorted place are one change.
  PalmDatabase::Transaction edit(*database);
  bool ok = true;
  if (args.Has("title")) ok = record.setTitle(errors, newTitle.view());
  if (ok && args.Has("note")) ok = record.setNote(errors, note.view());
  for (size_t f = 0; ok && f < fields.size(); ++f) {
    ok = record.setField(errors, slots[f], fields[f].label.view(), fields[f].value.view());
  }
  if (ok && generate) {
    // The generated value keeps the label the slot already has.
    ok = record.setField(errors, passwordSlot, texts.labels[passwordSlot].view(), generated.view());
  }
  // Each step runs only if the one before succeeded, so Commit is reached only after the record is
  // rewritten and moved to its sorted place, which a new title can change.
  ok = ok && record.MarkModified(errors) && database->WriteRecord(errors, record) &&
       database->repositionRecord(errors, record) && edit.Commit(errors);
  if (ok && generate) SayGenerated(texts.labels[passwordSlot]);
  return Done(session, errors, ok);
}

int RunRemove(Session& session) {
  int code = kExitOk;
  std::unique_ptr<LockwellDatabase> database;
  std::unique_ptr<LockwellRecord> record;
  if (!Accounts::OpenNamed(session, Session::Access::kWrite, database, record, code)) return code;
  ErrorList errors;
  // OpenNamed already found the record; deleting it is the only change.
  return Done(session, errors, database->DeleteRecord(errors, *record));
}

int RunMove(Session& session) {
  int code = kExitOk;
  std::unique_ptr<LockwellDatabase> database;
  std::unique_ptr<LockwellRecord> record;
  if (!Accounts::OpenNamed(session, Session::Access::kWrite, database, record, code)) return code;
  uint32_t to = 0;
  // The target category is the positional argument after the ones that name the account; `at`
  // throws if it is missing.
  const std::string& target = session.Args().Positional().at(Accounts::PositionalAfterName(session.Args()));
  // The category is resolved after opening because names live in the database; "All" is refused.
  if (!CategoryForWriting(session, *database, target, to, code)) return code;
  ErrorList errors;
  // Only the category is set and written; title, note and fields are left as read.
  return Done(session, errors, record->SetCategory(errors, to) && database->WriteRecord(errors, *record));
}

int RunCategory(Session& session) {
  int code = kExitOk;
  const std::vector<std::string>& positional = session.Args().Positional();
  const std::string& action = positional.at(0);
  // The number of positional arguments each action needs, action and database included: "list DB"
  // is 2, "add DB NAME" and "rm DB NAME" are 3, "rename DB OLD NEW" is 4; 0 marks an unknown
  // action.
  const size_t wanted = action == "list"                    ? 2
                        : action == "add" || action == "rm" ? 3
                        : action == "rename"                ? 4
                                                            : 0;
  if (wanted == 0) return session.Fail(kExitUsage, "unknown category action \"" + action + "\"; see --help");
  if (positional.size() != wanted) return session.Fail(kExitUsage, "wrong number of arguments; see --help");
  SecureString name;
  // Names are converted before the database opens, so a name that cannot be stored changes
  // nothing.
  if (wanted >= 3 && !session.ToStored(positional[2], name, "category name", code)) return code;
  SecureString newName;
  if (wanted == 4 && !session.ToStored(positional[3], newName, "new category name", code)) return code;
  auto database = session.Open(positional[1], Session::Access::kWrite, code);
  if (!database) return code;
  ErrorList errors;
  if (action == "list") {
    std::vector<std::string> names;
    std::vector<uint32_t> numbers;
    if (!database->ListCategories(errors, names, numbers)) return session.Fail(errors);
    // Names are printed in shown form, one per line, in the order ListCategories gives them.
    for (const std::string& shown : names) std::printf("%s\n", Session::ToShown(shown).c_str());
    return kExitOk;
  }
  if (action == "add") {
    uint32_t category = 0;
    // AddCategory reports the new category's number, which add does not print.
    return Done(session, errors, database->AddCategory(errors, std::string(name.view()), category));
  }
  uint32_t category = 0;
  // rename and rm look up the existing category by the name as the user typed it.
  if (!CategoryForWriting(session, *database, positional[2], category, code)) return code;
  if (action == "rename") {
    return Done(session, errors, database->RenameCategory(errors, category, std::string(newName.view())));
  }
  // Any action left at this point is rm.
  return Done(session, errors, database->DeleteCategory(errors, category));
}

int RunPasswd(Session& session) {
  int code = kExitOk;
  auto database = session.Open(Path(session), Session::Access::kWrite, code);
  if (!database) return code;
  ErrorList errors;
  // The vault refuses a database from the handheld too; saying so here
  // spares the user typing a new passphrase first.
  if (!database->isPcOwned()) {
    errors.Append(LockwellDatabase::ModuleId(), LockwellDatabase::kErrCannotChangePassphrase,
                  "Cannot change passphrase on the PC.  Change it on the Palm and then perform a HotSync "
                  "operation.");
    return session.Fail(errors);
  }
  SecureString passphrase;
  if (!session.NewPassphrase(passphrase, code) || !FitsPassphraseFields(session, passphrase, code))
    return code;
  // The new passphrase is wiped right after the change, whether or not it succeeded.
  const bool ok = database->changePassphrase(errors, passphrase);
  passphrase.wipe();
  return Done(session, errors, ok);
}

}  // namespace lockwell
