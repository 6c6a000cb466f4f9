// clip: an account's password on the desktop clipboard for a while.
//
// The database is closed before the wait, so the window or another command
// can open it meanwhile.  After the wait, or at once on Ctrl-C / SIGTERM,
// the clipboard is emptied only if it still holds what was copied: a text
// someone copied since is left alone.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Accounts.h"
#include "cli/Clipboard.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"

namespace lockwell {
namespace {

constexpr unsigned kDefaultSeconds = 10;
constexpr unsigned kMaxSeconds = 24 * 60 * 60;

bool ParseSeconds(const std::string& text, unsigned& seconds) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  seconds = static_cast<unsigned>(std::stoul(text));
  return seconds <= kMaxSeconds;
}

// The text to copy (stored form) and what it is, for messages: the field -a
// names (or the title or the note), else the first field labelled as a
// password.
bool ChooseText(Session& session, const AccountTexts& texts, SecureString& chosen, std::string& what,
                int& code) {
  const Arguments& args = session.Args();
  if (args.Has("attribute")) {
    const std::string shown = args.Value("attribute");
    SecureString name;
    if (!session.ToStored(shown, name, "label", code)) return false;
    const SecureString* value = Accounts::NamedValue(texts, name.view(), what);
    if (value == nullptr) {
      code = session.Fail(kExitFailure, "the account has no field labelled \"" + shown + "\"");
      return false;
    }
    chosen = *value;
    return true;
  }
  for (int i = 0; i < 5; ++i) {
    if (Accounts::IsPasswordLabel(texts.labels[i].view())) {
      chosen = texts.values[i];
      what = "field \"" + std::string(Session::ToShown(texts.labels[i].view()).view()) + "\"";
      return true;
    }
  }
  code =
      session.Fail(kExitFailure,
                   "the account has no field labelled as a password (such as Pwd:); name the field to copy "
                   "with -a LABEL");
  return false;
}

// After the wait: empties the clipboard if it still holds `copied`.
int ClearIfUnchanged(Session& session, const Clipboard& clipboard, const SecureString& copied) {
  SecureString now;
  std::string error;
  // A failed read is how xclip and wl-paste say the clipboard holds no text.
  const bool unchanged = clipboard.Read(now, error) && now == copied;
  now.wipe();
  if (!unchanged) {
    std::fputs("lockwell: the clipboard holds something else by now; it is left as it is\n", stderr);
    return kExitOk;
  }
  if (!clipboard.Clear(error)) return session.Fail(kExitFailure, "the clipboard was not cleared: " + error);
  std::fputs("lockwell: the clipboard was cleared\n", stderr);
  return kExitOk;
}

}  // namespace

int RunClip(Session& session) {
  int code = kExitOk;
  const Arguments& args = session.Args();
  const size_t after = Accounts::PositionalAfterName(args);
  const std::vector<std::string>& positional = args.Positional();
  if (positional.size() < after || positional.size() > after + 1) {
    return session.Fail(kExitUsage, "clip takes DB and TITLE (or DB --id ID), then an optional TIMEOUT");
  }
  unsigned seconds = kDefaultSeconds;
  if (positional.size() == after + 1 && !ParseSeconds(positional[after], seconds)) {
    return session.Fail(kExitUsage, "TIMEOUT must be a number of seconds from 0 (never clear) to " +
                                        std::to_string(kMaxSeconds));
  }
  // Before the passphrase is asked: without a clipboard there is no point.
  Clipboard clipboard;
  std::string error;
  if (!clipboard.Find(error)) return session.Fail(kExitFailure, error);

  SecureString copied;
  std::string what;
  int status = kExitOk;
  {
    std::unique_ptr<LockwellDatabase> database;
    std::unique_ptr<LockwellRecord> record;
    std::vector<uint32_t> unreadable;
    if (!Accounts::OpenNamed(session, Session::Access::kRead, database, record, code, &unreadable))
      return code;
    ErrorList errors;
    AccountTexts texts;
    if (!Accounts::Read(errors, *record, texts)) return session.Fail(errors);
    SecureString stored;
    if (!ChooseText(session, texts, stored, what, code)) return code;
    if (stored.empty())
      return session.Fail(kExitFailure, what + " of the account is empty; nothing was copied");
    copied = Session::ToShown(stored.view());
    // An account that could not be read might have had the same title.
    status = Accounts::ReportUnreadable(session, *database, unreadable);
    // Closed before the wait.
    record.reset();
    database.reset();
  }
  if (InterruptRequested()) return status;
  if (!clipboard.Put(copied.view(), error)) {
    copied.wipe();
    return session.Fail(kExitFailure, "the clipboard was not set: " + error);
  }
  std::fprintf(stderr, "lockwell: %s is on the clipboard (%s)\n", what.c_str(), clipboard.Name().c_str());
  if (seconds == 0) {
    copied.wipe();
    std::fputs("lockwell: the clipboard is not cleared (TIMEOUT 0)\n", stderr);
    return status;
  }
  std::fprintf(stderr, "lockwell: clearing the clipboard in %u seconds... (Ctrl-C clears it now)\n", seconds);
  // An interrupt ends the wait early; the exit status then names the signal.
  SleepUnlessInterrupted(seconds);
  const int cleared = ClearIfUnchanged(session, clipboard, copied);
  copied.wipe();
  return cleared == kExitOk ? status : cleared;
}

}  // namespace lockwell
