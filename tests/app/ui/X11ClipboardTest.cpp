// The copied password on a real X server, read by another program (xclip)
// as a browser or a clipboard manager would read it: there at once, marked
// secret for clipboard managers, and gone 15 seconds later with the default
// timeout while the database stays open.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <chrono>
#include <string>
#include <thread>

#include "CopyPasswordChildRun.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace lockwell::testing {
namespace {

using namespace std::chrono_literals;

// What `xclip -o -selection clipboard ARGS` prints on `display`; empty when
// the clipboard has nothing (xclip then fails).
QByteArray ReadClipboard(const std::string& display, QStringList args) {
  QProcess xclip;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
  xclip.setProcessEnvironment(environment);
  xclip.start(
      QStringLiteral("xclip"),
      QStringList{QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")} + args);
  if (!xclip.waitForFinished(10000) || xclip.exitCode() != 0) return {};
  return xclip.readAllStandardOutput();
}

TEST(X11ClipboardTest, TheCopiedPasswordLeavesTheClipboardAfterTheDefaultTimeoutWhileTheDatabaseStaysOpen) {
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
      << "xclip is not installed (scripts/install-deps installs it)";
  const XServer x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb does not start (scripts/install-deps installs it)";
  // The folder's empty settings: the default timeout.
  const TempDir folder(TempDir::kUserFolders);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x.Display()));
  QProcess child;
  StartCopyPasswordChild(child, folder, "keep:18", environment);
  QByteArray output;
  while (!output.contains("copied\n") && child.waitForReadyRead(30000)) output += child.readAll();
  ASSERT_TRUE(output.contains("copied\n")) << output.toStdString();
  const auto copied = std::chrono::steady_clock::now();

  const QByteArray password = QString::fromLatin1(kCopiedPassword).toUtf8();
  EXPECT_EQ(ReadClipboard(x.Display(), {QStringLiteral("-t"), QStringLiteral("UTF8_STRING")}), password);
  EXPECT_TRUE(ReadClipboard(x.Display(), {QStringLiteral("-t"), QStringLiteral("TARGETS")})
                  .contains("x-kde-passwordManagerHint"));
  EXPECT_EQ(ReadClipboard(x.Display(), {QStringLiteral("-t"), QStringLiteral("x-kde-passwordManagerHint")}),
            QByteArray("secret"));

  std::this_thread::sleep_until(copied + 15s);
  EXPECT_EQ(ReadClipboard(x.Display(), {QStringLiteral("-t"), QStringLiteral("UTF8_STRING")}), QByteArray());

  ASSERT_TRUE(child.waitForFinished(30000));
  output += child.readAll();
  EXPECT_TRUE(output.contains("database open")) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

}  // namespace
}  // namespace lockwell::testing
