// make-bench-db: writes the benchmark database of N accounts, and the same
// accounts as a KeePass 2 XML file for a side-by-side run of another
// password manager's command-line tool.
//
//   make-bench-db DB N PASSPHRASE-FILE [XML] [--categories K]
//
// The accounts are made in title order and appended, so the database is
// sorted as if the vault had inserted each one.  With K categories (1 to
// 15; none by default) account i is filed in "Group k", k = 1 + i mod K, and
// the XML file puts it in a group of that name under its root group.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "storage/ErrorList.h"
#include "storage/SecureString.h"
#include "vault/LockwellDatabase.h"
#include "vault/LockwellRecord.h"

namespace {

std::string Format(const char* pattern, unsigned n) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, n);
  return buffer;
}

constexpr unsigned kMostCategories = 15;  // besides Unfiled

int Usage() {
  std::fprintf(stderr, "usage: make-bench-db DB N PASSPHRASE-FILE [XML] [--categories K]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lockwell;
  std::vector<std::string> positional;
  unsigned categories = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--categories") {
      positional.push_back(argv[i]);
      continue;
    }
    if (++i == argc) return Usage();
    categories = static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10));
    if (categories < 1 || categories > kMostCategories) return Usage();
  }
  if (positional.size() < 3 || positional.size() > 4) return Usage();
  const unsigned count = static_cast<unsigned>(std::strtoul(positional[1].c_str(), nullptr, 10));
  std::ifstream in(positional[2]);
  std::string line;
  std::getline(in, line);
  SecureString passphrase(line);
  WipeString(line);

  ErrorList errors;
  LockwellDatabase database(errors, positional[0], passphrase, true);
  if (errors.HasErrors() || !database.IsOpen()) {
    std::fprintf(stderr, "make-bench-db: %s\n", errors.Summary().c_str());
    return 1;
  }
  std::vector<uint32_t> numbers;  // the database's number of "Group k" at k - 1
  for (unsigned k = 1; k <= categories; ++k) {
    uint32_t number = 0;
    if (!database.AddCategory(errors, Format("Group %02u", k), number)) {
      std::fprintf(stderr, "make-bench-db: %s\n", errors.Summary().c_str());
      return 1;
    }
    numbers.push_back(number);
  }
  // The XML entries of Unfiled, then of each group.
  std::vector<std::string> groups(categories + 1);
  std::ofstream xml;
  if (positional.size() == 4) {
    xml.open(positional[3]);
    xml << "<?xml version=\"1.0\" "
           "encoding=\"UTF-8\"?>\n<KeePassFile><Meta><Generator>make-bench-db</Generator>"
           "</Meta><Root><Group><Name>Root</Name>\n";
  }
  for (unsigned i = 0; i < count; ++i) {
    const std::string title = Format("Account %05u", i);
    const std::string login = Format("user%05u", i);
    const std::string password = Format("pw-%08x", i * 2654435761u);
    const std::string url = Format("https://site%05u.example", i);
    const std::string note = Format("Benchmark account %u", i);
    const unsigned group = categories == 0 ? 0 : 1 + i % categories;
    LockwellRecord record(errors, &database, true);
    const bool ok = (group == 0 || record.SetCategory(errors, numbers[group - 1])) &&
                    record.setTitle(errors, title) && record.setField(errors, 0, "Login:", login) &&
                    record.setField(errors, 1, "Pwd:", password) && record.setField(errors, 2, "URL:", url) &&
                    record.setField(errors, 3, " ", "") && record.setField(errors, 4, " ", "") &&
                    record.setNote(errors, note) && database.AppendNew(errors, record, false);
    if (!ok) {
      std::fprintf(stderr, "make-bench-db: %s\n", errors.Summary().c_str());
      return 1;
    }
    if (xml.is_open()) {
      groups[group] += "<Entry><String><Key>Title</Key><Value>" + title + "</Value></String>" +
                       "<String><Key>UserName</Key><Value>" + login + "</Value></String>" +
                       "<String><Key>Password</Key><Value>" + password + "</Value></String>" +
                       "<String><Key>URL</Key><Value>" + url + "</Value></String>" +
                       "<String><Key>Notes</Key><Value>" + note + "</Value></String></Entry>\n";
    }
  }
  if (xml.is_open()) {
    xml << groups[0];
    for (unsigned k = 1; k <= categories; ++k) {
      xml << "<Group><Name>" << Format("Group %02u", k) << "</Name>\n" << groups[k] << "</Group>\n";
    }
    xml << "</Group></Root></KeePassFile>\n";
  }
  return 0;
}
