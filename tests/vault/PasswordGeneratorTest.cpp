#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "vault/PasswordGenerator.h"

namespace lockwell {
namespace {

constexpr const char* kSpecials = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
constexpr unsigned kAllClasses = kCharLower | kCharUpper | kCharDigits | kCharSpecial;

PasswordPolicy Policy(unsigned classes, size_t length, std::string exclude = {}, bool everyClass = true) {
  PasswordPolicy policy;
  policy.classes = classes;
  policy.length = length;
  policy.exclude = std::move(exclude);
  policy.everyClass = everyClass;
  return policy;
}

// `count` passwords of `policy`, which must be accepted.
std::vector<std::string> Draw(const PasswordPolicy& policy, int count) {
  ErrorList errors;
  PasswordGenerator generator(errors, policy);
  EXPECT_TRUE(generator.IsUsable()) << errors.Summary();
  std::vector<std::string> passwords;
  SecureString password;
  for (int i = 0; i < count; ++i) {
    if (!generator.Generate(errors, password)) {
      ADD_FAILURE() << errors.Summary();
      break;
    }
    passwords.emplace_back(password.view());
  }
  return passwords;
}

// Pearson's statistic of `counts` against the same expected count for each
// of `outcomes` outcomes (an outcome never seen counts as 0).
double ChiSquare(const std::map<std::string, int>& counts, size_t outcomes, double expected) {
  double sum = 0;
  size_t seen = 0;
  for (const auto& [outcome, count] : counts) {
    sum += (count - expected) * (count - expected) / expected;
    ++seen;
  }
  return sum + static_cast<double>(outcomes - seen) * expected;
}

TEST(PasswordGeneratorTest, ThePoolIsTheChosenClassesLessTheExcludedCharacters) {
  const struct {
    unsigned classes;
    std::string exclude;
    std::string pool;
  } cases[] = {
      {kCharDigits, "", "0123456789"},
      {kCharDigits, "13579", "02468"},
      {kCharLower, "", "abcdefghijklmnopqrstuvwxyz"},
      {kCharUpper, "ABCDEFGHIJKLMNOPQRSTUVW", "XYZ"},
      {kCharSpecial, "", kSpecials},
      {kCharDigits | kCharSpecial, std::string(kSpecials, 31) + "0123", "456789~"},
      // Characters outside the printable range, a blank and "é" among them,
      // are ignored.
      {kCharDigits,
       " \t\xC3\xA9"
       "9",
       "012345678"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pool);
    ErrorList errors;
    const PasswordGenerator generator(errors, Policy(c.classes, 16, c.exclude));
    ASSERT_TRUE(generator.IsUsable()) << errors.Summary();
    EXPECT_EQ(generator.Pool(), c.pool);
    for (const std::string& password : Draw(Policy(c.classes, 16, c.exclude), 200)) {
      ASSERT_EQ(password.size(), 16u);
      EXPECT_EQ(password.find_first_not_of(c.pool), std::string::npos) << password;
    }
  }
  ErrorList errors;
  EXPECT_EQ(PasswordGenerator(errors, Policy(kAllClasses, 8)).Pool().size(), 94u);
}

TEST(PasswordGeneratorTest, EveryChosenClassAppearsWhenTheLengthAllows) {
  // Three classes cut down to one character each: without the rule most
  // passwords of four would lack one of them.
  const PasswordPolicy policy =
      Policy(kAllClasses, 4, "abcdefghijklmnopqrstuvwxyABCDEFGHIJKLMNOPQRSTUVWXY012345678");
  for (const std::string& password : Draw(policy, 100)) {
    for (const char* members : {"z", "Z", "9", kSpecials}) {
      EXPECT_NE(password.find_first_of(members), std::string::npos) << password << " lacks " << members;
    }
  }
  // Shorter than the number of classes: the rule cannot hold and is dropped.
  const std::vector<std::string> two = Draw(Policy(kAllClasses, 2), 50);
  for (const std::string& password : two) EXPECT_EQ(password.size(), 2u);
}

TEST(PasswordGeneratorTest, EachCharacterIsAnUnbiasedDraw) {
  // 94 characters: a byte taken modulo 94 would give the first 68 one and a
  // half times the chance of the others, far past this bound.
  const int draws = 2000;
  const size_t length = 20;
  std::map<std::string, int> counts;
  for (const std::string& password : Draw(Policy(kAllClasses, length, "", false), draws)) {
    for (char c : password) ++counts[std::string(1, c)];
  }
  const double expected = draws * length / 94.0;
  // 93 degrees of freedom: mean 93, deviation about 14.
  EXPECT_LT(ChiSquare(counts, 94, expected), 200.0);
}

TEST(PasswordGeneratorTest, WithTheRuleEveryAllowedPasswordIsEquallyLikely) {
  // {0,1} and {a,b}, three characters: 64 strings, 48 of them hold both
  // classes.  Putting one character of each class first and shuffling
  // would favour some of them.
  const PasswordPolicy policy = Policy(kCharDigits | kCharLower, 3, "23456789cdefghijklmnopqrstuvwxyz");
  const int draws = 24000;
  std::map<std::string, int> counts;
  for (const std::string& password : Draw(policy, draws)) ++counts[password];
  for (const auto& [password, count] : counts) {
    EXPECT_NE(password.find_first_of("01"), std::string::npos) << password;
    EXPECT_NE(password.find_first_of("ab"), std::string::npos) << password;
  }
  EXPECT_EQ(counts.size(), 48u);
  // 47 degrees of freedom: mean 47, deviation about 10.
  EXPECT_LT(ChiSquare(counts, 48, draws / 48.0), 120.0);
}

// The number of strings of `length` over `pool` holding a character of
// every non-empty member of `classes`, by counting them one by one.
size_t CountByEnumeration(const std::string& pool, size_t length, const std::vector<std::string>& classes) {
  size_t total = 1;
  for (size_t i = 0; i < length; ++i) total *= pool.size();
  size_t valid = 0;
  for (size_t n = 0; n < total; ++n) {
    std::string text;
    for (size_t i = 0, rest = n; i < length; ++i, rest /= pool.size())
      text.push_back(pool[rest % pool.size()]);
    bool every = true;
    for (const std::string& members : classes)
      every = every && text.find_first_of(members) != std::string::npos;
    valid += every ? 1 : 0;
  }
  return valid;
}

TEST(PasswordGeneratorTest, EntropyIsLog2OfThePasswordsThePolicyCanMake) {
  const struct {
    const char* name;
    PasswordPolicy policy;
    std::vector<std::string> classes;  // for the count; empty: no rule
  } cases[] = {
      {"two classes", Policy(kCharDigits | kCharLower, 3, "23456789cdefghijklmnopqrstuvwxyz"), {"01", "ab"}},
      {"four classes",
       Policy(kAllClasses, 5,
              std::string("cdefghijklmnopqrstuvwxyzCDEFGHIJKLMNOPQRSTUVWXYZ23456789") + (kSpecials + 2)),
       {"ab", "AB", "01", "!\""}},
      {"rule off", Policy(kCharDigits | kCharLower, 4, "23456789cdefghijklmnopqrstuvwxyz", false), {}},
      {"shorter than the classes",
       Policy(kAllClasses, 3,
              std::string("cdefghijklmnopqrstuvwxyzCDEFGHIJKLMNOPQRSTUVWXYZ23456789") + (kSpecials + 2)),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorList errors;
    const PasswordGenerator generator(errors, c.policy);
    ASSERT_TRUE(generator.IsUsable()) << errors.Summary();
    const size_t count = CountByEnumeration(generator.Pool(), c.policy.length, c.classes);
    EXPECT_NEAR(generator.EntropyBits(), std::log2(static_cast<double>(count)), 1e-9) << count;
  }
  // The default: 20 of 62 characters, a little under 20 x log2(62) = 119.08
  // because about 3% of those strings lack a class.
  ErrorList errors;
  const double plain = 20 * std::log2(62.0);
  const double withRule = PasswordGenerator(errors, PasswordPolicy()).EntropyBits();
  EXPECT_LT(withRule, plain);
  EXPECT_GT(withRule, plain + std::log2(0.96));
  // The longest password over the whole pool stays a finite figure.
  EXPECT_NEAR(PasswordGenerator(errors, Policy(kAllClasses, 255)).EntropyBits(), 255 * std::log2(94.0), 1e-6);
}

TEST(PasswordGeneratorTest, RefusedPoliciesSayWhyAndMakeNothing) {
  const struct {
    const char* name;
    PasswordPolicy policy;
    uint32_t code;
    const char* message;
  } cases[] = {
      {"length 0", Policy(kCharLower, 0), PasswordGenerator::kErrBadLength, "from 1 to 255 characters"},
      {"length 256", Policy(kCharLower, 256), PasswordGenerator::kErrBadLength, "from 1 to 255 characters"},
      {"no class", Policy(0, 8), PasswordGenerator::kErrEmptyPool, "No character class"},
      {"digits all excluded", Policy(kCharLower | kCharDigits, 8, "0123456789"),
       PasswordGenerator::kErrClassExcluded, "\"digits\" is excluded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorList errors;
    const PasswordGenerator generator(errors, c.policy);
    EXPECT_FALSE(generator.IsUsable());
    EXPECT_TRUE(errors.Contains(PasswordGenerator::ModuleId(), c.code)) << errors.Summary();
    EXPECT_NE(errors.Summary().find(c.message), std::string::npos) << errors.Summary();
    EXPECT_EQ(generator.EntropyBits(), 0);
    SecureString password("left over");
    EXPECT_FALSE(generator.Generate(errors, password));
    EXPECT_TRUE(password.empty());
  }
  // The bounds themselves are allowed.
  EXPECT_EQ(Draw(Policy(kAllClasses, 255), 1).at(0).size(), 255u);
  EXPECT_EQ(Draw(Policy(kCharDigits, 1), 1).at(0).size(), 1u);
}

}  // namespace
}  // namespace lockwell
