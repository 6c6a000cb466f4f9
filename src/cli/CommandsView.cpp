// The commands that only read: info, ls, show, find.
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/AccountIdentity.h"
#include "cli/Accounts.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Json.h"
#include "cli/TerminalText.h"
#include "cli/TextTable.h"
#include "palmdb/CategoryConstants.h"
#include "palmdb/PalmDatabase.h"
#include "vault/CategoryPrefs.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"

namespace lockwell {
namespace {

// The first positional argument is the database path; at() throws std::out_of_range when no
// positional argument was given.
std::string Path(Session& session) { return session.Args().Positional().at(0); }

// The category names of `database` as the terminal shows them, looked up once.
class CategoryNames {
 public:
  CategoryNames(Session& session, LockwellDatabase& database) : session_(session), database_(database) {}
  // Memoizes by category number: the first request asks the session and stores the answer, so
  // later rows reuse it. The returned reference stays valid because std::map nodes do not move
  // when later names are inserted.
  const std::string& Of(uint32_t category) {
    auto found = names_.find(category);
    if (found == names_.end()) {
      std::string name;
      int code = kExitOk;
      // The session's exit code is ignored here, and a failed lookup is stored as an empty name.
      // So an unnamed category shows blank, is not asked again, and does not end the listing.
      if (!session_.CategoryName(database_, category, name, code)) name.clear();
      found = names_.emplace(category, name).first;
    }
    return found->second;
  }

 private:
  Session& session_;
  LockwellDatabase& database_;
  std::map<uint32_t, std::string> names_;
};

// Uses its own ErrorList, so a prefix that cannot be read gives nullopt (a "?" cell or no "id"
// key) without adding to the caller's errors. Otherwise Accounts::Identity derives the number from
// the prefix.
std::optional<uint32_t> IdentityOf(LockwellDatabase& database, uint32_t position) {
  ErrorList errors;
  RecordPrefix prefix;
  if (!database.ReadPrefixAt(errors, position, prefix)) return std::nullopt;
  return Accounts::Identity(prefix);
}

// ls and find: the category's shown fields as columns (or every field as
// JSON), one row per account that `query` (stored text; null for every
// account) matches.
int ListAccounts(Session& session, const SecureString* query, bool caseSensitive) {
  int code = kExitOk;
  auto database = session.Open(Path(session), Session::Access::kRead, code);
  if (!database) return code;
  const Arguments& args = session.Args();
  // Without --category every account is walked; an unknown category name sets `code` in
  // ResolveCategory, and that code is returned unchanged.
  uint32_t category = ALL_CATEGORIES;
  if (args.Has("category") && !session.ResolveCategory(*database, args.Value("category"), category, code)) {
    return code;
  }
  ErrorList errors;
  std::vector<std::string> columns;
  // The header and every data row are built from the same `columns`, so each row has one cell per
  // column, plus a leading ID cell with --ids.
  if (!database->getShownFields(errors, category, columns)) return session.Fail(errors);
  columns = DisplayedColumns(std::move(columns));
  const bool reveal = args.Has("reveal");
  const bool json = args.Has("json");
  const bool ids = args.Has("ids");
  CategoryNames categoryNames(session, *database);
  TextTable table;
  // jsonOut starts as "[", so size() == 1 means no object has been written yet. For two accounts
  // the result is "[\n  {…},\n  {…}\n]\n", and for none it is "[]\n".
  SecureString jsonOut = "[";
  std::vector<SecureString> header;
  if (ids) header.emplace_back("ID");
  for (const std::string& column : columns) header.push_back(Session::ToShown(column));
  // The header row is added in JSON mode too, where the table is never printed.
  table.AddRow(std::move(header));
  std::vector<uint32_t> unreadable;
  // The lambda returns false only when an account's texts cannot be read; the walk then counts as
  // failed and errors are reported. Positions gathered in `unreadable` are reported after the
  // output.
  const bool walked = Accounts::ForEach(
      errors, *database, category,
      [&](LockwellRecord& record, uint32_t position) {
        // For find, an account without the query is skipped by returning true, so the walk goes
        // on. Errors from containsText go into the shared list but do not fail the walk by
        // themselves.
        if (query != nullptr) {
          bool found = false;
          record.containsText(errors, query->view(), caseSensitive, found);
          if (!found) return true;
        }
        const std::optional<uint32_t> identity = IdentityOf(*database, position);
        if (json) {
          AccountTexts texts;
          if (!Accounts::Read(errors, record, texts)) return false;
          jsonOut += jsonOut.size() == 1 ? "\n  " : ",\n  ";
          AppendAccountJson(texts, categoryNames.Of(texts.category), identity, !reveal, jsonOut);
          return true;
        }
        std::vector<SecureString> row;
        if (ids) row.emplace_back(identity ? std::to_string(*identity) : "?");
        for (const std::string& column : columns) {
          SecureString value;
          ErrorList missing;  // a label the account does not use is an empty cell
          // A lookup error for a missing label goes into the throwaway list and leaves `value`
          // empty.
          record.findFieldValue(missing, column, value);
          // Only a non-empty secret is replaced by the mask; an empty one stays an empty cell, and
          // --reveal shows the real value.
          if (Accounts::IsSecretLabel(column) && !reveal && !value.empty()) {
            row.emplace_back(Accounts::kMask);
          } else {
            row.push_back(Session::ToShown(value.view()));
          }
        }
        table.AddRow(std::move(row));
        return true;
      },
      &unreadable);
  if (!walked) return session.Fail(errors);
  if (json) {
    jsonOut += jsonOut.size() == 1 ? "]\n" : "\n]\n";
    std::fwrite(jsonOut.data(), 1, jsonOut.size(), stdout);
  } else {
    // The second argument selects tab-separated output with --tsv instead of aligned columns.
    table.Print(stdout, args.Has("tsv"));
  }
  // After output the status still comes from ReportUnreadable, which is given the positions
  // skipped during the walk.
  return Accounts::ReportUnreadable(session, *database, unreadable);
}

// show -a: the value of each field named, one per line, nothing else.
// Asked for by name, a value is printed as it is, unmasked.
int PrintNamedValues(Session& session, const AccountTexts& texts) {
  // All values are collected first and written only once every name is found, so an unknown name
  // prints nothing before its failure message.
  SecureString out;
  for (const std::string& wanted : session.Args().Values("attributes")) {
    int code = kExitOk;
    SecureString label;
    // Each requested name is converted to the stored encoding before lookup, since `texts` holds
    // stored text; a name that cannot be converted ends with the code ToStored set.
    if (!session.ToStored(wanted, label, "field name", code)) return code;
    std::string what;
    const SecureString* value = Accounts::NamedValue(texts, label.view(), what);
    if (value == nullptr)
      return session.Fail(kExitFailure, "the account has no field named \"" + wanted + "\"");
    out += Session::ToShown(value->view()).view();
    out += "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kExitOk;
}

SecureString ShowText(const AccountTexts& texts, const std::string& categoryName, bool reveal) {
  SecureString out;
  out += "Category: ";
  out += EscapeForTerminal(categoryName).view();
  out += "\nTitle: ";
  out += EscapeForTerminal(Session::ToShown(texts.title.view()).view()).view();
  out += "\n";
  // Each of the five slots is printed unless its label is a single blank and its value is empty,
  // which is how an unused field is skipped.
  for (int i = 0; i < 5; ++i) {
    if (texts.labels[i] == " " && texts.values[i].empty()) continue;
    out += EscapeForTerminal(Session::ToShown(texts.labels[i].view()).view()).view();
    out += " ";
    if (Accounts::IsSecretLabel(texts.labels[i].view()) && !reveal && !texts.values[i].empty()) {
      out += Accounts::kMask;
    } else {
      out += EscapeForTerminal(Session::ToShown(texts.values[i].view()).view()).view();
    }
    out += "\n";
  }
  if (!texts.note.empty()) {
    out += "Note:\n";
    // The note keeps its line breaks (LineBreaks::kKeep). `out` is never empty here, so back() is
    // valid, and a newline is added only when the note lacks one.
    out += EscapeForTerminal(Session::ToShown(texts.note.view()).view(), LineBreaks::kKeep).view();
    if (out.back() != '\n') out += "\n";
  }
  return out;
}

}  // namespace

// ls is the same listing with no query, so every account in the category matches.
int RunList(Session& session) { return ListAccounts(session, nullptr, false); }

int RunFind(Session& session) {
  int code = kExitOk;
  SecureString query;
  // Positional argument 1 is the search text, converted to stored text so it is matched against
  // the stored bytes. An empty result is a usage error (exit 2).
  if (!session.ToStored(session.Args().Positional().at(1), query, "search text", code)) return code;
  if (query.empty()) return session.Fail(kExitUsage, "Cannot search for an empty string!");
  return ListAccounts(session, &query, session.Args().Has("case-sensitive"));
}

int RunShow(Session& session) {
  int code = kExitOk;
  std::unique_ptr<LockwellDatabase> database;
  std::unique_ptr<LockwellRecord> record;
  std::vector<uint32_t> unreadable;
  // Opens the database and the account named on the command line together. Positions of accounts
  // that could not be read are collected for the final report.
  if (!Accounts::OpenNamed(session, Session::Access::kRead, database, record, code, &unreadable)) return code;
  ErrorList errors;
  AccountTexts texts;
  if (!Accounts::Read(errors, *record, texts)) return session.Fail(errors);
  std::string categoryName;
  // Unlike the listings, show fails when the category name cannot be found.
  if (!session.CategoryName(*database, texts.category, categoryName, code)) return code;
  const Arguments& args = session.Args();
  if (args.Has("attributes")) {
    // The code from --attributes is checked after the branches, so a failed name lookup returns
    // before the unreadable-account report.
    code = PrintNamedValues(session, texts);
  } else if (args.Has("json")) {
    uint32_t recordId = 0;
    bool desktopId = false;
    std::optional<uint32_t> identity;
    // When the record id cannot be read, `identity` stays empty and the JSON has no "id" key.
    if (record->GetRecordId(errors, recordId, desktopId))
      identity = AccountIdentity::Make(recordId, desktopId);
    SecureString out;
    AppendAccountJson(texts, categoryName, identity, !args.Has("reveal"), out);
    out += "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
  } else {
    const SecureString out = ShowText(texts, categoryName, args.Has("reveal"));
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  if (code != kExitOk) return code;
  // An account that could not be read might have had the same title.
  return Accounts::ReportUnreadable(session, *database, unreadable);
}

int RunInfo(Session& session) {
  int code = kExitOk;
  // The housekeeping is what info reports as pending, so it does not run.
  auto database = session.Open(Path(session), Session::Access::kReport, code);
  if (!database) return code;
  ErrorList errors;
  uint32_t live = 0;
  uint32_t all = 0;
  // The count taken with the flag false is reported as the number of accounts. The count with true
  // bounds the prefix walk below, which reads every position up to it.
  if (!database->GetRecordCount(errors, false, live) || !database->GetRecordCount(errors, true, all)) {
    return session.Fail(errors);
  }
  // Indexed by each prefix's status; statuses 4 and up are not counted, which keeps the index
  // inside the array.
  uint32_t waiting[4] = {0, 0, 0, 0};
  for (uint32_t p = 0; p < all; ++p) {
    RecordPrefix prefix;
    if (!database->ReadPrefixAt(errors, p, prefix)) return session.Fail(errors);
    if (prefix.status < 4) ++waiting[prefix.status];
  }
  std::vector<std::string> names;
  std::vector<uint32_t> numbers;
  if (!database->ListCategories(errors, names, numbers)) return session.Fail(errors);
  const bool hasPassphrase = database->hasPassphrase();
  const uint32_t added = waiting[PalmDatabaseRecord::STATUS_NEW];
  const uint32_t modified = waiting[PalmDatabaseRecord::STATUS_MODIFIED];
  const uint32_t deleted = waiting[PalmDatabaseRecord::STATUS_DELETED];
  SecureString out;
  if (session.Args().Has("json")) {
    // JSON is built by hand: category names go through AppendJsonString, and every other value is
    // a number or a literal that needs no escaping.
    out += "{\"formatVersion\": " + std::to_string(database->formatVersion());
    out += std::string(", \"owner\": ") + (database->isPcOwned() ? "\"pc\"" : "\"handheld\"");
    out += std::string(", \"passphrase\": ") + (hasPassphrase ? "true" : "false");
    out += ", \"accounts\": " + std::to_string(live) + ", \"categories\": [";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) out += ", ";
      AppendJsonString(Session::ToShown(names[i]).view(), out);
    }
    out += "], \"waiting\": {\"new\": " + std::to_string(added) +
           ", \"modified\": " + std::to_string(modified) + ", \"deleted\": " + std::to_string(deleted) + "}";
    out += std::string(", \"resortPending\": ") + (database->needsResort() ? "true" : "false");
    out += std::string(", \"passphraseUpdatePending\": ") +
           (database->passphraseChangedOnHandheld() ? "true" : "false") + "}\n";
  } else {
    // In the text form each category name is escaped for the terminal, one per indented line.
    out += "Format version: " + std::to_string(database->formatVersion()) + "\n";
    out += std::string("Owner: ") +
           (database->isPcOwned() ? "PC (created here; passphrase changes allowed)"
                                  : "handheld (HotSync; change the passphrase on the Palm)") +
           "\n";
    out += std::string("Passphrase: ") + (hasPassphrase ? "yes" : "none") + "\n";
    out += "Accounts: " + std::to_string(live) + "\n";
    out += "Categories: " + std::to_string(names.size()) + "\n";
    for (const std::string& name : names) {
      out += "  ";
      out += EscapeForTerminal(Session::ToShown(name).view()).view();
      out += "\n";
    }
    out += "Waiting for the next HotSync: " + std::to_string(added) + " new, " + std::to_string(modified) +
           " modified, " + std::to_string(deleted) + " deleted\n";
    out += std::string("Re-sort pending: ") + (database->needsResort() ? "yes" : "no") + "\n";
    out += std::string("Passphrase update pending: ") +
           (database->passphraseChangedOnHandheld() ? "yes" : "no") + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kExitOk;
}

}  // namespace lockwell
