/*
 * Splits the file's text into lines, finds the type's key only inside the [Default Applications]
 * group, then edits, inserts or removes that one line and joins the lines again. FindKey does the
 * search for both editors. Lines are compared trimmed of spaces and tabs but written back as they
 * were.
 */
#include "installer/MimeAppsList.h"

#include <vector>

namespace lockwell {

namespace {

constexpr char kGroup[] = "[Default Applications]";

// A final newline yields no empty last line: "a\n\nb\n" gives "a", "" and "b". Empty text gives no
// lines, and Joined ends every line with "\n".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The line of `type` in the group, or lines.size(); `group` gets the index
// of the group's header (lines.size() when there is none).
size_t FindKey(const std::vector<std::string>& lines, const std::string& type, size_t& group) {
  group = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trimmed(lines[i]);
    if (!line.empty() && line[0] == '[') {
      // The search stops at the first header that follows the group, so keys in later groups are
      // never matched.
      if (group != lines.size()) break;  // the group ended
      if (line == kGroup) group = i;
      continue;
    }
    // Lines before the group's header are skipped.
    if (group == lines.size()) continue;
    const size_t equals = line.find('=');
    if (equals != std::string::npos && Trimmed(line.substr(0, equals)) == type) return i;
  }
  return lines.size();
}

}  // namespace

std::string WithDefaultApplication(const std::string& text, const std::string& type,
                                   const std::string& desktopId) {
  std::vector<std::string> lines = Lines(text);
  size_t group = 0;
  const size_t key = FindKey(lines, type, group);
  // Every value written here ends in ";".
  const std::string entry = type + "=" + desktopId + ";";
  if (key != lines.size()) {
    lines[key] = entry;
  } else if (group != lines.size()) {
    // A missing key is inserted directly below the group's header.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(group) + 1, entry);
  } else {
    // A blank line separates the new group from a last line that is not blank.
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
    lines.emplace_back(kGroup);
    lines.push_back(entry);
  }
  return Joined(lines);
}

std::string WithoutDefaultApplication(const std::string& text, const std::string& type,
                                      const std::string& desktopId) {
  std::vector<std::string> lines = Lines(text);
  size_t group = 0;
  const size_t key = FindKey(lines, type, group);
  if (key == lines.size()) return text;
  const std::string value = lines[key].substr(lines[key].find('=') + 1);
  std::string kept;
  bool named = false;
  // The "<=" also reads the piece after the last ";". For "a.desktop;b.desktop;" the pieces are a,
  // b and an empty one; removing a leaves "b.desktop;".
  for (size_t start = 0; start <= value.size();) {
    size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    const std::string id = Trimmed(value.substr(start, end - start));
    if (id == desktopId) {
      named = true;
    } else if (!id.empty()) {
      kept += id + ";";
    }
    start = end + 1;
  }
  // The text comes back exactly as given, not re-joined, when the id was not found.
  if (!named) return text;
  if (kept.empty()) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(key));
  } else {
    lines[key] = type + "=" + kept;
  }
  return Joined(lines);
}

}  // namespace lockwell
