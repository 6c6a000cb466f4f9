// A scratch folder with a passphrase file, and `lockwell` run on a database
// in it: what most end-to-end tests of the command-line tool start from.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/CliRunner.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace lockwell::testing {

using Args = std::vector<std::string>;

// Puts the database path after the command word (and the category action).
inline Args WithDb(const Args& command, const std::string& db) {
  Args args = {command[0], db};
  args.insert(args.end(), command.begin() + 1, command.end());
  return args;
}

// The files of the folder but the runner's own (.stdin, .stdout, .stderr),
// byte for byte.
inline std::map<std::string, std::string> Files(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.Names())
    if (name[0] != '.') files[name] = ReadWhole(dir.File(name));
  return files;
}

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWhole(dir_.File("pw"), "correct horse\n");
    WriteWhole(dir_.File("wrong"), "battery staple\n");
  }

  std::string Db() const { return dir_.File("vault.lwdb"); }
  std::string PassFile() const { return dir_.File("pw"); }

  // `lockwell args... --passphrase-file pw`.
  CliResult Run(Args args, const std::string& input = {}) {
    args.push_back("--passphrase-file");
    args.push_back(PassFile());
    return RunCli(dir_.File(""), args, input);
  }
  CliResult RunRaw(const Args& args, const std::string& input = {}) {
    return RunCli(dir_.File(""), args, input);
  }

  // A recover copy is what an open leaves when the program ends without
  // closing the database.
  bool RecoverCopyLeft() const {
    for (const std::string& name : dir_.Names()) {
      if (name.ends_with(".recover")) return true;
    }
    return false;
  }

  void Create() { ASSERT_EQ(Run({"create", Db()}).code, 0); }
  void Add(const std::string& title, const Args& more = {}) {
    Args args = {"add", Db(), "--title", title};
    args.insert(args.end(), more.begin(), more.end());
    const CliResult r = Run(args);
    ASSERT_EQ(r.code, 0) << r.err;
  }

  TempDir dir_;
};

}  // namespace lockwell::testing
