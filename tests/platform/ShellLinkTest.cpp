/*
 * Checks ShellLink, which saves a desktop entry beside the requested .lnk path instead of a link
 * file. The extension, matched in any letter case, becomes .desktop, an older entry is replaced
 * and no .lnk file is created. A program target gives Type=Application with a quoted Exec line,
 * and a document gives Type=Link with a file URL; Name is the link's file name without its
 * extension, and Comment is the description. SystemErrorText is checked as well: it gives the
 * system's text for an error number, or a fixed message when the number is unknown.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/ShellLink.h"
#include "platform/SystemErrorText.h"
#include "support/TempDir.h"

namespace lockwell {
namespace {

using testing::ReadWhole;
using testing::TempDir;
using testing::WriteWhole;

TEST(ShellLinkTest, WritesADesktopEntryInPlaceOfTheLink) {
  TempDir folder{TempDir::kUserFolders};
  const std::string program = folder.Make("Lockwell 4") + "/LockwellPC";
  WriteWhole(program, "#!/bin/sh\n");
  // Made executable, unlike the document below, which becomes a Link entry.
  chmod(program.c_str(), 0755);
  // The space and the percent sign in this path must appear in the URL as %20 and %25.
  const std::string document = folder.Make("Lockwell 4/help") + "/read me%.html";
  WriteWhole(document, "<html/>");
  const std::string menu = folder.Make("programs/Lockwell");

  struct Case {
    const char* what;
    std::string target, description, link, entry, expected;
  } cases[] = {
      {"a program", program, "Start Lockwell/PC", menu + "/Lockwell PC.lnk", menu + "/Lockwell PC.desktop",
       "[Desktop Entry]\nType=Application\nExec=\"" + folder / "Lockwell 4/LockwellPC" +
           "\"\nName=Lockwell PC\nComment=Start Lockwell/PC\n"},
      {"a document", document, "View Lockwell/PC Documentation", menu + "/Docs.LNK", menu + "/Docs.desktop",
       "[Desktop Entry]\nType=Link\nURL=file://" + folder / "Lockwell%204/help/read%20me%25.html" +
           "\nName=Docs\nComment=View Lockwell/PC Documentation\n"},
  };
  for (const auto& c : cases) {
    // An existing entry is written first, so the test shows that Save replaces it whole.
    WriteWhole(c.entry, "an older entry");
    ShellLink link;
    link.SetTarget(c.target);
    link.SetDescription(c.description);
    ASSERT_TRUE(link.Save(c.link)) << c.what;
    EXPECT_EQ(ReadWhole(c.entry), c.expected) << c.what;
    // Only the desktop entry is written; the path given to Save stays absent.
    EXPECT_FALSE(std::filesystem::exists(c.link)) << c.what;
  }
}

TEST(ShellLinkTest, ExecQuotingKeepsSpecialCharactersLiteral) {
  TempDir folder{TempDir::kUserFolders};
  const std::string program = folder.Make("a$b\\c") + "/run 100%";
  WriteWhole(program, "#!/bin/sh\n");
  chmod(program.c_str(), 0755);
  ShellLink link;
  link.SetTarget(program);
  const std::string text = link.DesktopEntryText("x");
  // Quoted for Exec ("\$" and "\\" inside quotes, "%%"), then every "\" doubled
  // once more by the entry's own string escapes.
  const std::string folderText = folder.Path().string();
  EXPECT_NE(text.find("Exec=\"" + folderText + "/a\\\\$b\\\\\\\\c/run 100%%\"\n"), std::string::npos) << text;
}

TEST(ShellLinkTest, FailsWhereTheEntryCannotBeWritten) {
  TempDir folder{TempDir::kUserFolders};
  ShellLink link;
  link.SetTarget("/bin/sh");
  errno = 0;
  EXPECT_FALSE(link.Save(folder / "no such folder/x.lnk"));
  // After the failed write errno is left set, here to ENOENT for the missing folder.
  EXPECT_EQ(errno, ENOENT);
  ShellLink empty;
  // A link with no target is refused even where the folder exists.
  EXPECT_FALSE(empty.Save(folder / "x.lnk"));
}

TEST(SystemErrorTextTest, GivesTheSystemTextOrSaysItIsUnknown) {
  struct Case {
    int number;
    std::string expected;
  } cases[] = {
      {ENOENT, "No such file or directory"},
      {EACCES, "Permission denied"},
      {99999, "Unknown Win32 error:  99999"},
      {-5, "Unknown Win32 error:  -5"},
  };
  // Numbers the system does not know, negative ones included, give the fixed text with two spaces
  // before the number.
  for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.number), c.expected) << c.number;
}

}  // namespace
}  // namespace lockwell
