/*
 * Gives the commands their access to accounts. ForEach walks a category by repeated
 * FindNextInCategory calls and reads each record; FindByTitle and the unreadable report build on
 * that walk, while FindById reaches one record directly through FindPositionById. OpenNamed takes
 * the account's name from the session's arguments, opens the database and hands over to one of the
 * two finders. Labels are compared through LabelKey, which drops the trailing colon and blanks and
 * folds only ASCII letters.
 */
#include "cli/Accounts.h"

#include <cerrno>
#include <cstdlib>

#include "app/AccountIdentity.h"
#include "cli/ExitCode.h"
#include "palmdb/CategoryConstants.h"
#include "palmdb/PalmDatabase.h"
#include "palmdb/RecordPrefix.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"

namespace lockwell {

bool Accounts::ForEach(ErrorList& errors, LockwellDatabase& database, uint32_t category,
                       const std::function<bool(LockwellRecord&, uint32_t)>& visit,
                       std::vector<uint32_t>* unreadable) {
  uint32_t count = 0;
  if (!database.GetRecordCount(errors, true, count)) return false;
  // Each pass searches from one past the position just handled, so no record is visited twice. The
  // walk ends when the search reports nothing more or start reaches count.
  for (uint32_t start = 0; start < count;) {
    uint32_t position = 0;
    if (!database.FindNextInCategory(errors, category, start, position)) {
      // "Not found" is the normal end of the walk; anything else is a fault.
      for (const auto& reported : errors) {
        if (reported->ModuleId() != PalmDatabase::ModuleId() ||
            reported->Code() != PalmDatabase::kErrNotFound) {
          return false;
        }
      }
      errors.Clear();
      return true;
    }
    LockwellRecord record(&database);
    if (!database.ReadRecordAt(errors, position, record)) {
      // Without a list to collect positions, the first unreadable record fails the whole walk.
      if (unreadable == nullptr) return false;
      // Its errors may hold what was decrypted: they go unread.
      errors.Clear();
      unreadable->push_back(position);
      start = position + 1;
      continue;
    }
    // A visitor that stops the walk early still gives success, not failure.
    if (!visit(record, position)) return true;
    start = position + 1;
  }
  return true;
}

int Accounts::ReportUnreadable(Session& session, LockwellDatabase& database,
                               const std::vector<uint32_t>& positions) {
  for (uint32_t position : positions) {
    ErrorList errors;
    RecordPrefix prefix;
    // The prefix is read again for the ID alone; when that read fails too, the warning names only
    // the position.
    const std::string id =
        database.ReadPrefixAt(errors, position, prefix) ? ", ID " + std::to_string(Identity(prefix)) : "";
    session.Warn("the account at position " + std::to_string(position) + id +
                 " could not be read (damaged, or under another passphrase); it is left out");
  }
  // Any position given, even a single one, makes the result kExitPartialRead.
  return positions.empty() ? kExitOk : kExitPartialRead;
}

uint32_t Accounts::Identity(const RecordPrefix& prefix) {
  return AccountIdentity::Make(prefix.recordId, prefix.desktopId);
}

bool Accounts::ParseIdentity(const std::string& text, uint32_t& identity) {
  // The first character must be a digit, so strtoull's tolerance of leading blanks and signs never
  // applies: "-1" and " 5" are refused.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 would read a leading zero as octal: "0123" is 123, as listed.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // With the prefix skipped, "0x1F" is read in base 16 as 31. "0x" alone is too short for hex, so
  // base 10 stops at the x and the check on `end` refuses it.
  const unsigned long long value = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  // Values above 32 bits are refused rather than truncated: "4294967296" fails, while "0xFFFFFFFF"
  // gives 4294967295.
  if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return false;
  identity = static_cast<uint32_t>(value);
  return true;
}

bool Accounts::FindByTitle(Session& session, LockwellDatabase& database, uint32_t category,
                           const SecureString& title, const std::string& shownTitle, LockwellRecord& record,
                           int& code, std::vector<uint32_t>* unreadable) {
  ErrorList errors;
  std::vector<uint32_t> matches;
  const bool walked = ForEach(
      errors, database, category,
      [&](LockwellRecord& candidate, uint32_t position) {
        // Every match is collected so that duplicates can be reported. Only the first is copied
        // into `record`, which is the one callers use when it is the only match.
        if (candidate.fields().title() == title) {
          if (matches.empty()) record = candidate;
          matches.push_back(position);
        }
        return true;
      },
      unreadable);
  if (!walked) {
    code = session.Fail(errors);
    return false;
  }
  // When nothing matched but some accounts could not be read, the title may be among them. The
  // result is therefore the partial-read status with a warning, instead of a plain not-found
  // failure.
  if (matches.empty() && unreadable != nullptr && !unreadable->empty()) {
    code = ReportUnreadable(session, database, *unreadable);
    session.Warn("no readable account is titled \"" + shownTitle + "\"");
    return false;
  }
  if (matches.empty()) {
    code = session.Fail(kExitFailure, "no account titled \"" + shownTitle + "\"");
    return false;
  }
  // With several matches `record` still holds the first, but the call fails; each match's prefix
  // is read again for its ID and category name.
  if (matches.size() > 1) {
    // Titles need not be unique (the handheld allows the same one twice in a
    // category), so the message names each account by its ID.
    std::string message = std::to_string(matches.size()) + " accounts are titled \"" + shownTitle + "\":";
    for (uint32_t position : matches) {
      RecordPrefix prefix;
      std::string categoryName;
      if (!database.ReadPrefixAt(errors, position, prefix) ||
          !session.CategoryName(database, prefix.category, categoryName, code)) {
        code = session.Fail(errors);
        return false;
      }
      message += "\n  ID " + std::to_string(Identity(prefix)) + " in " + categoryName;
    }
    message += "\nname one with --id ID";
    code = session.Fail(kExitFailure, message);
    return false;
  }
  return true;
}

bool Accounts::FindById(Session& session, LockwellDatabase& database, uint32_t category, uint32_t identity,
                        LockwellRecord& record, int& code) {
  if (session.IdsRepaired()) {
    code = session.Fail(kExitFailure,
                        "record IDs were repaired as the database opened (two accounts had the same one), so "
                        "an ID listed before may now name another account or none; nothing was done.  Open "
                        "the database in LockwellPC to keep the repair, then list the accounts again with "
                        "'lockwell ls --ids'");
    return false;
  }
  ErrorList errors;
  uint32_t number = 0;
  RecordPrefix prefix;
  // The position from FindPositionById is one-based, hence number - 1. A deleted record, or one in
  // another category, counts as not found, just like an unknown ID.
  const bool found = database.FindPositionById(errors, AccountIdentity::RecordId(identity),
                                               AccountIdentity::DesktopId(identity), number) &&
                     database.ReadPrefixAt(errors, number - 1, prefix) &&
                     prefix.status != PalmDatabaseRecord::STATUS_DELETED &&
                     (category == ALL_CATEGORIES || prefix.category == category);
  if (!found) {
    code = session.Fail(kExitFailure, "no account with ID " + std::to_string(identity) +
                                          (category == ALL_CATEGORIES ? "" : " in that category") +
                                          "; 'lockwell ls --ids' lists them");
    return false;
  }
  errors.Clear();
  // A failed read goes through ReportUnreadable, so the exit status is the partial-read one and
  // the read's errors are not shown, as in ForEach.
  if (!database.ReadRecordAt(errors, number - 1, record)) {
    code = ReportUnreadable(session, database, {number - 1});
    return false;
  }
  return true;
}

bool Accounts::OpenNamed(Session& session, Session::Access access,
                         std::unique_ptr<LockwellDatabase>& database, std::unique_ptr<LockwellRecord>& record,
                         int& code, std::vector<uint32_t>* unreadable) {
  const Arguments& args = session.Args();
  const bool byId = args.Has("id");
  uint32_t identity = 0;
  // The ID and the title are checked before the database is opened, so a malformed one fails
  // without opening it.
  if (byId && !ParseIdentity(args.Value("id"), identity)) {
    code = session.Fail(kExitUsage, "--id needs an account ID as 'lockwell ls --ids' lists it");
    return false;
  }
  const std::string shownTitle = byId ? std::string() : args.Positional().at(1);
  SecureString title;
  if (!byId && !session.ToStored(shownTitle, title, "title", code)) return false;
  database = session.Open(args.Positional().at(0), access, code);
  if (!database) return false;
  uint32_t category = ALL_CATEGORIES;
  if (args.Has("category") && !session.ResolveCategory(*database, args.Value("category"), category, code)) {
    return false;
  }
  // The record holds a pointer to the database, so `database` must outlive it; both are returned
  // through the caller's pointers.
  record = std::make_unique<LockwellRecord>(database.get());
  if (byId) return FindById(session, *database, category, identity, *record, code);
  return FindByTitle(session, *database, category, title, shownTitle, *record, code, unreadable);
}

bool Accounts::Read(ErrorList& errors, const LockwellRecord& record, AccountTexts& texts) {
  // GetCategory is called through a non-const reference, hence the cast; the other getters are
  // const.
  LockwellRecord& mutableRecord = const_cast<LockwellRecord&>(record);
  if (!mutableRecord.GetCategory(errors, texts.category)) return false;
  if (!record.getTitle(errors, texts.title) || !record.getNote(errors, texts.note)) return false;
  // Texts are filled in order, and the first failure returns at once, leaving the later texts as
  // they were.
  for (int i = 0; i < 5; ++i) {
    if (!record.getField(errors, i, texts.labels[i], texts.values[i])) return false;
  }
  return true;
}

namespace {

// Labels (stored text, without the colon, compared without ASCII case) that
// name a password, and those that name a PIN.  The stored text is
// Windows-1252: F1 is the n with a tilde.
constexpr std::string_view kPasswordLabels[] = {
    "pwd",        "pw",       "pass",         "password",         "passwort",
    "passphrase", "passcode", "mot de passe", "contrase\xF1\x61", "senha",
    "kennwort",   "secret",
};
constexpr std::string_view kPinLabels[] = {"pin", "pin code", "pincode"};

// `label` without a trailing colon and surrounding blanks, in ASCII lower case.
std::string LabelKey(std::string_view label) {
  while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.remove_suffix(1);
  while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
  // Only A to Z are lowered and bytes above 0x7F stay as stored. So "PWD :" gives "pwd", while a
  // non-ASCII capital does not match its lower-case entry.
  std::string key(label);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

template <size_t N>
bool IsOneOf(const std::string& key, const std::string_view (&names)[N]) {
  for (std::string_view name : names) {
    // Keys must match an entry exactly, so "password1" is not a password label.
    if (key == name) return true;
  }
  return false;
}

}  // namespace

bool Accounts::SameLabel(std::string_view a, std::string_view b) { return LabelKey(a) == LabelKey(b); }

const SecureString* Accounts::NamedValue(const AccountTexts& texts, std::string_view name,
                                         std::string& what) {
  for (int i = 0; i < 5; ++i) {
    // A label that is a single blank is passed over, so no name can pick it.
    if (texts.labels[i] != " " && SameLabel(texts.labels[i].view(), name)) {
      what = "field \"" + std::string(Session::ToShown(texts.labels[i].view()).view()) + "\"";
      return &texts.values[i];
    }
  }
  // Fields are searched first: in an account with a field labelled "Title:", the name Title picks
  // that field, not the title.
  if (SameLabel(name, "Title")) {
    what = "the title";
    return &texts.title;
  }
  if (SameLabel(name, "Note")) {
    what = "the note";
    return &texts.note;
  }
  return nullptr;
}

bool Accounts::IsPasswordLabel(std::string_view label) { return IsOneOf(LabelKey(label), kPasswordLabels); }

bool Accounts::IsSecretLabel(std::string_view label) {
  const std::string key = LabelKey(label);
  return IsOneOf(key, kPasswordLabels) || IsOneOf(key, kPinLabels);
}

}  // namespace lockwell
