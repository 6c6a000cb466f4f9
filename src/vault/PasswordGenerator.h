// Random passwords from printable ASCII, for the command-line program and
// the account editor.
//
// A password is drawn from the pool of the chosen character classes, less
// the excluded characters:
//
//   class     characters
//   lower     a-z
//   upper     A-Z
//   digits    0-9
//   special   the other 32 of 0x21-0x7E: !"#$%&'()*+,-./:;<=>?@[\]^_`{|}~
//
// The blank (0x20) is never used: a value with a blank at its end is hard to
// copy by hand.  Every character is ASCII, so it is one byte in UTF-8 and in
// the database's Windows-1252 alike.
//
// Each character is an unbiased draw from the pool (OpenSSL's RAND_bytes,
// bytes beyond the last whole multiple of the pool size rejected).  With
// `everyClass` (the default) a password that lacks one of the chosen classes
// is thrown away and drawn again whole, so every password that holds each
// class at least once is equally likely and no other is ever produced.  The
// rule applies only when the length is at least the number of classes.
//
// The entropy is exact for that rule: log2 of the number of passwords the
// policy can produce, all equally likely.  Without the rule, or when the
// length does not allow it, that is length x log2(pool size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/ErrorList.h"
#include "storage/SecureString.h"

namespace lockwell {

enum CharClass : unsigned {
  kCharLower = 1u << 0,
  kCharUpper = 1u << 1,
  kCharDigits = 1u << 2,
  kCharSpecial = 1u << 3,
};

struct PasswordPolicy {
  size_t length = 20;
  unsigned classes = kCharLower | kCharUpper | kCharDigits;  // CharClass bits
  std::string exclude;  // characters never used; any outside 0x21-0x7E is ignored
  bool everyClass = true;
};

class PasswordGenerator {
 public:
  // 255: the longest text the window's passphrase fields take, so a
  // generated password can serve as a passphrase too.  It is far beyond any
  // need (over 1,600 bits from the full pool).
  static constexpr size_t kMaxLength = 255;

  // Codes of this module (pair them with ModuleId()).
  static constexpr uint32_t kErrBadLength = 0x80010000;      // 0 or above kMaxLength
  static constexpr uint32_t kErrEmptyPool = 0x80010001;      // no class chosen, or all excluded
  static constexpr uint32_t kErrClassExcluded = 0x80010002;  // a chosen class lost every character
  static constexpr uint32_t kErrNoRandom = 0x80020000;       // RAND_bytes failed

  // Checks `policy` and builds its pool.  A policy refused appends one
  // record to `errors`; the generator is then not usable and Generate fails.
  PasswordGenerator(ErrorList& errors, const PasswordPolicy& policy);

  bool IsUsable() const { return usable_; }
  // The characters drawn from, in ascending order.
  const std::string& Pool() const { return pool_; }
  // Bits of entropy of one password (see above); 0 when not usable.
  double EntropyBits() const;

  // A new password in `password` (replacing what it held).  On failure
  // `password` is empty and `errors` has one more record.
  bool Generate(ErrorList& errors, SecureString& password) const;

  static int32_t ModuleId();

 private:
  // Whether the every-class rule is in force for this policy.
  bool RuleApplies() const;
  bool HoldsEveryClass(const SecureString& password) const;

  PasswordPolicy policy_;
  bool usable_ = false;
  std::string pool_;
  std::string classPools_[4];  // the pool's characters of each chosen class
  size_t classCount_ = 0;
};

}  // namespace lockwell
