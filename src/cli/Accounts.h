// Walking and finding the accounts of an open database for the commands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/Session.h"
#include "storage/ErrorList.h"
#include "storage/SecureString.h"

namespace lockwell {

class LockwellDatabase;
class LockwellRecord;
struct RecordPrefix;

// An account's texts as stored (Windows-1252, CR LF).
struct AccountTexts {
  uint32_t category = 0;
  SecureString title;
  SecureString labels[5];
  SecureString values[5];
  SecureString note;
};

class Accounts {
 public:
  // What a masked value shows.
  static constexpr const char* kMask = "********";

  // Calls `visit` with every live account of `category` (ALL_CATEGORIES for
  // all) in stored order, each read and decrypted at its position; stops
  // early when `visit` returns false.  A record that cannot be read ends
  // the walk with its errors, unless `unreadable` is given: its position is
  // then added there and the walk goes on.
  static bool ForEach(ErrorList& errors, LockwellDatabase& database, uint32_t category,
                      const std::function<bool(LockwellRecord&, uint32_t position)>& visit,
                      std::vector<uint32_t>* unreadable = nullptr);
  // Names each account at `positions` on standard error (position and
  // record ID, never its text) and returns kExitPartialRead, or kExitOk
  // when there is none.
  static int ReportUnreadable(Session& session, LockwellDatabase& database,
                              const std::vector<uint32_t>& positions);
  // An account's ID as `ls --ids` shows it and --id takes it: the record ID
  // with the desktop flag in bit 31, the value the window keeps for a row.
  static uint32_t Identity(const RecordPrefix& prefix);
  // Decimal, or hexadecimal with 0x.
  static bool ParseIdentity(const std::string& text, uint32_t& identity);
  // The one account of `category` whose title is `title` (stored text).
  // None, or more than one, fails with a message and `code` set.  With
  // `unreadable`, accounts that cannot be read are passed over and listed
  // there; without it, one ends the search with its errors.
  static bool FindByTitle(Session& session, LockwellDatabase& database, uint32_t category,
                          const SecureString& title, const std::string& shownTitle, LockwellRecord& record,
                          int& code, std::vector<uint32_t>* unreadable = nullptr);
  // The live account of `category` with ID `identity`.  Refused when the
  // open repaired duplicate IDs: an ID listed before may name another
  // account now.
  static bool FindById(Session& session, LockwellDatabase& database, uint32_t category, uint32_t identity,
                       LockwellRecord& record, int& code);
  // The account a command names: opens DB (the first argument) as `access`
  // says and finds the account given by --id, or titled by the second
  // argument, in the category of -c, or in all.  The record refers to the database, so both
  // come back together.
  static bool OpenNamed(Session& session, Session::Access access, std::unique_ptr<LockwellDatabase>& database,
                        std::unique_ptr<LockwellRecord>& record, int& code,
                        std::vector<uint32_t>* unreadable = nullptr);
  // Where the positional arguments after the account's name start: the name
  // is the second positional argument (DB TITLE ...), or absent when the
  // account is named with --id (DB --id ID ...).
  static size_t PositionalAfterName(const Arguments& args) { return args.Has("id") ? 1 : 2; }
  // The value `name` (stored text) names in `texts`: the field with that
  // label (compared as SameLabel does), else the title or the note for
  // "Title" or "Note"; null when there is none.  `what` says which, for
  // messages ("field "Pwd:"", "the title").
  static const SecureString* NamedValue(const AccountTexts& texts, std::string_view name, std::string& what);
  static bool Read(ErrorList& errors, const LockwellRecord& record, AccountTexts& texts);
  // Whether a label (stored text, with or without its colon; a column name)
  // names a password or a PIN, whose value is masked unless revealed.
  static bool IsSecretLabel(std::string_view label);
  // Whether two labels name the same field: compared without their colons
  // and without ASCII case ("pwd" names "Pwd:").
  static bool SameLabel(std::string_view a, std::string_view b);
  // Whether it names a password (not a PIN): the field clip copies.
  static bool IsPasswordLabel(std::string_view label);
};

}  // namespace lockwell
