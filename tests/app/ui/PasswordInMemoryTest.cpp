// After Lock or Close the window keeps no copy of the password it showed
// and copied: a child process does both and then searches its own memory.
// Under the address sanitizer, whose allocator leaves freed blocks unused
// for a long while, a copy freed without being overwritten is found too.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <string>

#include "CopyPasswordChildRun.h"
#include "support/TempDir.h"

namespace lockwell::testing {
namespace {

class PasswordInMemoryTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PasswordInMemoryTest, TheShownAndCopiedPasswordIsGoneFromMemory) {
  const TempDir folder(TempDir::kUserFolders);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess child;
  StartCopyPasswordChild(child, folder, GetParam(), environment);
  ASSERT_TRUE(child.waitForFinished(120000));
  const std::string output = child.readAll().toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(child.exitCode(), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Ending, PasswordInMemoryTest, ::testing::Values("lock", "close"));

}  // namespace
}  // namespace lockwell::testing
