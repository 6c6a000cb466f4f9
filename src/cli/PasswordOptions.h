// The password generator's options, shared by `generate` and by the
// --generate of `add` and `edit` (the names keepassxc-cli uses):
//
//   -L, --length N       the length, 1 to 255 (default 20)
//   -l, --lower          a-z
//   -U, --upper          A-Z
//   -n, --numeric        0-9
//   -s, --special        the other printable ASCII characters but the blank
//   -x, --exclude CHARS  characters never used
//
// With no class given: lower, upper and digits.  Every class chosen appears
// at least once when the length allows (vault/PasswordGenerator.h).
#pragma once

#include <vector>

#include "cli/Arguments.h"
#include "cli/Session.h"
#include "storage/SecureString.h"

namespace lockwell {

// `options` with the generator's options added.
std::vector<OptionSpec> WithPasswordOptions(std::vector<OptionSpec> options);

// The long name of the first generator option given, or null for none.
const char* FirstPasswordOption(const Arguments& args);

// A new password by the options of the command line.  A refused policy is a
// usage error; on any failure the reason is printed, `code` is set and
// `password` is empty.  `entropyBits`, when given, receives the policy's
// entropy.
bool GeneratePassword(Session& session, SecureString& password, int& code, double* entropyBits = nullptr);

}  // namespace lockwell
