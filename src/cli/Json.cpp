/*
 * Builds JSON text by appending to a SecureString. AppendJsonString quotes and escapes one string.
 * AppendAccountJson uses it for every text of an account and writes the fixed object layout with
 * literal punctuation.
 */
#include "cli/Json.h"

#include <cstdio>
#include <string>

#include "cli/Accounts.h"

namespace lockwell {

void AppendJsonString(std::string_view text, SecureString& out) {
  out.push_back('"');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void AppendAccountJson(const AccountTexts& texts, std::string_view categoryName,
                       std::optional<uint32_t> identity, bool maskSecrets, SecureString& out) {
  out += "{";
  if (identity) out += "\"id\": " + std::to_string(*identity) + ", ";
  out += "\"category\": ";
  AppendJsonString(categoryName, out);
  out += ", \"title\": ";
  AppendJsonString(Session::ToShown(texts.title.view()).view(), out);
  out += ", \"fields\": [";
  // All five field slots are written, empty ones too, so every object has exactly five fields,
  // unlike the text form of show.
  for (int i = 0; i < 5; ++i) {
    out += i == 0 ? "{\"label\": " : ", {\"label\": ";
    AppendJsonString(Session::ToShown(texts.labels[i].view()).view(), out);
    out += ", \"value\": ";
    // Only a non-empty secret is masked, so an empty password stays "" in the output.
    const bool masked =
        maskSecrets && Accounts::IsSecretLabel(texts.labels[i].view()) && !texts.values[i].empty();
    AppendJsonString(
        masked ? std::string_view(Accounts::kMask) : Session::ToShown(texts.values[i].view()).view(), out);
    out += "}";
  }
  out += "], \"note\": ";
  AppendJsonString(Session::ToShown(texts.note.view()).view(), out);
  out += "}";
}

}  // namespace lockwell
