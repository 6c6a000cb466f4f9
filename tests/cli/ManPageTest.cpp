// The manual page: installed with the program, and naming every command and
// exit status the program's own help names, so the two cannot drift apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/CliFixture.h"

#ifndef LOCKWELL_MAN_PAGE
#error "LOCKWELL_MAN_PAGE must name the manual page"
#endif

namespace lockwell::testing {
namespace {

using ManPageTest = CliFixture;

std::string ManPage() {
  std::ifstream in(LOCKWELL_MAN_PAGE);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(ManPageTest, NamesEveryCommandAndExitStatusOfTheHelp) {
  const std::string help = RunRaw({"--help"}).out;
  const std::string page = ManPage();
  ASSERT_FALSE(page.empty());
  // The overview lists each command as "  NAME ..." between "Commands:" and
  // the first blank line after it.
  std::istringstream lines(help.substr(help.find("Commands:\n") + 10));
  std::string line;
  int commands = 0;
  while (std::getline(lines, line) && !line.empty()) {
    if (line.rfind("  ", 0) != 0 || line[2] == ' ') continue;
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    ++commands;
    const bool described = page.find(".BI \"" + name + " ") != std::string::npos ||
                           page.find(".B " + name + " ") != std::string::npos ||
                           page.find(".BR \"" + name + " ") != std::string::npos;
    EXPECT_TRUE(described) << name << " is missing from the manual page";
  }
  EXPECT_GT(commands, 0) << help;
  for (const char* status : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "128+N"}) {
    EXPECT_NE(page.find(std::string(".B ") + status + "\n"), std::string::npos) << "exit status " << status;
  }
}

TEST_F(ManPageTest, InstallPutsTheProgramAndItsPageInPlace) {
  const std::string prefix = dir_.File("usr");
  const std::string command = std::string("\"") + LOCKWELL_CMAKE + "\" --install \"" + LOCKWELL_BUILD_DIR +
                              "\" --prefix \"" + prefix + "\" > \"" + dir_.File("install.log") + "\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadWhole(dir_.File("install.log"));
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/bin/lockwell"));
  // Compressed, as Debian's packages carry their pages.
  const std::string unpacked = dir_.File("lockwell.1");
  ASSERT_EQ(std::system(
                ("gzip -dc \"" + prefix + "/share/man/man1/lockwell.1.gz\" > \"" + unpacked + "\"").c_str()),
            0);
  EXPECT_EQ(ReadWhole(unpacked), ManPage());
}

}  // namespace
}  // namespace lockwell::testing
