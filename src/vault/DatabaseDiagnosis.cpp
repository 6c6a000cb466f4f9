/*
 * Runs the record-file scan on the bytes, then the Palm and vault scans over its result, and
 * gathers the findings of all three into one list ordered by file offset.
 */
#include "vault/DatabaseDiagnosis.h"

#include <algorithm>

namespace lockwell {

DatabaseDiagnosis DiagnoseDatabaseFile(std::string_view bytes) {
  DatabaseDiagnosis result;
  result.file = DiagnoseRecordFile(bytes);
  result.palm = DiagnosePalmDatabase(result.file);
  result.vault = DiagnoseVault(result.file);
  for (const auto* layer : {&result.file.findings, &result.palm.findings, &result.vault.findings})
    result.findings.insert(result.findings.end(), layer->begin(), layer->end());
  std::stable_sort(result.findings.begin(), result.findings.end(),
                   [](const DiagnosisFinding& a, const DiagnosisFinding& b) { return a.offset < b.offset; });
  return result;
}

}  // namespace lockwell
