// After Lock or Close the window keeps no copy of the password it showed
// and copied: a child process does both and then searches its own memory.
// Under the address sanitizer, whose allocator leaves freed blocks unused
// for a long while, a copy freed without being overwritten is found too.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <string>

#include "support/MemoryScan.h"
#include "support/TempDir.h"
#include "support/VaultFixture.h"

namespace lockwell::testing {
namespace {

// Long enough that the account view elides it, with letters outside ASCII
// (Windows-1252 E9 and FC).
constexpr char kPassword[] =
    "Z\xe9"
    "bra-K\xfc"
    "te!93, long enough for the view to cut it short";
constexpr char kPassphrase[] = "open sesame";

std::string MaskedHex(const std::string& bytes) {
  std::string hex;
  char pair[3];
  for (char c : MemoryScan::Mask(bytes)) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
    hex += pair;
  }
  return hex;
}

class PasswordInMemoryTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PasswordInMemoryTest, TheShownAndCopiedPasswordIsGoneFromMemory) {
  TempDir folder(TempDir::kUserFolders);
  VaultFixture fixture;
  fixture.passphrase = kPassphrase;
  fixture.categories = {"Unfiled", "Mail"};
  FixtureAccount account = FixtureAccount::Simple("Inbox", "joe", kPassword);
  account.category = 1;
  fixture.accounts.push_back(account);
  fixture.accounts.push_back(FixtureAccount::Simple("Other", "ann", "another one"));
  const std::string path = folder / "memory.lwdb";
  std::string error;
  ASSERT_TRUE(fixture.Write(path, error)) << error;

  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral(PASSWORD_IN_MEMORY_CHILD),
              {QString::fromStdString(path), QString::fromLatin1(kPassphrase), QStringLiteral("Mail"),
               QStringLiteral("Inbox"), QString::fromStdString(MaskedHex(kPassword)),
               QString::fromLatin1(GetParam())});
  ASSERT_TRUE(child.waitForFinished(120000));
  const std::string output = child.readAll().toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(child.exitCode(), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Ending, PasswordInMemoryTest, ::testing::Values("lock", "close"));

}  // namespace
}  // namespace lockwell::testing
