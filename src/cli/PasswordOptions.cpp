/*
 * Adds the generator's options to a command and turns them into a PasswordPolicy.
 * WithPasswordOptions appends the option specs, and FirstPasswordOption reports which one was
 * given. GeneratePassword reads the options, builds a PasswordGenerator from the policy and asks
 * it for one password. The class flags are OR-ed into one mask; when none is given, the policy
 * keeps its own classes.
 */
#include "cli/PasswordOptions.h"

#include <string>

#include "cli/ExitCode.h"
#include "vault/PasswordGenerator.h"

namespace lockwell {
namespace {

const OptionSpec kPasswordOptions[] = {
    {"length", 'L', true, false},   {"lower", 'l', false, false},   {"upper", 'U', false, false},
    {"numeric", 'n', false, false}, {"special", 's', false, false}, {"exclude", 'x', true, false},
};

// Ties each class option's long name to the CharClass bit it adds to the policy's mask.
const struct {
  const char* option;
  CharClass bit;
} kClassOptions[] = {
    {"lower", kCharLower},
    {"upper", kCharUpper},
    {"numeric", kCharDigits},
    {"special", kCharSpecial},
};

// --length: digits only; a number too long to read is simply too long.
bool ParseLength(const std::string& text, size_t& length) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // More than six digits is never passed to stoul; it becomes kMaxLength + 1, so it counts as too
  // long. "1234567" gives kMaxLength + 1, and so does "0000001", since leading zeros count as
  // digits.
  length = text.size() > 6 ? PasswordGenerator::kMaxLength + 1 : std::stoul(text);
  return true;
}

}  // namespace

std::vector<OptionSpec> WithPasswordOptions(std::vector<OptionSpec> options) {
  options.insert(options.end(), std::begin(kPasswordOptions), std::end(kPasswordOptions));
  return options;
}

const char* FirstPasswordOption(const Arguments& args) {
  for (const OptionSpec& spec : kPasswordOptions) {
    if (args.Has(spec.name)) return spec.name;
  }
  return nullptr;
}

bool GeneratePassword(Session& session, SecureString& password, int& code, double* entropyBits) {
  // Wiped first, so every failure below leaves `password` empty.
  password.wipe();
  const Arguments& args = session.Args();
  PasswordPolicy policy;
  if (args.Has("length") && !ParseLength(args.Value("length"), policy.length)) {
    code = session.Fail(kExitUsage, "--length needs a number of characters from 1 to " +
                                        std::to_string(PasswordGenerator::kMaxLength));
    return false;
  }
  unsigned classes = 0;
  for (const auto& option : kClassOptions) {
    if (args.Has(option.option)) classes |= option.bit;
  }
  // A zero mask means no class option was given, so the default classes in PasswordPolicy stay.
  if (classes != 0) policy.classes = classes;
  policy.exclude = args.Value("exclude");
  ErrorList errors;
  const PasswordGenerator generator(errors, policy);
  // A policy the generator refuses is a usage error (exit 2) with the generator's summary. A
  // failure while generating goes through Fail(errors) instead.
  if (!generator.IsUsable()) {
    code = session.Fail(kExitUsage, errors.Summary());
    return false;
  }
  if (!generator.Generate(errors, password)) {
    code = session.Fail(errors);
    return false;
  }
  if (entropyBits != nullptr) *entropyBits = generator.EntropyBits();
  return true;
}

}  // namespace lockwell
