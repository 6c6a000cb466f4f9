// A small strict JSON reader for tests of the commands' --json output: the
// whole text must be one value, with nothing but white space around it.
// Numbers are kept as text and read back as integers where asked.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lockwell::testing {

// Only the fields that match `type` carry meaning; the rest keep their defaults, so a
// default-built value reads as null.
struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  std::string text;  // a string's characters (UTF-8), or a number's digits
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // False for any value that is not an object, not only when the key is missing.
  bool Has(const std::string& key) const { return type == Type::kObject && members.count(key) != 0; }
  // The member `key`; a null value when there is none.
  const JsonValue& operator[](const std::string& key) const {
    // A function-local static gives a lasting null to return by reference, so chained lookups such
    // as v["a"]["b"] on a missing member, or on a non-object, read as null.
    static const JsonValue none;
    auto found = members.find(key);
    return found == members.end() ? none : found->second;
  }
  // Judged by the text alone: "42" and "-7" count, while "4.0" and "1e3" do not.
  bool IsInteger() const { return type == Type::kNumber && text.find_first_of(".eE") == std::string::npos; }
  // strtoll reads base 10 and stops at the first non-digit; values beyond int64 give the type's
  // limits.
  int64_t Integer() const { return std::strtoll(text.c_str(), nullptr, 10); }
};

// A recursive-descent reader; `at_` is the single cursor every helper advances, and each helper
// leaves it just past what it consumed.
class JsonReader {
 public:
  // False when `text` is not exactly one JSON value.
  static bool Parse(std::string_view text, JsonValue& value) {
    JsonReader reader(text);
    // The comma operator runs Space() for trailing white space before the comparison, so "1 \n"
    // parses but "1 2" fails, since `at_` stops at the 2.
    return reader.Value(value) && (reader.Space(), reader.at_ == text.size());
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  // Skips white space first, so callers need no Space() before checking punctuation.
  bool Take(char c) {
    Space();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // Does not skip white space, as Value already has; substr clamps at the end, so a short
  // remainder compares unequal.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Value(JsonValue& value) {
    Space();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return Object(value);
    if (c == '[') return Array(value);
    if (c == '"') {
      value.type = JsonValue::Type::kString;
      return String(value.text);
    }
    // Word advances only on a match, so trying "false" after a failed "true" starts at the same
    // place; `c` was read before the match, so 't' means true.
    if (Word("true") || Word("false")) {
      value.type = JsonValue::Type::kBool;
      value.boolean = c == 't';
      return true;
    }
    // Sets nothing, relying on `value` still being kNull.
    if (Word("null")) return true;
    return Number(value);
  }

  bool Object(JsonValue& value) {
    value.type = JsonValue::Type::kObject;
    // Steps over the '{' that Value has already seen.
    ++at_;
    if (Take('}')) return true;
    do {
      std::string key;
      JsonValue member;
      if (!Take('"')) return false;
      // Take consumed the quote after skipping space; stepping back puts `at_` on it again,
      // because String skips the opening quote itself.
      --at_;
      if (!String(key) || !Take(':') || !Value(member)) return false;
      // emplace reports a key already present, and that rejects the whole text.
      if (!value.members.emplace(std::move(key), std::move(member)).second) return false;  // a key twice
    } while (Take(','));
    return Take('}');
  }

  bool Array(JsonValue& value) {
    value.type = JsonValue::Type::kArray;
    ++at_;
    if (Take(']')) return true;
    do {
      // emplace_back makes the slot first and the item is parsed into it in place.
      if (!Value(value.items.emplace_back())) return false;
    } while (Take(','));
    return Take(']');
  }

  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Bytes from 0x80 up pass through, so UTF-8 text is copied unchanged.
      if (static_cast<unsigned char>(c) < 0x20) return false;  // control characters must be escaped
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out.push_back(e);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          if (at_ + 4 > text_.size()) return false;
          const std::string hex(text_.substr(at_, 4));
          char* end = nullptr;
          const unsigned long code = std::strtoul(hex.c_str(), &end, 16);
          if (end != hex.c_str() + 4) return false;
          at_ += 4;
          if (code < 0x80) {
            out.push_back(static_cast<char>(code));
          } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | code >> 6));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
          } else {
            out.push_back(static_cast<char>(0xE0 | code >> 12));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
          }
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  bool Number(JsonValue& value) {
    const size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    // Marks where the digits begin; if nothing follows the optional minus, as in a lone "-" or a
    // word like "nul", it is not a number.
    const size_t digits = at_;
    // Takes any run of digits, '.', 'e', 'E', '+' and '-', kept verbatim for IsInteger and
    // Integer.
    while (at_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.' || text_[at_] == 'e' ||
            text_[at_] == 'E' || text_[at_] == '+' || text_[at_] == '-'))
      ++at_;
    if (at_ == digits) return false;
    value.type = JsonValue::Type::kNumber;
    value.text = std::string(text_.substr(start, at_ - start));
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace lockwell::testing
