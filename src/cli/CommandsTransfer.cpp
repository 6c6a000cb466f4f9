// export and import: every account in clear text, as CSV or JSON.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/Accounts.h"
#include "cli/Commands.h"
#include "cli/Csv.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/Json.h"
#include "palmdb/CategoryConstants.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"

namespace lockwell {
namespace {

// The thirteen CSV columns: category, title, five label and value pairs, note. Export writes this
// row first, and import requires its first row to match it exactly.
const char* const kCsvHeader[13] = {"Category", "Title",   "Label 1", "Value 1", "Label 2",
                                    "Value 2",  "Label 3", "Value 3", "Label 4", "Value 4",
                                    "Label 5",  "Value 5", "Note"};

// Writes `bytes` to `path` through a private temporary file (mode 0600 from
// its creation on) renamed into place, so the clear text is never readable
// by others, not even for a moment, and a failure leaves no half file.
bool WritePrivateFile(const std::string& path, const SecureString& bytes, std::string& error) {
  const std::filesystem::path target(path);
  // A bare file name gives "." as the folder, so the temporary file is always made beside the
  // target and the rename stays on one file system.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string temp = (folder / ".lockwell-export-XXXXXX").string();
  // mkstemp replaces the XXXXXX in `temp` in place, so `temp` then names the created file for the
  // rename or unlink below.
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create a file in " + folder.string() + ": " + strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = fchmod(fd, 0600) == 0;
  // Retries after EINTR and continues after short writes; a write of zero bytes ends the loop as a
  // failure.
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // fsync runs before the rename, so the name never points to contents not yet on disk.
  ok = ok && fsync(fd) == 0;
  // errno is saved here because close may change it.
  const int saved = errno;
  // close runs even after a failed write, so the descriptor is always released.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  // With the writes and close done, the failure was the rename, so errno is its; otherwise the
  // saved errno is used.
  error = "cannot write " + path + ": " + strerror(ok ? errno : saved);
  // The temporary file is removed on every failure path.
  unlink(temp.c_str());
  return false;
}

}  // namespace

int RunExport(Session& session) {
  int code = kExitOk;
  // Without --format the export is CSV.
  const std::string format = session.Args().Value("format", "csv");
  if (format != "csv" && format != "json") return session.Fail(kExitUsage, "--format must be csv or json");
  auto database = session.Open(session.Args().Positional().at(0), Session::Access::kRead, code);
  if (!database) return code;
  ErrorList errors;
  // Shown category names by number, so each category is looked up once however many accounts it
  // holds.
  std::map<uint32_t, std::string> categoryNames;
  SecureString out;
  if (format == "csv") {
    Csv::Row header;
    for (const char* name : kCsvHeader) header.emplace_back(name);
    Csv::AppendRow(header, out);
  } else {
    out += "[";
  }
  bool first = true;
  std::vector<uint32_t> unreadable;
  // Walks the accounts of every category; returning false from the callback stops the walk, and
  // records that cannot be read are gathered in `unreadable` instead.
  const bool walked = Accounts::ForEach(
      errors, *database, ALL_CATEGORIES,
      [&](LockwellRecord& record, uint32_t) {
        AccountTexts texts;
        if (!Accounts::Read(errors, record, texts)) return false;
        auto name = categoryNames.find(texts.category);
        if (name == categoryNames.end()) {
          std::string shown;
          // A category whose name cannot be found is exported with an empty name rather than
          // stopping the export.
          if (!session.CategoryName(*database, texts.category, shown, code)) shown.clear();
          name = categoryNames.emplace(texts.category, shown).first;
        }
        if (format == "csv") {
          Csv::Row row;
          row.emplace_back(name->second);
          row.push_back(Session::ToShown(texts.title.view()));
          for (int i = 0; i < 5; ++i) {
            row.push_back(Session::ToShown(texts.labels[i].view()));
            row.push_back(Session::ToShown(texts.values[i].view()));
          }
          row.push_back(Session::ToShown(texts.note.view()));
          Csv::AppendRow(row, out);
        } else {
          // Only the first entry lacks the leading comma; each entry is on its own line, indented
          // by two spaces.
          out += first ? "\n  " : ",\n  ";
          AppendAccountJson(texts, name->second, std::nullopt, false, out);
        }
        first = false;
        return true;
      },
      &unreadable);
  if (!walked) return session.Fail(errors);
  // With no accounts `first` is still true and the output is "[]\n".
  if (format == "json") out += first ? "]\n" : "\n]\n";
  // The warning is given before the clear text is written anywhere.
  session.WarnClearText(
      "the export holds every account, passwords included, in clear text.  Keep it safe and delete it "
      "when it is no longer needed.");
  if (!session.Args().Has("output")) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return session.Fail(kExitFailure, "cannot write the output");
  } else {
    std::string error;
    if (!WritePrivateFile(session.Args().Value("output"), out, error))
      return session.Fail(kExitFailure, error);
  }
  // The exit code reports accounts that could not be read, after the export was written.
  return Accounts::ReportUnreadable(session, *database, unreadable);
}

int RunImport(Session& session) {
  int code = kExitOk;
  // The database is the first positional argument and the CSV file the second.
  const std::string file = session.Args().Positional().at(1);
  // The whole file is read, parsed and converted before the database opens.
  SecureString text;
  {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return session.Fail(kExitFailure, "cannot read " + file + ": " + strerror(errno));
    // The 64 KiB buffer holds clear text, so it is wiped on the error path and after the last
    // read.
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int saved = errno;
        close(fd);
        WipeBytes(buffer, sizeof buffer);
        return session.Fail(kExitFailure, "cannot read " + file + ": " + strerror(saved));
      }
      if (n == 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    WipeBytes(buffer, sizeof buffer);
    close(fd);
  }
  std::vector<Csv::Row> rows;
  std::string error;
  if (!Csv::Parse(text.view(), rows, error)) return session.Fail(kExitFailure, file + ": " + error);
  text.wipe();
  // The header must have exactly 13 cells, each equal to its kCsvHeader entry.
  bool headerOk = !rows.empty() && rows[0].size() == 13;
  for (size_t i = 0; headerOk && i < 13; ++i) headerOk = rows[0][i] == kCsvHeader[i];
  if (!headerOk)
    return session.Fail(kExitFailure, file + ": not a CSV written by lockwell export (first row)");
  struct Account {
    std::string category;  // terminal text, as the user named it
    // texts[0] is the title, texts[1] to texts[10] alternate label and value for the five fields,
    // and texts[11] is the note.
    SecureString texts[12];
  };
  std::vector<Account> accounts;
  for (size_t r = 1; r < rows.size(); ++r) {
    // Row numbers are counted from 1 in the file, so rows[1] is reported as row 2.
    const std::string where = file + " row " + std::to_string(r + 1);
    if (rows[r].size() != 13) return session.Fail(kExitFailure, where + ": 13 fields expected");
    Account account;
    // The category stays in terminal text, to be matched against the shown names in `categories`.
    account.category = std::string(rows[r][0].view());
    for (int i = 0; i < 12; ++i) {
      if (!session.ToStored(rows[r][i + 1].view(), account.texts[i], where, code)) return code;
    }
    // The window stores an empty title as a single blank.
    if (account.texts[0].empty()) account.texts[0] = " ";
    accounts.push_back(std::move(account));
  }
  rows.clear();

  auto database = session.Open(session.Args().Positional().at(0), Session::Access::kWrite, code);
  if (!database) return code;
  ErrorList errors;
  // Maps each category's shown name to its number; new categories are added as rows need them.
  std::map<std::string, uint32_t> categories;
  {
    std::vector<std::string> names;
    std::vector<uint32_t> numbers;
    if (!database->ListCategories(errors, names, numbers)) return session.Fail(errors);
    for (size_t i = 0; i < names.size(); ++i)
      categories.emplace(Session::ToShown(names[i]).view(), numbers[i]);
  }
  // "All" is refused for every row before the transaction starts, so such a file changes nothing.
  for (const Account& account : accounts) {
    if (account.category == "All")
      return session.Fail(kExitFailure, "\"All\" is not a category an account can be in");
  }
  // Every row and every new category reach the file together, or none do:
  // a failure, or an interrupt (Ctrl-C), drops them all.
  PalmDatabase::Transaction import(*database);
  bool ok = true;
  for (const Account& account : accounts) {
    // The interrupt is checked before each row, so Ctrl-C drops every row added so far.
    if (InterruptRequested()) {
      import.Abandon();
      return session.Fail(kExitFailure, "interrupted; nothing was imported");
    }
    uint32_t category = UNFILED_CATEGORY;
    // An empty category column puts the account in Unfiled.
    if (!account.category.empty()) {
      auto found = categories.find(account.category);
      // A category not yet in the database is created once and remembered, so later rows naming it
      // reuse the new number.
      if (found == categories.end()) {
        SecureString stored;
        if (!session.ToStored(account.category, stored, "category", code)) {
          ok = false;
          break;
        }
        uint32_t added = 0;
        ok = database->AddCategory(errors, std::string(stored.view()), added);
        if (!ok) break;
        found = categories.emplace(account.category, added).first;
      }
      category = found->second;
    }
    LockwellRecord record(errors, database.get(), true);
    ok = !errors.HasErrors() && record.SetCategory(errors, category) &&
         record.setTitle(errors, account.texts[0].view()) && record.setNote(errors, account.texts[11].view());
    for (int i = 0; ok && i < 5; ++i) {
      // Slot i takes its label from texts[1 + 2i] and its value from texts[2 + 2i]: slot 0 uses 1
      // and 2, slot 4 uses 9 and 10.
      ok = record.setField(errors, i, account.texts[1 + 2 * i].view(), account.texts[2 + 2 * i].view());
    }
    ok = ok && database->insertSorted(errors, record);
    if (!ok) break;
  }
  // Commit is tried only when every row was added.
  if (ok && import.Commit(errors)) return kExitOk;
  import.Abandon();
  // With no errors listed, the failure was a category that could not be converted, whose ToStored
  // call already set `code`.
  return errors.Empty() ? code : session.Fail(errors);
}

}  // namespace lockwell
