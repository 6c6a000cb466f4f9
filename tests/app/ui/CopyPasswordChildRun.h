// Starts CopyPasswordChild on a database of its own: one account, "Inbox"
// in the category "Mail", whose password is kCopiedPassword.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <string>

#include "support/MemoryScan.h"
#include "support/TempDir.h"
#include "support/VaultFixture.h"

namespace lockwell::testing {

// Long enough that the account view elides it, with letters outside ASCII
// (Windows-1252 E9 and FC).
inline constexpr char kCopiedPassword[] =
    "Z\xe9"
    "bra-K\xfc"
    "te!93, long enough for the view to cut it short";

// Writes the database into `folder` and starts the child with `ending`
// ("lock", "close", "keep:SECONDS") and `environment`, its output merged.
inline void StartCopyPasswordChild(QProcess& child, const TempDir& folder, const char* ending,
                                   const QProcessEnvironment& environment) {
  constexpr char kPassphrase[] = "open sesame";
  VaultFixture fixture;
  fixture.passphrase = kPassphrase;
  fixture.categories = {"Unfiled", "Mail"};
  FixtureAccount account = FixtureAccount::Simple("Inbox", "joe", kCopiedPassword);
  account.category = 1;
  fixture.accounts.push_back(account);
  fixture.accounts.push_back(FixtureAccount::Simple("Other", "ann", "another one"));
  const std::string path = folder / "copy.lwdb";
  std::string error;
  ASSERT_TRUE(fixture.Write(path, error)) << error;

  std::string maskedHex;
  char pair[3];
  for (char c : MemoryScan::Mask(kCopiedPassword)) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
    maskedHex += pair;
  }
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral(COPY_PASSWORD_CHILD),
              {QString::fromStdString(path), QString::fromLatin1(kPassphrase), QStringLiteral("Mail"),
               QStringLiteral("Inbox"), QString::fromStdString(maskedHex), QString::fromLatin1(ending)});
  ASSERT_TRUE(child.waitForStarted(10000));
}

}  // namespace lockwell::testing
