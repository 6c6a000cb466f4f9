/*
 * Carries what each subcommand shares. It reads passphrases from a file, a descriptor or the
 * terminal, and opens databases through OpenSequence while answering that sequence's questions
 * itself. It prints errors and warnings on stderr with the exit status they call for. Text moves
 * between the terminal's UTF-8 with LF line ends and the database's Windows-1252 with CR LF
 * through ToStored and ToShown. Open hands each database the shared close report (closeErrors_),
 * so Finish, called after the command, can turn a success into a failure; askedOnTerminal_, set
 * while reading the passphrase, later decides whether AskOldPassphrase may ask at all.
 */
#include "cli/Session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/OpenSequence.h"
#include "cli/Cp1252Text.h"
#include "cli/ExitCode.h"
#include "cli/SecretInput.h"
#include "cli/TerminalText.h"
#include "palmdb/CategoryConstants.h"
#include "palmdb/PalmDatabase.h"
#include "storage/Companions.h"
#include "storage/ErrorReport.h"
#include "storage/ModuleRegistry.h"
#include "vault/LockwellDatabase.h"
#include "vault/RecordModule.h"

namespace lockwell {
namespace {

// Messages may quote a title or category name from the database: its
// control characters are shown escaped, never acted on by the terminal.
void PrintLine(std::string_view text) {
  // Every message goes to stderr behind the program prefix; its own line breaks stay real, and
  // only the other control characters are escaped.
  std::fprintf(stderr, "lockwell: %s\n", EscapeForTerminal(text, LineBreaks::kKeep).c_str());
}

// LF -> CR LF, keeping a CR LF pair as it is.
void AppendWithCrLf(std::string_view text, SecureString& out) {
  // Example: "a\nb\r\nc" becomes "a\r\nb\r\nc", since the first LF gains a CR and the second
  // already follows one; ToShown undoes this by dropping a CR before an LF.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
}

// Whether `path` can be read but a command that changes it cannot write the
// file or create the files a change needs beside it.
bool IsReadOnlyPlace(const std::string& path) {
  // A path with no folder part, such as "db.lwdb", is checked against the current folder ".";
  // "/data/db.lwdb" is checked against "/data".
  const std::filesystem::path file(path);
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
  // True only when reading works and either the file or its folder refuses writing; access() tests
  // with the process's real user and group IDs.
  return ::access(path.c_str(), R_OK) == 0 &&
         (::access(path.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0);
}

}  // namespace

// The options are held by reference, so the Arguments object must outlive the session; -v is read
// once here.
Session::Session(const Arguments& args) : args_(args), verbose_(args.Has("verbose")) {}

int Session::Fail(const ErrorList& errors) {
  // A failure with no records still prints a line and exits with kExitFailure instead of a status
  // derived from an empty list.
  if (errors.Empty()) return Fail(kExitFailure, "the command failed without a reported reason");
  ShowErrors(errors);
  // The status comes from the list itself, after its text is printed.
  return ExitCodeFor(errors);
}

int Session::Fail(int code, const std::string& message) {
  PrintLine(message);
  return code;
}

void Session::Warn(const std::string& message) { PrintLine("warning: " + message); }

void Session::WarnClearText(const std::string& message) {
  // -q silences only these clear-text warnings; Warn itself has no quiet switch.
  if (!args_.Has("quiet")) Warn(message);
}

bool Session::HidesDetail(const ErrorRecord& record) const {
  // A failed digest check's text holds what was decrypted.
  return record.ModuleId() == RecordModuleId() && record.Code() == RECORD_DIGEST_INCORRECT &&
         !args_.Has("reveal");
}

SecureString Session::Describe(const ErrorList& errors) const {
  // One hidden record replaces the whole summary, because the summary may quote that record's
  // decrypted text.
  for (const auto& record : errors)
    if (HidesDetail(*record)) return SecureString(kHiddenDigestText);
  // The summary passes through ToShown like database text, so it is printed as UTF-8 with CR LF
  // reduced to LF.
  return ToShown(errors.Summary());
}

void Session::ShowErrors(const ErrorList& errors) {
  if (errors.Empty()) return;
  // A list that holds only warnings is prefixed "warning: " so it does not read as a failure.
  const bool warningOnly = !errors.HasErrors();
  const SecureString summary = Describe(errors);
  PrintLine((warningOnly ? "warning: " : "") + std::string(summary.view()));
  if (!verbose_) return;
  // One line per record, named as the error dialog's report names it: the
  // module and the code's eight digits.  The dialog's severity word and
  // source position are left out; the detail is the terminal's UTF-8 and
  // hides decrypted text unless --reveal.
  for (const auto& record : errors) {
    const std::string code = "0x" + ErrorReport::CodeText(record->Code());
    const SecureString detail =
        HidesDetail(*record) ? SecureString(kHiddenDigestText) : ToShown(record->Detail());
    std::fprintf(stderr, "  %s %s: %s\n", ModuleName(record->ModuleId()).c_str(), code.c_str(),
                 detail.c_str());
  }
}

bool Session::ReadSecret(const char* fileOption, const char* fdOption, const char* prompt, SecureString& raw,
                         int& code) {
  std::string error;
  // The sources follow a fixed precedence: the file option wins over the descriptor option, and
  // the terminal is used only when neither is given.
  if (args_.Has(fileOption)) {
    if (SecretInput::FromFile(args_.Value(fileOption), raw, error)) return true;
  } else if (args_.Has(fdOption)) {
    char* end = nullptr;
    const std::string text = args_.Value(fdOption);
    const long fd = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a decimal number from 0 to 1000000: "", "3x" and "-1" are refused as
    // usage errors, while "3" reads descriptor 3.
    if (text.empty() || *end != '\0' || fd < 0 || fd > 1000000) {
      code = Fail(kExitUsage, "--" + std::string(fdOption) + " needs a file descriptor number");
      return false;
    }
    if (SecretInput::FromFd(static_cast<int>(fd), raw, error)) return true;
  } else {
    bool eof = false;
    // askedOnTerminal_ is set even when input ends at once, since the terminal was the source in
    // use.
    if (SecretInput::FromTerminal(prompt, raw, eof, error)) {
      askedOnTerminal_ = true;
      if (!eof) return true;
      // End of input at the prompt is a plain failure, not a usage error.
      code = Fail(kExitFailure, "no passphrase given");
      return false;
    }
    // When the terminal cannot be read at all, its message is reported as a usage error.
    code = Fail(kExitUsage, error);
    return false;
  }
  // A file or descriptor that fails to read reports its own error text with kExitFailure.
  code = Fail(kExitFailure, error);
  return false;
}

bool Session::ConvertSecret(SecureString& raw, SecureString& passphrase, int& code) {
  std::string refusal;
  const bool ok = Cp1252Text::FromUtf8(raw.view(), passphrase, refusal);
  // The raw UTF-8 copy is wiped whether or not the conversion succeeded, so only the converted
  // form remains.
  raw.wipe();
  // The refusal names the character; a passphrase's characters are not
  // printed.
  if (!ok) code = Fail(kExitFailure, "the passphrase holds a character that Windows-1252 cannot store");
  return ok;
}

bool Session::Passphrase(SecureString& passphrase, int& code, const char* prompt) {
  SecureString raw;
  return ReadSecret("passphrase-file", "passphrase-fd", prompt, raw, code) &&
         ConvertSecret(raw, passphrase, code);
}

bool Session::NewPassphrase(SecureString& passphrase, int& code) {
  SecureString raw;
  // With either option the new passphrase is read once; only the terminal asks for it twice.
  if (args_.Has("new-passphrase-file") || args_.Has("new-passphrase-fd")) {
    return ReadSecret("new-passphrase-file", "new-passphrase-fd", "", raw, code) &&
           ConvertSecret(raw, passphrase, code);
  }
  if (!ReadSecret("", "", "New passphrase: ", raw, code)) return false;
  SecureString again;
  if (!ReadSecret("", "", "Confirm passphrase: ", again, code)) return false;
  // The two readings are compared byte for byte before conversion; a mismatch ends the command
  // before anything is written.
  if (raw != again) {
    code = Fail(kExitFailure, "the two passphrases differ; nothing was changed");
    return false;
  }
  return ConvertSecret(raw, passphrase, code);
}

int Session::Finish(int status) {
  if (closeErrors_.Empty()) return status;
  const int failed = Fail(closeErrors_);
  // Example: kExitOk with close errors whose own code is kExitOk becomes kExitFailure; a status
  // that is already a failure is kept, and the close errors are only printed.
  return status == kExitOk ? (failed == kExitOk ? kExitFailure : failed) : status;
}

std::unique_ptr<LockwellDatabase> Session::Open(const std::string& path, Access access, int& code) {
  SecureString passphrase;
  if (!Passphrase(passphrase, code)) return nullptr;
  OpenSequence sequence(*this);
  ErrorList errors;
  // Counted before the open, which makes a recover copy of its own.
  size_t leftOver = 0;
  // A recover copy seen now was left by an earlier run; counting after Attempt would also count
  // the one this open makes.
  for (const Companion& companion : FindCompanions(path))
    if (companion.kind == Companion::Kind::kRecoverCopy) ++leftOver;
  std::unique_ptr<LockwellDatabase> database =
      sequence.Attempt(errors, path, passphrase.view(), access != Access::kWrite);
  // Only kRead upgrades itself here; kReport leaves the due work to be reported.
  if (database && access == Access::kRead &&
      (database->needsResort() || database->passphraseChangedOnHandheld())) {
    // What a HotSync left to do is done as the window does it, and written.
    database.reset();
    Warn("the database is brought up to date after a HotSync first; this writes the file");
    errors.Clear();
    access = Access::kWrite;
    database = sequence.Attempt(errors, path, passphrase.view());
  }
  // Wiped once both attempts are done; the housekeeping below gets any old passphrase through
  // AskOldPassphrase.
  passphrase.wipe();
  if (!database) {
    code = Fail(errors);
    // Only kExitCorrupt adds the pointer to the recover command.
    if (code == kExitCorrupt)
      PrintLine("'lockwell recover " + path + "' lists the copies that may replace it");
    // A read-only folder or mount refuses what a change must create; the
    // texts of the open speak of other programs or missing HotSyncs.
    if ((code == kExitFileInUse || code == kExitFailure) && access == Access::kWrite &&
        IsReadOnlyPlace(path)) {
      PrintLine(
          "the file or its folder cannot be written (read-only, or not yours); the commands that only "
          "read it (info, check, ls, show, find, export, clip) still can");
    }
    return nullptr;
  }
  for (const auto& record : errors) {
    // Only the duplicate-ID warning from the Palm database module sets the flag; other records are
    // just shown.
    if (record->ModuleId() == PalmDatabase::ModuleId() && record->Code() == PalmDatabase::kWarnDuplicateIds) {
      idsRepaired_ = true;
    }
  }
  if (errors.IsWarning()) ShowErrors(errors);
  if (idsRepaired_ && access != Access::kWrite) {
    Warn(
        "this command only reads: the repair is made for this run and not written; LockwellPC or a "
        "command that changes the database writes it");
  }
  if (leftOver > 0) {
    Warn(std::string(leftOver == 1 ? "a recover copy lies" : "recover copies lie") +
         " beside it, left by a run that did not end normally or could not write all its changes; "
         "'lockwell recover " +
         path + "' lists what it holds");
  }
  // From here the database reports its close into closeErrors_, which Finish reads after the
  // command; a failed open above never registers there.
  database->ReportCloseTo(&closeErrors_);
  // Read-only commands return before the housekeeping, so kReport never writes.
  if (access != Access::kWrite) return database;
  // Housekeeping may call AskOldPassphrase and ConfirmDelete below; on failure or cancel the
  // database is dropped and the caller gets null with `code` set.
  switch (sequence.Housekeeping(*database)) {
    case OpenSequence::Outcome::kDone:
      return database;
    case OpenSequence::Outcome::kFailed:
      code = kExitFailure;
      return nullptr;
    case OpenSequence::Outcome::kCancelled:
      code = Fail(kExitFailure,
                  "the passphrase update was not finished: some accounts are still encrypted under the "
                  "passphrase used before the change on the handheld.  Give it with --old-passphrase-file, "
                  "or remove those accounts with --delete-conflicts.");
      return nullptr;
  }
  return nullptr;
}

bool Session::ToStored(std::string_view text, SecureString& stored, const std::string& what, int& code) {
  SecureString converted;
  std::string refusal;
  // On refusal `stored` is left as it was; only a successful conversion wipes it and writes the CR
  // LF form.
  if (!Cp1252Text::FromUtf8(text, converted, refusal)) {
    code = Fail(kExitFailure, what + ": " + refusal);
    return false;
  }
  stored.wipe();
  AppendWithCrLf(converted.view(), stored);
  return true;
}

SecureString Session::ToShown(std::string_view stored) {
  SecureString shown;
  shown.reserve(stored.size());
  // Converted first, then each CR directly before an LF is dropped while a lone CR stays; for
  // example, "a\r\nb\rc" shows as "a\nb\rc".
  SecureString utf8 = Cp1252Text::ToUtf8(stored);
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    shown.push_back(utf8[i]);
  }
  return shown;
}

bool Session::ResolveCategory(LockwellDatabase& database, const std::string& name, uint32_t& category,
                              int& code) {
  // "All" is matched in exactly this spelling before any lookup; any other name is converted and
  // compared as stored text.
  if (name == "All") {
    category = ALL_CATEGORIES;
    return true;
  }
  SecureString stored;
  if (!ToStored(name, stored, "category", code)) return false;
  ErrorList errors;
  std::vector<std::string> names;
  std::vector<uint32_t> numbers;
  if (!database.ListCategories(errors, names, numbers)) {
    code = Fail(errors);
    return false;
  }
  // The comparison is byte for byte and case-sensitive; when two categories share a name, the
  // first listed wins.
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == stored.view()) {
      category = numbers[i];
      return true;
    }
  }
  code = Fail(kExitFailure, "no category named \"" + name + "\"");
  return false;
}

bool Session::CategoryName(LockwellDatabase& database, uint32_t category, std::string& name, int& code) {
  if (category == ALL_CATEGORIES) {
    name = "All";
    return true;
  }
  ErrorList errors;
  std::string stored;
  if (!database.GetCategoryName(errors, category, stored)) {
    code = Fail(errors);
    return false;
  }
  name = std::string(ToShown(stored).view());
  return true;
}

// The wait text is printed at once as a whole line, so EndPleaseWait has nothing to close.
void Session::BeginPleaseWait(const std::string& text) { PrintLine(text); }

void Session::EndPleaseWait() {}

OpenSequenceUi::ConflictChoice Session::AskOldPassphrase(SecureString& oldPassphrase) {
  // When no answer can be had, --delete-conflicts chooses deletion; otherwise the update is
  // cancelled.
  const ConflictChoice giveUp =
      args_.Has("delete-conflicts") ? ConflictChoice::kDelete : ConflictChoice::kCancel;
  int code = 0;
  SecureString raw;
  if (args_.Has("old-passphrase-file")) {
    // The file is offered once; when it does not open a record either, the
    // remaining conflicts are deleted or the update given up.
    if (oldPassphraseOffered_) return giveUp;
    oldPassphraseOffered_ = true;
    std::string error;
    if (!SecretInput::FromFile(args_.Value("old-passphrase-file"), raw, error)) {
      PrintLine(error);
      // An unreadable file cancels rather than deletes, even with --delete-conflicts.
      return ConflictChoice::kCancel;
    }
    // kRetry makes the open sequence try the converted old passphrase; a character Windows-1252
    // cannot hold cancels, its message already printed.
    return ConvertSecret(raw, oldPassphrase, code) ? ConflictChoice::kRetry : ConflictChoice::kCancel;
  }
  // Only a user who typed the passphrase is asked; a script is not stopped
  // by a question.
  if (!askedOnTerminal_) return giveUp;
  PrintLine("an account is still encrypted under the passphrase used before it was changed on the Palm.");
  bool eof = false;
  std::string error;
  // A failed read or end of input gives up the same way a script would.
  if (!SecretInput::FromTerminal("OLD passphrase (Ctrl-D to give up): ", raw, eof, error) || eof)
    return giveUp;
  return ConvertSecret(raw, oldPassphrase, code) ? ConflictChoice::kRetry : ConflictChoice::kCancel;
}

bool Session::ConfirmDelete() {
  // --delete-conflicts is the confirmation; without it nothing is deleted.
  if (!args_.Has("delete-conflicts")) return false;
  // A line is printed each time the sequence asks, so every deletion is announced.
  PrintLine("deleting an account that cannot be decrypted (--delete-conflicts)");
  return true;
}

void Session::Notice(const std::string& caption, const std::string& text) {
  PrintLine(caption + ": " + text);
}

}  // namespace lockwell
