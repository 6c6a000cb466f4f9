// check: the diagnosis of a database file.
//
// First the file's bytes, read under the lock a read-only open takes and
// never written, are scanned layer by layer (vault/DatabaseDiagnosis.h).
// That needs no passphrase and no open, so a file the open refuses is still
// diagnosed, and faults an open would repair in memory (duplicate record
// IDs, an unterminated category name) are still seen.  Then, when the file
// opens read-only, every live account is decrypted and digest-checked; a
// failure is named by its record, never by what was decrypted.  What a
// HotSync left to do is reported and left undone.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "app/OpenSequence.h"
#include "cli/Commands.h"
#include "cli/Cp1252Text.h"
#include "cli/ExitCode.h"
#include "cli/Json.h"
#include "cli/TerminalText.h"
#include "palmdb/PalmDatabaseRecord.h"
#include "storage/LockedFileRead.h"
#include "vault/DatabaseDiagnosis.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"
#include "vault/RecordModule.h"

namespace lockwell {
namespace {

// What check found, its texts in UTF-8.
struct CheckReport {
  std::vector<DiagnosisFinding> findings;
  uint32_t checked = 0;
  bool decrypted = false;  // the file opened and its accounts were tried
  bool pendingKnown = false;
  bool resortPending = false;
  bool passphraseUpdatePending = false;
};

// Where a finding lies, for the terminal.
std::string Where(const DiagnosisFinding& finding) {
  char offset[48];
  std::snprintf(offset, sizeof offset, "0x%" PRIX64 " (%" PRIu64 ")", finding.offset, finding.offset);
  std::string where = std::string("at offset ") + offset;
  if (finding.record) {
    where += ", record " + std::to_string(*finding.record);
    where +=
        *finding.record == 0 ? " (preferences)" : " (position " + std::to_string(*finding.record - 1) + ")";
  }
  if (finding.recordId)
    where += std::string(finding.desktopId ? ", desktop record ID " : ", record ID ") +
             std::to_string(*finding.recordId);
  return where;
}

void PrintFinding(const DiagnosisFinding& finding) {
  const SecureString text = EscapeForTerminal(finding.text);
  std::printf("%s %s: %s\n", finding.kind.c_str(), Where(finding).c_str(), text.c_str());
}

void PrintJson(const CheckReport& report) {
  SecureString out;
  out += "{\"findings\":[";
  bool first = true;
  for (const DiagnosisFinding& finding : report.findings) {
    out += first ? "\n  {" : ",\n  {";
    first = false;
    out += "\"kind\":";
    AppendJsonString(finding.kind, out);
    out += ",\"offset\":" + std::to_string(finding.offset);
    if (finding.record) out += ",\"record\":" + std::to_string(*finding.record);
    if (finding.recordId) {
      out += ",\"recordId\":" + std::to_string(*finding.recordId);
      out += finding.desktopId ? ",\"desktopId\":true" : ",\"desktopId\":false";
    }
    out += ",\"text\":";
    AppendJsonString(finding.text, out);
    out += "}";
  }
  out += first ? "],\n" : "\n],\n";
  out += "\"accountsChecked\":" + std::to_string(report.checked) + ",\n";
  out += std::string("\"accountsDecrypted\":") + (report.decrypted ? "true" : "false") + ",\n";
  out += "\"pending\":{";
  if (report.pendingKnown) {
    out += std::string("\"resort\":") + (report.resortPending ? "true" : "false");
    out += std::string(",\"passphraseUpdate\":") + (report.passphraseUpdatePending ? "true" : "false");
  }
  out += "},\n";
  out += "\"faults\":" + std::to_string(report.findings.size()) + "}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// Decrypts and digest-checks every live account of the open database; each
// failure becomes a finding at its record's slot.
void CheckAccounts(Session& session, LockwellDatabase& database, const DatabaseDiagnosis& diagnosis,
                   CheckReport& report, bool print) {
  ErrorList errors;
  uint32_t all = 0;
  if (!database.GetRecordCount(errors, true, all)) all = 0;
  for (uint32_t p = 0; p < all; ++p) {
    errors.Clear();
    RecordPrefix prefix;
    const bool prefixRead = database.ReadPrefixAt(errors, p, prefix);
    if (prefixRead && prefix.status == PalmDatabaseRecord::STATUS_DELETED) continue;
    LockwellRecord record(&database);
    if (prefixRead) {
      ++report.checked;
      if (database.ReadRecordAt(errors, p, record)) continue;
    }
    // The place and ID come from the file's bytes: a read-only open gives
    // records with a repeated ID new ones in memory.
    DiagnosisFinding finding;
    finding.kind =
        errors.Contains(RecordModuleId(), RECORD_DIGEST_INCORRECT) ? "digest-mismatch" : "account-unreadable";
    finding.record = p + 1;
    if (p + 1 < diagnosis.file.records.size()) finding.offset = diagnosis.file.records[p + 1].offset;
    if (p + 1 < diagnosis.palm.prefixes.size() && diagnosis.palm.prefixes[p + 1]) {
      finding.recordId = diagnosis.palm.prefixes[p + 1]->recordId;
      finding.desktopId = diagnosis.palm.prefixes[p + 1]->desktopId;
    }
    finding.text =
        "the account at position " + std::to_string(p) + ": " + std::string(session.Describe(errors).view());
    if (print) PrintFinding(finding);
    report.findings.push_back(std::move(finding));
  }
}

}  // namespace

int RunCheck(Session& session) {
  const std::string& path = session.Args().Positional().at(0);
  const bool json = session.Args().Has("json");
  ErrorList errors;
  std::string bytes;
  if (!ReadLockedFile(errors, path, bytes)) {
    OpenSequence::Explain(errors);
    return session.Fail(errors);
  }
  const DatabaseDiagnosis diagnosis = DiagnoseDatabaseFile(bytes);
  CheckReport report;
  for (DiagnosisFinding finding : diagnosis.findings) {
    finding.text = std::string(Cp1252Text::ToUtf8(finding.text).view());  // names are Windows-1252
    if (!json) PrintFinding(finding);
    report.findings.push_back(std::move(finding));
  }
  report.pendingKnown = diagnosis.vault.headerRead;
  report.resortPending = diagnosis.vault.resortPending;
  report.passphraseUpdatePending = diagnosis.vault.passphraseUpdatePending;

  // The findings come before the passphrase prompt and the open's messages.
  std::fflush(stdout);
  int code = kExitOk;
  auto database = session.Open(path, Session::Access::kReport, code);
  if (database) {
    report.decrypted = true;
    CheckAccounts(session, *database, diagnosis, report, !json);
  } else if (code != kExitCorrupt || diagnosis.findings.empty()) {
    // No verdict: a wrong passphrase, or damage the scan did not see.
    return code;
  }

  if (json) {
    std::stable_sort(
        report.findings.begin(), report.findings.end(),
        [](const DiagnosisFinding& a, const DiagnosisFinding& b) { return a.offset < b.offset; });
    PrintJson(report);
    return report.findings.empty() ? kExitOk : kExitCheckFailed;
  }
  if (!report.decrypted) std::printf("the accounts could not be decrypted: the file does not open\n");
  if (report.resortPending)
    std::printf("pending after a HotSync: a re-sort of the accounts (check leaves it undone)\n");
  if (report.passphraseUpdatePending) {
    std::printf("pending after a HotSync: a passphrase update (check leaves it undone)\n");
    if (!report.findings.empty())
      std::printf(
          "the passphrase was changed on the handheld; accounts still under the old one fail their "
          "digest until a command other than check or info updates them\n");
  }
  const size_t faults = report.findings.size();
  std::printf("%u accounts checked, %zu fault%s\n", report.checked, faults, faults == 1 ? "" : "s");
  return faults == 0 ? kExitOk : kExitCheckFailed;
}

}  // namespace lockwell
