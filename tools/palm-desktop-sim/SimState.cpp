/*
 * Implements SimState on top of tab-separated text files in the state folder, with no caching.
 * Every getter reads its file afresh and every setter rewrites the whole file. The install queue,
 * forced results and call log instead grow by appending one line at a time. Fields are escaped
 * when written and unescaped when read, so a value may hold tabs, line ends or backslashes.
 * Separate processes, such as the simulated libraries, the command and tests, share state only
 * through these files. A missing file reads as an empty table.
 */
#include "SimState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace palmsim {

namespace {

// The backslash is doubled as well, so Unescape can tell an escape from a literal backslash; for
// example a TAB between "a" and "b" becomes the four characters a, \, t, b.
std::string Escape(const std::string& field) {
  std::string out;
  for (char c : field) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Any escaped character other than t or n is kept as itself, so "\\" gives one backslash. A lone
// backslash at the very end of a field is kept as it stands.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      char next = field[++i];
      out.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next);
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

// An empty row yields just "\n", which ReadTable skips, so empty rows do not survive a round trip.
std::string FormatRow(const std::vector<std::string>& row) {
  std::string line;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) line.push_back('\t');
    line += Escape(row[i]);
  }
  return line + "\n";
}

// Creates the parent folders first by recursing on everything before the last "/". It stops at a
// leading "/" because slash > 0 is required. An existing path succeeds only if it is a folder.
// EEXIST is accepted in case another process made the folder between stat and mkdir.
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Opening in binary keeps bytes unchanged. It fails only when the file cannot be opened; an empty
// file gives true and empty text.
bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Writes to "<path>.tmp" and then renames it over the path, so a reader in another process sees
// either the old whole file or the new one, never a half-written one.
bool WriteText(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

// With no line end, find returns npos and the whole text is returned.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// A variable that is set but empty also yields "", which RunCall treats as no state at all.
std::string StateDirectory() {
  const char* folder = std::getenv(kStateVariable);
  return folder != nullptr ? folder : "";
}

// Lines are split on raw TABs before unescaping, which works because escaped TABs are stored as
// the text "\t". For example "a<TAB>b" gives ["a","b"] and "a<TAB>" gives ["a",""]. Blank lines
// are skipped.
std::vector<std::vector<std::string>> SimState::ReadTable(const char* name) const {
  std::vector<std::vector<std::string>> rows;
  std::string text;
  if (!ReadText(File(name), text)) return rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::vector<std::string> row;
    size_t start = 0;
    while (true) {
      size_t tab = line.find('\t', start);
      // When no TAB remains, substr with npos takes the rest of the line.
      row.push_back(Unescape(line.substr(start, tab == std::string::npos ? tab : tab - start)));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The folder is made first, since setters may run before anything else has created it; empty rows
// write an empty file.
bool SimState::WriteTable(const char* name, const std::vector<std::vector<std::string>>& rows) const {
  std::string text;
  for (const auto& row : rows) text += FormatRow(row);
  return MakeFolders(folder_) && WriteText(File(name), text);
}

bool SimState::AppendRow(const char* name, const std::vector<std::string>& row) const {
  if (!MakeFolders(folder_)) return false;
  // One write of a whole line with O_APPEND, so lines of callers never mix.
  int fd = open(File(name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::string line = FormatRow(row);
  bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return ok;
}

// The first line of root.txt is used when it is non-empty; otherwise the default is
// <state>/HotSync.
std::string SimState::Root() const {
  std::string text;
  if (ReadText(File("root.txt"), text) && !FirstLine(text).empty()) return FirstLine(text);
  return folder_ + "/HotSync";
}

bool SimState::SetRoot(const std::string& root) const {
  return MakeFolders(folder_) && WriteText(File("root.txt"), root + "\n");
}

bool SimState::MakeRootFolder() const { return MakeFolders(Root()); }

// Rows with fewer than three fields are dropped. An id that does not parse becomes 0 through
// strtoul.
std::vector<User> SimState::Users() const {
  std::vector<User> users;
  for (const auto& row : ReadTable("users.txt")) {
    if (row.size() < 3) continue;
    users.push_back({static_cast<uint32_t>(std::strtoul(row[0].c_str(), nullptr, 10)), row[1], row[2]});
  }
  return users;
}

bool SimState::SetUsers(const std::vector<User>& users) const {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(users.size());
  for (const auto& user : users) rows.push_back({std::to_string(user.id), user.name, user.folder});
  return WriteTable("users.txt", rows);
}

bool SimState::AddUser(const std::string& name, const std::string& folder) const {
  std::vector<User> users = Users();
  uint32_t id = 1;
  for (const auto& user : users) id = std::max(id, user.id + 1);
  users.push_back({id, name, folder});
  return MakeFolders(Root() + "/" + folder) && SetUsers(users);
}

// When names repeat, the first match in file order wins.
std::optional<User> SimState::FindUser(const std::string& name) const {
  for (const auto& user : Users()) {
    if (user.name == name) return user;
  }
  return std::nullopt;
}

// A missing file or any first line other than "running" counts as stopped.
bool SimState::ManagerRunning() const {
  std::string text;
  return ReadText(File("manager.txt"), text) && FirstLine(text) == "running";
}

bool SimState::SetManagerRunning(bool running) const {
  return MakeFolders(folder_) && WriteText(File("manager.txt"), running ? "running\n" : "stopped\n");
}

std::vector<Registration> SimState::Registrations() const {
  std::vector<Registration> registrations;
  for (const auto& row : ReadTable("conduits.txt")) {
    if (row.size() >= 3) registrations.push_back({row[0], row[1], row[2]});
  }
  return registrations;
}

bool SimState::SetRegistrations(const std::vector<Registration>& registrations) const {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(registrations.size());
  for (const auto& r : registrations) rows.push_back({r.creator, r.field, r.value});
  return WriteTable("conduits.txt", rows);
}

std::vector<QueuedFile> SimState::InstallQueue() const {
  std::vector<QueuedFile> queue;
  for (const auto& row : ReadTable("install-queue.txt")) {
    if (row.size() >= 2) queue.push_back({row[0], row[1]});
  }
  return queue;
}

bool SimState::Queue(const QueuedFile& file) const {
  return AppendRow("install-queue.txt", {file.user, file.path});
}

// The first matching row in file order wins, and a row with no third field matches any first
// argument. Because SetResult appends, an older row takes precedence: "F<TAB>-7" written before
// "F<TAB>-3<TAB>ABC" makes F return -7 even for ABC. strtol with base 0 accepts forms such as "-5"
// and "0x10".
std::optional<int32_t> SimState::ForcedResult(const std::string& function,
                                              const std::string& firstArgument) const {
  for (const auto& row : ReadTable("results.txt")) {
    if (row.size() < 2 || row[0] != function) continue;
    if (row.size() >= 3 && row[2] != firstArgument) continue;
    return static_cast<int32_t>(std::strtol(row[1].c_str(), nullptr, 0));
  }
  return std::nullopt;
}

bool SimState::SetResult(const std::string& function, int32_t code,
                         const std::optional<std::string>& firstArgument) const {
  std::vector<std::string> row = {function, std::to_string(code)};
  if (firstArgument) row.push_back(*firstArgument);
  return AppendRow("results.txt", row);
}

// Removes every row for the function, whatever first argument it names.
bool SimState::ClearResult(const std::string& function) const {
  std::vector<std::vector<std::string>> kept;
  for (auto& row : ReadTable("results.txt")) {
    if (row.empty() || row[0] != function) kept.push_back(std::move(row));
  }
  return WriteTable("results.txt", kept);
}

// Rows with fewer than three fields are skipped; every field after the third becomes an argument,
// in order.
std::vector<Call> SimState::Calls() const {
  std::vector<Call> calls;
  for (auto& row : ReadTable("calls.log")) {
    if (row.size() < 3) continue;
    Call call{row[0], static_cast<int32_t>(std::strtol(row[1].c_str(), nullptr, 10)), row[2], {}};
    call.arguments.assign(row.begin() + 3, row.end());
    calls.push_back(std::move(call));
  }
  return calls;
}

bool SimState::Log(const Call& call) const {
  std::vector<std::string> row = {call.function, std::to_string(call.result), call.library};
  row.insert(row.end(), call.arguments.begin(), call.arguments.end());
  return AppendRow("calls.log", row);
}

// The user must exist in users.txt. The database is copied byte for byte to <root>/<user
// folder>/lockwell/lockwell.lwdb, and that folder is created if needed.
bool SimState::PlayHotSync(const std::string& user, const std::string& database, std::string& error) const {
  std::optional<User> found = FindUser(user);
  if (!found) {
    error = "no HotSync user named " + user;
    return false;
  }
  std::string text;
  if (!ReadText(database, text)) {
    error = "cannot read " + database;
    return false;
  }
  std::string folder = Root() + "/" + found->folder + "/lockwell";
  if (!MakeFolders(folder) || !WriteText(folder + "/lockwell.lwdb", text)) {
    error = "cannot write " + folder + "/lockwell.lwdb";
    return false;
  }
  return true;
}

}  // namespace palmsim
