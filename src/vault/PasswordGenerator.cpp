#include "vault/PasswordGenerator.h"

#include <openssl/rand.h>

#include <cmath>

#include "storage/ModuleRegistry.h"

namespace lockwell {
namespace {

Module module("Lockwell Password Generator");

constexpr char kFirstPrintable = 0x21;
constexpr char kLastPrintable = 0x7E;

struct ClassInfo {
  CharClass bit;
  const char* name;
  bool (*holds)(char c);
};

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpecial(char c) { return !IsLower(c) && !IsUpper(c) && !IsDigit(c); }

constexpr ClassInfo kClasses[4] = {
    {kCharLower, "lower case", IsLower},
    {kCharUpper, "upper case", IsUpper},
    {kCharDigits, "digits", IsDigit},
    {kCharSpecial, "special", IsSpecial},
};

// Appends `count` characters of `pool` to `out`, each an unbiased draw: a
// random byte is used only below the largest multiple of the pool size that
// fits in a byte, so every character has the same number of byte values.
bool AppendDraws(ErrorList& errors, const std::string& pool, size_t count, SecureString& out) {
  const unsigned size = static_cast<unsigned>(pool.size());
  const unsigned limit = 256 - 256 % size;
  SecureBytes random(64);
  size_t next = random.size();
  for (size_t drawn = 0; drawn < count;) {
    if (next == random.size()) {
      if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
        errors.Append(PasswordGenerator::ModuleId(), PasswordGenerator::kErrNoRandom,
                      "The system's random number generator failed; no password was made.");
        return false;
      }
      next = 0;
    }
    const unsigned byte = random[next++];
    if (byte >= limit) continue;
    out.push_back(pool[byte % size]);
    ++drawn;
  }
  return true;
}

}  // namespace

int32_t PasswordGenerator::ModuleId() { return module.Register(); }

PasswordGenerator::PasswordGenerator(ErrorList& errors, const PasswordPolicy& policy) : policy_(policy) {
  if (policy.length == 0 || policy.length > kMaxLength) {
    errors.Append(ModuleId(), kErrBadLength,
                  "A password must be from 1 to " + std::to_string(kMaxLength) + " characters long.");
    return;
  }
  for (char c = kFirstPrintable; c <= kLastPrintable; ++c) {
    if (policy.exclude.find(c) != std::string::npos) continue;
    for (size_t i = 0; i < 4; ++i) {
      if ((policy.classes & kClasses[i].bit) != 0 && kClasses[i].holds(c)) {
        pool_.push_back(c);
        classPools_[i].push_back(c);
      }
    }
  }
  for (size_t i = 0; i < 4; ++i) {
    if ((policy.classes & kClasses[i].bit) == 0) continue;
    if (classPools_[i].empty()) {
      errors.Append(ModuleId(), kErrClassExcluded,
                    std::string("Every character of the class \"") + kClasses[i].name + "\" is excluded.");
      return;
    }
    ++classCount_;
  }
  if (pool_.empty()) {
    errors.Append(ModuleId(), kErrEmptyPool, "No character class was chosen to draw a password from.");
    return;
  }
  usable_ = true;
}

bool PasswordGenerator::RuleApplies() const {
  return policy_.everyClass && classCount_ > 1 && policy_.length >= classCount_;
}

bool PasswordGenerator::HoldsEveryClass(const SecureString& password) const {
  for (const std::string& members : classPools_) {
    if (!members.empty() && password.find_first_of(members) == SecureString::npos) return false;
  }
  return true;
}

double PasswordGenerator::EntropyBits() const {
  if (!usable_) return 0;
  const double size = static_cast<double>(pool_.size());
  const double length = static_cast<double>(policy_.length);
  const double plain = length * std::log2(size);
  if (!RuleApplies()) return plain;
  // The share of all pool strings that hold every class, by inclusion and
  // exclusion over the sets of classes left out:
  //   sum over T of (-1)^|T| x ((pool - chars of T) / pool)^length.
  // Taken as a share, so 94^255 never has to be held as a number.
  double share = 0;
  for (unsigned leftOut = 0; leftOut < 16; ++leftOut) {
    size_t missing = 0;
    int sign = 1;
    bool chosen = true;
    for (size_t i = 0; i < 4; ++i) {
      if ((leftOut & (1u << i)) == 0) continue;
      if (classPools_[i].empty()) chosen = false;
      missing += classPools_[i].size();
      sign = -sign;
    }
    if (chosen) share += sign * std::pow((size - static_cast<double>(missing)) / size, length);
  }
  return plain + std::log2(share);
}

bool PasswordGenerator::Generate(ErrorList& errors, SecureString& password) const {
  password.wipe();
  if (!usable_) {
    errors.Append(ModuleId(), kErrEmptyPool, "The password policy was refused; no password was made.");
    return false;
  }
  // Whole passwords are drawn until one holds every class.  The least share
  // that does is about 1 in 2,000 (three classes down to one character
  // each, the fourth the 32 specials, length 4), so this ends quickly.
  password.reserve(policy_.length);
  do {
    password.clear();  // the same block, wiped when it is released
    if (!AppendDraws(errors, pool_, policy_.length, password)) {
      password.wipe();
      return false;
    }
  } while (RuleApplies() && !HoldsEveryClass(password));
  return true;
}

}  // namespace lockwell
